/*
 * Builds the sensor table once, on first use, and answers lookups into it. makeTable fills one
 * SensorInfo per data section, with the drift test last, and ties each entry's settings, columns
 * and file parameters to state-record fields by member pointer. Both sensorInfo lookups scan the
 * table and fall back to its last entry, so the drift test must stay at the end.
 */
#include "app/SensorInfo.h"

namespace {

// The `reading` flag stays false here and in placeColumn and numberColumn, so readingColumns never
// picks these columns.
SensorColumn referenceColumn(const QString &heading)
{
    return { ColumnKind::Reference, ReadingFormat, heading, heading, heading };
}

SensorColumn placeColumn(const QString &heading)
{
    return { ColumnKind::Place, ReadingFormat, heading, heading, heading };
}

SensorColumn numberColumn(NumberFormat format, const QString &heading)
{
    return { ColumnKind::Number, format, heading, heading, heading };
}

// A column of meter readings, headed differently on screen, in the file and in
// print.
SensorColumn readingColumn(
    const QString &heading, const QString &fileHeading, const QString &printHeading)
{
    return { ColumnKind::Number, ReadingFormat, heading, fileHeading, printHeading, true };
}

const QString Sample = QStringLiteral("Sample");
const QString Value = QStringLiteral("Value");

// Waits of the sensors whose meter settles like the QM5T's.
constexpr MeterWaits CommonWaits { 1.2, 12, 1.256 };

std::vector<SensorInfo> makeTable()
{
    std::vector<SensorInfo> table;

    // Each entry starts with empty settings, columns and file parameters and is filled field by
    // field; settings not assigned stay null. CommonWaits means 1.2 s after a reset or zero on
    // range 1.0 and 12 s on range 0.1 in CGS, or about 1.51 s and 15.07 s in SI. The trailing
    // false is hasPlot.
    SensorInfo t { DataSection::QM5T, SensorCode::QM5T, SensorKind::Batch, {}, {}, {}, CommonWaits,
        false };
    t.settings.driftLimit = &AppState::QM5TDriftLimit;
    t.settings.units = &AppState::QM5TUnits;
    t.settings.range = &AppState::QM5TRange;
    t.columns = { referenceColumn(Sample),
        readingColumn(QStringLiteral("Sus"), QStringLiteral("Reading"), QStringLiteral("Sus")) };
    t.fileParameters = { { "Range", &AppState::QM5TRange }, { "Units", &AppState::QM5TUnits },
        { "Drift Limit", &AppState::QM5TDriftLimit } };
    table.push_back(t);

    SensorInfo d { DataSection::QM5D, SensorCode::QM5D, SensorKind::Batch, {}, {}, {}, CommonWaits,
        false };
    d.settings.driftLimit = &AppState::QM5DDriftLimit;
    d.settings.units = &AppState::QM5DUnits;
    d.settings.range = &AppState::QM5DRange;
    d.settings.containerCorrection = &AppState::MeasureContainer;
    d.settings.containerSI = &AppState::ContainerMSSI;
    d.settings.containerCGS = &AppState::ContainerMSCGS;
    SensorColumn weight = numberColumn(MassFormat, QStringLiteral("Weight"));
    weight.massSpecificOnly = true;
    // The LF and HF reading columns make readingColumns return {2, 3} for the QM5D. The fd% column
    // is built directly as a plain Number column, with reading false.
    d.columns = { referenceColumn(Sample), weight,
        readingColumn(QStringLiteral("LF"), QStringLiteral("LF Sus"), QStringLiteral("LF sus")),
        readingColumn(QStringLiteral("HF"), QStringLiteral("HF Sus"), QStringLiteral("HF sus")),
        { ColumnKind::Number, FrequencyDependenceFormat, QStringLiteral("fd%"),
            QStringLiteral("Freq.Dep.%"), QStringLiteral("Freq.Dep.%") } };
    // Container weight is the only file parameter in the table that is flagged as the container
    // amount line.
    d.fileParameters = { { "Range", &AppState::QM5DRange }, { "Units", &AppState::QM5DUnits },
        { "Frequency", &AppState::Frequency }, { "Drift Limit", &AppState::QM5DDriftLimit },
        { "Weight Correction", &AppState::Weight },
        { "Container weight", &AppState::ContainerWeight, true },
        { "Container Correction", &AppState::MeasureContainer },
        { "Container sus SI", &AppState::ContainerMSSI },
        { "Container sus CGS", &AppState::ContainerMSCGS } };
    table.push_back(d);

    // The QM5F waits 0.7 s and 7 s in CGS, about 0.88 s and 8.79 s in SI. Its container settings
    // use the G-suffixed fields, kept apart from the QM5D's.
    SensorInfo f { DataSection::QM5F, SensorCode::QM5F, SensorKind::Batch, {}, {}, {},
        { 0.7, 7, 1.256 }, false };
    f.settings.driftLimit = &AppState::QM5FDriftLimit;
    f.settings.units = &AppState::QM5FUnits;
    f.settings.range = &AppState::QM5FRange;
    f.settings.containerCorrection = &AppState::MeasureContainerG;
    f.settings.containerSI = &AppState::ContainerMSSIG;
    f.settings.containerCGS = &AppState::ContainerMSCGSG;
    f.columns
        = { referenceColumn(Sample), numberColumn(FillHeightFormat, QStringLiteral("Fill Height")),
              readingColumn(QStringLiteral("Sus"), QStringLiteral("Sus"), QStringLiteral("Sus")) };
    f.fileParameters = { { "Range", &AppState::QM5FRange }, { "Units", &AppState::QM5FUnits },
        { "Drift Limit", &AppState::QM5FDriftLimit },
        { "Container Correction", &AppState::MeasureContainerG },
        { "Container sus SI", &AppState::ContainerMSSIG },
        { "Container sus CGS", &AppState::ContainerMSCGSG } };
    table.push_back(f);

    // Profile entries set hasPlot true and add the interval settings. The QM5L's diameter settings
    // exist only as file parameters, not in SensorSettings.
    SensorInfo l { DataSection::QM5L, SensorCode::QM5L, SensorKind::Profile, {}, {}, {},
        { 0.9, 9, 1.256 }, true };
    l.settings.driftLimit = &AppState::QM5LDriftLimit;
    l.settings.units = &AppState::QM5LUnits;
    l.settings.range = &AppState::QM5LRange;
    l.settings.interval = &AppState::QM5LInterval;
    l.settings.intervalUnits = &AppState::QM5LIntervalUnits;
    l.columns = { placeColumn(QStringLiteral("Depth")), readingColumn(Value, Value, Value) };
    l.fileParameters = { { "Range", &AppState::QM5LRange }, { "Units", &AppState::QM5LUnits },
        { "Drift Limit", &AppState::QM5LDriftLimit },
        { "DiameterCorrection", &AppState::DiameterCorrection },
        { "Core Diameter", &AppState::CoreDiameter },
        { "Sensor Diameter", &AppState::SensorDiameter }, { "Interval", &AppState::QM5LInterval },
        { "IntervalUnits", &AppState::QM5LIntervalUnits } };
    table.push_back(l);

    SensorInfo s { DataSection::QM5S, SensorCode::QM5S, SensorKind::Profile, {}, {}, {},
        CommonWaits, true };
    s.settings.driftLimit = &AppState::QM5SDriftLimit;
    s.settings.units = &AppState::QM5SUnits;
    s.settings.range = &AppState::QM5SRange;
    s.settings.interval = &AppState::QM5SInterval;
    s.settings.intervalUnits = &AppState::QM5SIntervalUnits;
    s.columns = { placeColumn(QStringLiteral("Position")), readingColumn(Value, Value, Value) };
    s.fileParameters = { { "Range", &AppState::QM5SRange }, { "Units", &AppState::QM5SUnits },
        { "Drift Limit", &AppState::QM5SDriftLimit }, { "Alignment", &AppState::Alignment },
        { "Interval", &AppState::QM5SInterval },
        { "IntervalUnits", &AppState::QM5SIntervalUnits } };
    table.push_back(s);

    // The QM5W alone has an SI factor of 1.27, so 0.75 s and 7.5 s in CGS become about 0.95 s and
    // 9.53 s in SI.
    SensorInfo w { DataSection::QM5W, SensorCode::QM5W, SensorKind::Profile, {}, {}, {},
        { 0.75, 7.5, 1.27 }, true };
    w.settings.driftLimit = &AppState::QM5WDriftLimit;
    w.settings.units = &AppState::QM5WUnits;
    w.settings.range = &AppState::QM5WRange;
    w.settings.interval = &AppState::QM5WInterval;
    w.settings.intervalUnits = &AppState::QM5WIntervalUnits;
    w.columns = { placeColumn(QStringLiteral("Depth")), readingColumn(Value, Value, Value) };
    w.fileParameters = { { "Range", &AppState::QM5WRange }, { "Units", &AppState::QM5WUnits },
        { "Drift Limit", &AppState::QM5WDriftLimit }, { "Interval", &AppState::QM5WInterval },
        { "IntervalUnits", &AppState::QM5WIntervalUnits } };
    table.push_back(w);

    // The drift test has no drift warning level of its own.
    SensorInfo drift { DataSection::DriftTest, QString(), SensorKind::DriftTest, {}, {}, {},
        CommonWaits, true };
    // driftLimit stays null for this entry, so any code that reads a sensor's drift limit must
    // check for null.
    drift.settings.units = &AppState::DTUnits;
    drift.settings.range = &AppState::DTRange;
    drift.columns = { referenceColumn(QStringLiteral("Reference")),
        numberColumn(ElapsedTimeFormat, QStringLiteral("Time")),
        readingColumn(Value, Value, Value) };
    drift.fileParameters = { { "Range", &AppState::DTRange }, { "Units", &AppState::DTUnits } };
    table.push_back(drift);

    return table;
}

} // namespace

