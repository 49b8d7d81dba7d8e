/*
 * Builds the three fixed ProfileMembers records, one per sensor code, and hands them out by code.
 * Each maker starts from fromTable, which copies the code, the place name and the pointers to the
 * sensor's settings fields out of the sensor table, then sets the window's captions and messages.
 * Only the QM5L record gets the three function hooks, all about diameter correction; the other two
 * keep the null hooks the struct gives. Each record is built once, on first use, in a
 * function-local static, so every dialog and window of a sensor refers to the same record.
 */
#include "profile/ProfileMembers.h"

#include "app/SensorInfo.h"
#include "profile/ProfileMath.h"

namespace {

// The QM5L divides each drift-corrected value by the diameter factor when its
// diameter correction is on. Diameters that are not valid (read from a file,
// where opening warns about them) give no factor: K is 0 or negative there, and
// dividing by it would make the readings meaningless.
std::optional<double> diameterDivisor(const AppState &state)
{
    if (state.DiameterCorrection != 1
        || !ProfileMath::diametersValid(state.CoreDiameter, state.SensorDiameter))
        return std::nullopt;
    // Worked example: core 30, sensor 60 gives ratio 30 / 68 ≈ 0.441, cubed ≈ 0.0859, times 3.45 ≈
    // 0.296, so each drift-corrected value is divided by about 0.296 and grows by a factor of
    // about 3.4.
    return ProfileMath::diameterFactor(state.CoreDiameter, state.SensorDiameter);
}

// Any DiameterCorrection value other than 1 reads as no correction, matching the test in
// diameterDivisor.
QString diameterLine(const AppState &state)
{
    return state.DiameterCorrection == 1 ? QStringLiteral("Automatic diameter correction")
                                         : QStringLiteral("No diameter correction");
}

// Uses the same check that gates the divisor, so a file that raises this warning also gets no
// diameter correction.
std::optional<QString> diameterWarning(const AppState &state)
{
    if (ProfileMath::diametersValid(state.CoreDiameter, state.SensorDiameter))
        return std::nullopt;
    return QStringLiteral("Sensor diameter should be greater than core diameter and both non-zero");
}

// Shared by QM5S and QM5W; the QM5L sets its own wording for the same messages.
const QString ScanZeroWarning = QStringLiteral(
    "This operation will reset zero.  If drift correction is required, cancel and correct it now.");
const QString ScanRangeLine
    = QStringLiteral("If drift correction is required, cancel and correct it now.");
// Used by all three sensors; the QM5L swaps in its longer line when the diameter correction takes
// part.
const QString PlainLastLine
    = QStringLiteral("Select OK to continue, or Cancel to reject air reading and take another.");
// Used by QM5S and QM5W.
const QString DriftRejected
    = QStringLiteral("Air measurement rejected - no drift correction applied");
const QString DriftApplied = QStringLiteral("Air reading completed and drift correction applied");
// Used only by QM5W, as the opening sentence of its zero, range and correction instructions.
const QString HoleInAir
    = QStringLiteral("Please remove the sensor from the auger hole, clean the tip, hold in air.");

// The members the sensor table gives: the code, the place's name (the
// heading of column 0) and the fields of the sensor's settings.
ProfileMembers fromTable(const QString &code)
{
    // columns.front() needs the table entry to have at least one column.
    const SensorInfo &info = sensorInfo(code);
    ProfileMembers m;
    m.sensorCode = info.code;
    // The heading of column 0 becomes the place label, the title of the table's column 0 and the
    // start of the chart's place axis title.
    m.place = info.columns.front().heading;
    // These are pointers to members of AppState: the dialog and window read and write the sensor's
    // settings through them, so one class serves each sensor.
    m.interval = info.settings.interval;
    m.intervalUnits = info.settings.intervalUnits;
    m.units = info.settings.units;
    m.range = info.settings.range;
    m.driftLimit = info.settings.driftLimit;
    return m;
}

ProfileMembers makeQM5L()
{
    ProfileMembers m = fromTable(SensorCode::QM5L);
    // Only the QM5L captions carry & mnemonics (Alt+M, Alt+C).
    m.windowName = QStringLiteral("frmQM5LMeasure");
    m.captionPrefix = QStringLiteral("QM5L Core ");
    m.measureCaption = QStringLiteral("&Measure (F9)");
    m.closeCaption = QStringLiteral("&Close");
    m.placeRefused = QStringLiteral("Depth must have a value greater than zero");
    m.zeroWarning = QStringLiteral(
        "This operation will reset zero.  If corrections are required, cancel and apply now.");
    m.zeroInstruction
        = QStringLiteral("Please remove any core from the sensor.  Then click OK to zero.");
    m.rangeWarningLine = QStringLiteral("If you wish to apply corrections, cancel and apply now.");
    m.rangeInstruction01
        = QStringLiteral("Remove sample from sensor and set Range switch on meter to 0");
    m.rangeInstruction10
        = QStringLiteral("Remove sample from sensor and set Range switch on meter to 1");
    // The "Range still" status after a refused range warning is written with a period.
    m.rangeKeptWithScreenSeparator = false;
    m.correctionInstruction = QStringLiteral("Remove core from sensor and click OK.");
    m.driftLastLine = PlainLastLine;
    m.rejectedStatus = QStringLiteral("Air measurement rejected - no corrections applied");
    m.endStatus = DriftApplied;
    // Used in place of driftLastLine and endStatus only when rowCorrectionDivisor yields a value.
    m.driftLastLineWithRowCorrection
        = QStringLiteral("Select OK to continue with drift and diameter correction, or Cancel to "
                         "reject air reading and take another.");
    m.endStatusWithRowCorrection
        = QStringLiteral("Air reading completed, drift and diameter correction applied");
    // Plain functions from the anonymous namespace, stored as function pointers.
    m.rowCorrectionDivisor = diameterDivisor;
    m.adjustmentLine = diameterLine;
    m.loadedSettingsWarning = diameterWarning;
    return m;
}

ProfileMembers makeQM5S()
{
    ProfileMembers m = fromTable(SensorCode::QM5S);
    m.windowName = QStringLiteral("frmQM5SMeasure");
    m.captionPrefix = QStringLiteral("QM5S Core ");
    m.measureCaption = QStringLiteral("Measure (F9)");
    m.closeCaption = QStringLiteral("Close");
    m.placeRefused = QStringLiteral("Position must have a value greater than zero");
    m.zeroWarning = ScanZeroWarning;
    m.zeroInstruction
        = QStringLiteral("Please remove the sensor from the core.  Then click OK to zero.");
    m.rangeWarningLine = ScanRangeLine;
    m.rangeInstruction01
        = QStringLiteral("Remove sensor from sample and set Range switch on meter to 0");
    m.rangeInstruction10
        = QStringLiteral("Remove sensor from sample and set Range switch on meter to 1");
    // The only sensor whose kept range is written with the screen separator.
    m.rangeKeptWithScreenSeparator = true;
    m.correctionInstruction = QStringLiteral("Remove sensor from surface and click OK.");
    m.driftLastLine = PlainLastLine;
    m.rejectedStatus = DriftRejected;
    m.endStatus = DriftApplied;
    return m;
}

ProfileMembers makeQM5W()
{
    ProfileMembers m = fromTable(SensorCode::QM5W);
    m.windowName = QStringLiteral("frmQM5WMeasure");
    m.captionPrefix = QStringLiteral("QM5W Auger Hole ");
    m.measureCaption = QStringLiteral("Measure (F9)");
    m.closeCaption = QStringLiteral("Close");
    m.placeRefused = QStringLiteral("Depth must have a value greater than zero");
    m.zeroWarning = ScanZeroWarning;
    // HoleInAir ends in a period; each added sentence starts with a space.
    m.zeroInstruction = HoleInAir + QStringLiteral(" Then click OK to zero.");
    m.rangeWarningLine = ScanRangeLine;
    m.rangeInstruction01 = HoleInAir + QStringLiteral(" Set the Range switch on meter to 0");
    m.rangeInstruction10 = HoleInAir + QStringLiteral(" Set the Range switch on meter to 1");
    m.rangeKeptWithScreenSeparator = false;
    m.correctionInstruction = HoleInAir + QStringLiteral(" Then click OK to apply corrections.");
    m.driftLastLine = PlainLastLine;
    m.rejectedStatus = DriftRejected;
    m.endStatus = DriftApplied;
    return m;
}

} // namespace

const ProfileMembers &ProfileMembers::QM5L()
{
    // Initialised on the first call only; later calls return the same object, so references kept
    // by dialogs and windows hold until the program ends.
    static const ProfileMembers members = makeQM5L();
    return members;
}

const ProfileMembers &ProfileMembers::QM5S()
{
    static const ProfileMembers members = makeQM5S();
    return members;
}

const ProfileMembers &ProfileMembers::QM5W()
{
    static const ProfileMembers members = makeQM5W();
    return members;
}

// Exact comparisons with the three codes; any other string, empty included, gives null.
const ProfileMembers *ProfileMembers::forSensor(const QString &code)
{
    if (code == SensorCode::QM5L)
        return &QM5L();
    if (code == SensorCode::QM5S)
        return &QM5S();
    if (code == SensorCode::QM5W)
        return &QM5W();
    return nullptr;
}