// Collects the indices of flagged columns in order: {1} for the QM5T and the profile sensors, {2}
// for the QM5F and the drift test, and {2, 3} for the QM5D.
std::vector<int> SensorInfo::readingColumns() const
{
    std::vector<int> found;
    for (int c = 0; c < columnCount(); ++c)
        if (columns[size_t(c)].reading)
            found.push_back(c);
    return found;
}

const std::vector<SensorInfo> &sensorTable()
{
    // The function-local static is built once, with thread-safe initialization, and never changes
    // afterwards, so references returned by the lookups stay valid for the rest of the program.
    static const std::vector<SensorInfo> table = makeTable();
    return table;
}

// Every DataSection enumerator has an entry, so the final return is reached only for a value
// outside the enum, which then gets the drift test.
const SensorInfo &sensorInfo(DataSection section)
{
    for (const SensorInfo &info : sensorTable())
        if (info.section == section)
            return info;
    return sensorTable().back();
}

// Drift-test entries are skipped, so an empty activeSensor cannot match the drift test's empty
// code here; empty text, like any text other than the six codes, reaches back(). The match is
// exact and case-sensitive, so "qm5t" also gives the drift test.
const SensorInfo &sensorInfo(const QString &activeSensor)
{
    const std::vector<SensorInfo> &table = sensorTable();
    for (const SensorInfo &info : table)
        if (info.kind != SensorKind::DriftTest && info.code == activeSensor)
            return info;
    return table.back();
}
