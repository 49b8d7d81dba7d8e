/*
 * Runs the modal averaged-measurement cycle. First Air sets the baseline air reading, Sample reads
 * the sample, and Last Air reads new air. The drift between the two air readings corrects the
 * sample, SampleCorrections applies any other corrections, and the value is optionally confirmed
 * before it is listed with the running average and standard deviation. Each meter step runs as an
 * asynchronous MeterJob: the command disables the dialog through setPhase, and the step's callback
 * restores or re-enables the buttons. After each cycle the last air becomes the next baseline.
 * Save or Cancel lead to finish, which saves the settings and ends exec; runOver wraps the whole
 * run and reports whether the caller's window survived it.
 */
#include "sample/AveragedMeasurementDialog.h"

#include "app/AppState.h"
#include "app/KeyPreview.h"
#include "app/NumberText.h"
#include "app/Settings.h"
#include "app/StatusLine.h"
#include "app/TabChain.h"
#include "app/WindowKind.h"
#include "app/WindowPlacement.h"
#include "meter/Meter.h"
#include "platform/BusyPointer.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "sample/AvgMeasurePhase.h"
#include "sample/DataGrid.h"
#include "sample/DriftCorrection.h"
#include "sample/SampleCorrections.h"
#include "sample/SampleStatistics.h"
#include "sample/SampleTable.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace {

// Shown wherever a value box or statistic has no value yet.
const QString Dash = QStringLiteral("-");
const QString SaveValueCaption = QStringLiteral("Sa&ve Value (F11)");
const QString SaveAverageCaption = QStringLiteral("Sa&ve Average (F11)");

QPushButton *makeButton(const QString &name, const QString &caption, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

QLabel *makeLabel(const QString &name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

} // namespace

AveragedMeasurementDialog::AveragedMeasurementDialog(
    const AppContext &context, const AvgMeasureInput &input, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , m_input(input)
{
    setObjectName(QStringLiteral("frmAvgMeasure"));
    setWindowTitle(QStringLiteral("Measurements"));
    // No window-menu box: the dialog closes only through Save or Cancel.
    makeFixedDialog(*this);
    buildWindow();
    // F8 to F11 are tied to the buttons whose captions name those keys.
    new KeyPreview(this,
        { { Qt::Key_F8, m_firstAir }, { Qt::Key_F9, m_sample }, { Qt::Key_F10, m_lastAir },
            { Qt::Key_F11, m_save } });
    centreOnFirstShow(this);

    // Opening.
    AppState &s = *m_context.state;
    // The first-air box shows the stored baseline, so a baseline from an earlier run is shown
    // until First Air or a zero replaces it.
    m_sampleCount = 0;
    // Row 0 holds the "Values" heading; values go in rows 1 up to m_sampleCount.
    m_table->setRows(8);
    m_table->setText(0, 0, QStringLiteral("Values"));
    m_confirm->setChecked(s.AvgConfirm);
    m_firstAirValue->setText(reading(s.BaselineAir));
    if (s.ContainerMode)
        m_sample->setText(QStringLiteral("Container (F9)"));
    // A fill height outside the curve's range has no factor: no value of such
    // a sample is taken (see lastAir).
    if (s.ActiveSensor == SensorCode::QM5F && !s.ContainerMode)
        m_fillFactor = float(SampleCorrections::checkedFillFactor(s.FillHeight).value_or(qQNaN()));
    fillHeading();
    status(QString());
}

void AveragedMeasurementDialog::buildWindow()
{
    m_firstAir = makeButton(QStringLiteral("Command6"), QStringLiteral("&First Air (F8)"), this);
    m_sample = makeButton(QStringLiteral("Command2"), QStringLiteral("&Sample (F9)"), this);
    m_lastAir = makeButton(QStringLiteral("Command4"), QStringLiteral("&Last Air (F10)"), this);
    m_save = makeButton(QStringLiteral("Command3"), SaveValueCaption, this);
    m_resetZero = makeButton(QStringLiteral("Command1"), QStringLiteral("Reset &Zero"), this);
    m_clearAll = makeButton(QStringLiteral("Command5"), QStringLiteral("Clear &All"), this);
    m_cancel = makeButton(QStringLiteral("Command7"), QStringLiteral("&Cancel"), this);
    m_lastAir->setEnabled(false);
    m_save->setEnabled(false);
    m_clearAll->setEnabled(false);
    m_save->setDefault(true);

    const QList<QPushButton *> buttons
        = { m_firstAir, m_sample, m_lastAir, m_save, m_resetZero, m_clearAll, m_cancel };
    // Every button gets the width of the widest caption, so the two button rows line up column by
    // column.
    int buttonWidth = 0;
    for (QPushButton *b : buttons)
        buttonWidth = qMax(buttonWidth, b->sizeHint().width());
    // From the second value on the Save button reads "Save Average (F11)": room
    // for it from the start, so the buttons beside it do not move.
    m_save->setText(SaveAverageCaption);
    buttonWidth = qMax(buttonWidth, m_save->sizeHint().width());
    m_save->setText(SaveValueCaption);
    for (QPushButton *b : buttons)
        b->setMinimumWidth(buttonWidth);

    m_firstAirValue = makeLabel(QStringLiteral("LabelV1"), Dash, this);
    m_sampleValue = makeLabel(QStringLiteral("LabelV2"), Dash, this);
    m_lastAirValue = makeLabel(QStringLiteral("LabelV3"), Dash, this);
    auto *cycle = new QGridLayout;
    cycle->setHorizontalSpacing(12);
    int column = 0;
    for (auto [button, value] : { std::pair { m_firstAir, m_firstAirValue },
             std::pair { m_sample, m_sampleValue }, std::pair { m_lastAir, m_lastAirValue } }) {
        value->setAlignment(Qt::AlignCenter);
        value->setFrameShape(QFrame::Panel);
        value->setFrameShadow(QFrame::Sunken);
        value->setMinimumHeight(value->sizeHint().height() + 6);
        cycle->addWidget(button, 0, column);
        cycle->addWidget(value, 1, column);
        ++column;
    }

    m_confirm = new QCheckBox(QStringLiteral("Confirm each value before accepting"), this);
    m_confirm->setObjectName(QStringLiteral("Confirm"));
    // clicked fires only for the user, so setChecked in the constructor does not write AvgConfirm
    // back.
    connect(m_confirm, &QCheckBox::clicked, this,
        [this](bool checked) { m_context.state->AvgConfirm = checked; });

    auto *meterFrame = new QGroupBox(QStringLiteral("Meter and Sample "), this);
    meterFrame->setObjectName(QStringLiteral("FrameMeterAndSample"));
    m_unitsRangeValue = makeLabel(QStringLiteral("LabelS1V"), QString(), meterFrame);
    m_referenceValue = makeLabel(QStringLiteral("LabelS2V"), QString(), meterFrame);
    m_thirdCaption = makeLabel(QStringLiteral("LabelS3"), QString(), meterFrame);
    m_thirdValue = makeLabel(QStringLiteral("LabelS3V"), QString(), meterFrame);
    auto *meterGrid = new QGridLayout(meterFrame);
    meterGrid->setColumnStretch(1, 1);
    meterGrid->setHorizontalSpacing(16);
    meterGrid->addWidget(new QLabel(QStringLiteral("Units and Range"), meterFrame), 0, 0);
    meterGrid->addWidget(m_unitsRangeValue, 0, 1);
    meterGrid->addWidget(new QLabel(QStringLiteral("Reference"), meterFrame), 1, 0);
    meterGrid->addWidget(m_referenceValue, 1, 1);
    meterGrid->addWidget(m_thirdCaption, 2, 0);
    meterGrid->addWidget(m_thirdValue, 2, 1);
    // The third line is blank for most sensors; keep its height so the frame
    // does not change size between sensors.
    m_thirdCaption->setMinimumHeight(m_thirdCaption->fontMetrics().height());

    auto *settingsFrame = new QGroupBox(QStringLiteral("Settings and Adjustments "), this);
    settingsFrame->setObjectName(QStringLiteral("FrameSettings"));
    m_settingLine1 = makeLabel(QStringLiteral("Setting1"), Dash, settingsFrame);
    m_settingLine2 = makeLabel(QStringLiteral("Setting2"), Dash, settingsFrame);
    m_settingLine3 = makeLabel(QStringLiteral("Setting3"), Dash, settingsFrame);
    auto *settingsLines = new QVBoxLayout(settingsFrame);
    settingsLines->addWidget(m_settingLine1);
    settingsLines->addWidget(m_settingLine2);
    settingsLines->addWidget(m_settingLine3);

    m_table = new DataGrid(1, 7, this);
    m_table->setObjectName(QStringLiteral("DataTable"));
    m_table->setFixedWidth(
        m_table->fontMetrics().horizontalAdvance(QStringLiteral("-00000.0")) + 60);
    // The table never takes focus, so the tab chain and the function keys stay on the buttons.
    m_table->setFocusPolicy(Qt::NoFocus);

    m_measurementsLabel
        = makeLabel(QStringLiteral("LabelMeasurements"), QStringLiteral("Measurements"), this);
    m_noMeasurements = makeLabel(QStringLiteral("NoMeasurements"), Dash, this);
    m_valueLabel = makeLabel(QStringLiteral("LabelValue"), QStringLiteral("Value"), this);
    m_average = makeLabel(QStringLiteral("Average"), Dash, this);
    m_stdDevLabel
        = makeLabel(QStringLiteral("LabelStdDev"), QStringLiteral("Standard Deviation"), this);
    m_stdDev = makeLabel(QStringLiteral("StdDev"), Dash, this);
    auto *stats = new QGridLayout;
    stats->setHorizontalSpacing(12);
    int row = 0;
    for (auto [label, value] : { std::pair { m_measurementsLabel, m_noMeasurements },
             std::pair { m_valueLabel, m_average }, std::pair { m_stdDevLabel, m_stdDev } }) {
        // The statistics stay grey until the first value is accepted.
        label->setEnabled(false);
        value->setEnabled(false);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("-00000.0")));
        stats->addWidget(label, row, 0);
        stats->addWidget(value, row, 1);
        ++row;
    }

    auto *left = new QVBoxLayout;
    left->addLayout(cycle);
    left->addSpacing(4);
    left->addWidget(m_confirm);
    left->addWidget(meterFrame);
    left->addWidget(settingsFrame);
    left->addStretch(1);

    auto *right = new QVBoxLayout;
    right->addWidget(m_table, 0, Qt::AlignHCenter);
    right->addLayout(stats);
    right->addStretch(1);

    auto *top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addSpacing(8);
    top->addLayout(right);

    auto *commands = new QHBoxLayout;
    // The same spacing as the buttons above, so the two rows line up.
    commands->setSpacing(cycle->horizontalSpacing());
    commands->addWidget(m_save);
    commands->addWidget(m_resetZero);
    commands->addWidget(m_clearAll);
    commands->addStretch(1);
    commands->addWidget(m_cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addSpacing(6);
    layout->addLayout(commands);
    // The dialog takes the size of its layout and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_firstAir, &QPushButton::clicked, this, &AveragedMeasurementDialog::firstAir);
    connect(m_sample, &QPushButton::clicked, this, &AveragedMeasurementDialog::measureSample);
    connect(m_lastAir, &QPushButton::clicked, this, &AveragedMeasurementDialog::lastAir);
    connect(m_save, &QPushButton::clicked, this, &AveragedMeasurementDialog::saveValue);
    connect(m_resetZero, &QPushButton::clicked, this, &AveragedMeasurementDialog::resetZero);
    connect(m_clearAll, &QPushButton::clicked, this, &AveragedMeasurementDialog::clearAll);
    connect(m_cancel, &QPushButton::clicked, this, &AveragedMeasurementDialog::cancelMeasurement);
    setTabChain(
        { m_firstAir, m_sample, m_lastAir, m_confirm, m_save, m_resetZero, m_clearAll, m_cancel });
}

void AveragedMeasurementDialog::fillHeading()
{
    // The heading is built once, from the state, the caller's input and the fill factor found in
    // the constructor.
    const AvgMeasureHeading h = AvgMeasureHeading::of(*m_context.state, m_input, m_fillFactor);
    setWindowTitle(h.title);
    m_unitsRangeValue->setText(h.unitsAndRange);
    m_referenceValue->setText(h.reference);
    m_thirdCaption->setText(h.thirdLabel);
    m_thirdValue->setText(h.thirdValue);
    m_settingLine1->setText(h.setting1);
    m_settingLine2->setText(h.setting2);
    m_settingLine3->setText(h.setting3);
}

QString AveragedMeasurementDialog::reading(float value) const
{
    return screenNumber(*m_context.state, value, ReadingFormat);
}

QString AveragedMeasurementDialog::removeWhat() const
{
    return m_context.state->ContainerMode ? QStringLiteral("the container")
                                          : QStringLiteral("any sample");
}

void AveragedMeasurementDialog::status(const QString &text)
{
    // A context without a status line drops the text.
    if (m_context.status)
        m_context.status->setInstructions(text);
}

AveragedMeasurementDialog::~AveragedMeasurementDialog() = default;

void AveragedMeasurementDialog::setPhase(AvgMeasure::Phase phase)
{
    // m_phase is what saveValue, cancelMeasurement and closeEvent check through controlsFor.
    m_phase = phase;
    const AvgMeasure::Controls controls = AvgMeasure::controlsFor(phase);
    // Entering a command disables the dialog; a step's end enables it again
    // once the step is complete (after its message boxes).
    if (!controls.dialogEnabled)
        setEnabled(false);
    // Only one guard exists per busy stretch: phases that follow each other keep it, and a phase
    // without the busy pointer drops it.
    if (controls.busyPointer && !m_busyPointer && m_context.busy)
        m_busyPointer = std::make_unique<BusyGuard>(*m_context.busy);
    else if (!controls.busyPointer)
        m_busyPointer.reset();
}

void AveragedMeasurementDialog::runJob(
    AvgMeasure::Phase phase, MeterJob *job, std::function<void(const MeterResult &result)> then)
{
    // The phase is set before the job starts, so the dialog is already disabled when a job that
    // ends at once calls back.
    setPhase(phase);
    // A dialog deleted meanwhile is disconnected: nothing is called back.
    connect(job, &MeterJob::finished, this, [this, then](const MeterResult &result) {
        // Idle comes first, so the busy pointer is gone before the step shows any prompt.
        setPhase(AvgMeasure::Phase::Idle);
        then(result);
    });
    // The job may end before start() returns (a port that does not open): then
    // the step has been carried on already, and nothing may follow here.
    job->start();
}

void AveragedMeasurementDialog::readMeter(AvgMeasure::Phase phase, ReadingStep then)
{
    // The air, sample and air readings are a run: the port may stay open
    // between them until the data set ends.
    m_context.meter->beginRun();
    runJob(phase, m_context.meter->startMeasure(), [this, then](const MeterResult &result) {
        std::optional<Reading> reading;
        // A failed job or one without a value gives nullopt, and every reading step treats that as
        // "not taken". The time comes from the clock when the job ends.
        if (result.ok && result.reading)
            reading = Reading { *result.reading, m_context.clock->now() };
        (this->*then)(reading);
    });
}

void AveragedMeasurementDialog::zeroMeter(AvgMeasure::Phase phase, ZeroStep then)
{
    // A zero step learns only whether the job succeeded.
    runJob(phase, m_context.meter->startZero(),
        [this, then](const MeterResult &result) { (this->*then)(result.ok); });
}

AveragedMeasurementDialog::CycleControls AveragedMeasurementDialog::cycleControls() const
{
    // Snapshot taken before each reading, so a failed reading can put back the exact button states
    // and the sample box text.
    return { m_firstAir->isEnabled(), m_sample->isEnabled(), m_lastAir->isEnabled(),
        m_save->isEnabled(), m_resetZero->isEnabled(), m_clearAll->isEnabled(),
        m_sampleValue->text() };
}

void AveragedMeasurementDialog::restoreCycle(const CycleControls &before, QPushButton *button)
{
    m_firstAir->setEnabled(before.firstAir);
    m_sample->setEnabled(before.sample);
    m_lastAir->setEnabled(before.lastAir);
    m_save->setEnabled(before.save);
    m_resetZero->setEnabled(before.resetZero);
    m_clearAll->setEnabled(before.clearAll);
    m_sampleValue->setText(before.sampleValue);
    // The dialog is re-enabled, and focus returns to the button whose reading failed.
    setEnabled(true);
    button->setFocus();
}

void AveragedMeasurementDialog::setZeroBaseline()
{
    AppState &s = *m_context.state;
    status(QStringLiteral("QM5 meter has been set to zero"));
    // The drift of later cycles is measured from this zero and this time.
    s.BaselineAir = 0;
    s.BaselineTime = m_context.clock->now();
    m_firstAirValue->setText(reading(0.0f));
    m_sampleValue->setText(Dash);
    m_lastAirValue->setText(Dash);
}

void AveragedMeasurementDialog::firstAir()
{
    // Each command returns at once while a meter job runs or while its button is grey.
    if (meterBusy() || !m_firstAir->isEnabled())
        return;
    // After the 1500th value no cycle can follow: Sample stays off, and Save
    // stays as it is, since no later value could bring it back.
    const bool full = m_sampleCount >= MaxRows;
    m_before = cycleControls();
    m_sampleValue->setText(Dash);
    m_firstAir->setEnabled(false);
    m_lastAir->setEnabled(false);
    if (!full)
        m_save->setEnabled(false);
    m_sample->setEnabled(false);
    // A failed reading restores the snapshot through firstAirRead.
    readMeter(AvgMeasure::Phase::FirstAir, &AveragedMeasurementDialog::firstAirRead);
}

void AveragedMeasurementDialog::firstAirRead(std::optional<Reading> air)
{
    if (!air) {
        restoreCycle(m_before, m_firstAir);
        return;
    }
    AppState &s = *m_context.state;
    const bool full = m_sampleCount >= MaxRows;
    // The new baseline and its time replace the old ones for the coming cycle's drift.
    s.BaselineAir = float(air->value);
    s.BaselineTime = air->time;
    m_firstAirValue->setText(reading(s.BaselineAir));
    status(QStringLiteral("Air measurement completed"));
    setEnabled(true);
    // Last Air stays off until a sample has been read.
    m_sample->setEnabled(!full);
    m_clearAll->setEnabled(true);
    m_firstAir->setEnabled(true);
    m_sample->setFocus();
}

void AveragedMeasurementDialog::measureSample()
{
    // No sample is read at MaxRows, and the count also indexes ReadingTimes in sampleRead.
    if (meterBusy() || !m_sample->isEnabled() || m_sampleCount >= MaxRows)
        return;
    m_before = cycleControls();
    m_sample->setEnabled(false);
    m_firstAir->setEnabled(false);
    readMeter(AvgMeasure::Phase::Sample, &AveragedMeasurementDialog::sampleRead);
}

void AveragedMeasurementDialog::sampleRead(std::optional<Reading> sample)
{
    if (!sample) {
        restoreCycle(m_before, m_sample);
        return;
    }
    AppState &s = *m_context.state;
    m_cycleValue = float(sample->value);
    // The time goes in the slot of the value about to be added (index = count before it grows),
    // and correctWithLastAir reads the same slot. A second Sample before Last Air overwrites both
    // the value and the time.
    s.ReadingTimes[size_t(m_sampleCount)][0] = sample->time;
    m_sampleValue->setText(reading(m_cycleValue));
    setEnabled(true);
    m_lastAir->setEnabled(true);
    m_clearAll->setEnabled(true);
    m_firstAir->setEnabled(true);
    // Reset Zero is off until the cycle ends, since a zero now would replace the baseline the
    // sample is to be corrected against.
    m_resetZero->setEnabled(false);
    m_lastAir->setFocus();
}

void AveragedMeasurementDialog::lastAir()
{
    if (meterBusy() || !m_lastAir->isEnabled())
        return;
    const AppState &s = *m_context.state;
    m_before = cycleControls();
    // takeNewAir overwrites NewAir and AirDrift, so they are saved here for lastAirNotTaken to put
    // back.
    m_newAirBefore = s.NewAir;
    m_airDriftBefore = s.AirDrift;
    m_lastAir->setEnabled(false);
    m_firstAir->setEnabled(false);
    readMeter(AvgMeasure::Phase::LastAir, &AveragedMeasurementDialog::lastAirRead);
}

void AveragedMeasurementDialog::lastAirNotTaken()
{
    AppState &s = *m_context.state;
    s.NewAir = m_newAirBefore;
    s.AirDrift = m_airDriftBefore;
    restoreCycle(m_before, m_lastAir);
}

bool AveragedMeasurementDialog::driftBeyondLevel() const
{
    const AppState &s = *m_context.state;
    // The limit check is given the larger magnitude of the two air readings.
    return DriftCorrection::limitExceeded(
        s.AirDrift, m_driftLevel, qMax(std::fabs(s.NewAir), std::fabs(s.BaselineAir)));
}

bool AveragedMeasurementDialog::driftAccepted(const QString &rejectText)
{
    const AppState &s = *m_context.state;
    const Prompt warning { QStringLiteral("Warning"),
        QStringLiteral("Drift Limit exceeded (") + screenGeneral(s, s.AirDrift)
            + QStringLiteral(")\n\n") + rejectText,
        PromptButtons::OkCancel, PromptAnswer::Ok };
    return m_context.prompter->ask(warning) == PromptAnswer::Ok;
}

void AveragedMeasurementDialog::takeNewAir(const Reading &air)
{
    AppState &s = *m_context.state;
    s.NewAir = float(air.value);
    m_airTime = air.time;
    // For example, baseline 2.0 and new air 2.5 give AirDrift 0.5.
    s.AirDrift = s.NewAir - s.BaselineAir;
}

void AveragedMeasurementDialog::lastAirRead(std::optional<Reading> air)
{
    if (!air) {
        lastAirNotTaken();
        return;
    }
    takeNewAir(*air);
    AppState &s = *m_context.state;

    const std::optional<float> limit = DriftCorrection::limitFor(s);
    // With no limit for the sensor, the level is 0 and the first setting line says why.
    m_driftLevel = limit.value_or(0.0f);
    if (!limit)
        m_settingLine1->setText(QStringLiteral("Drift correction: Invalid Sensor type"));
    if (driftBeyondLevel()) {
        // A message box runs an event loop that may delete the dialog.
        const QPointer<AveragedMeasurementDialog> self(this);
        const bool kept = driftAccepted(QStringLiteral(
            "Select OK to continue, or Cancel to reject air reading and take another."));
        if (!self)
            return;
        if (!kept) {
            // Cancel takes one more air reading straight away; anotherAirRead decides on it.
            readMeter(AvgMeasure::Phase::AnotherAir, &AveragedMeasurementDialog::anotherAirRead);
            return;
        }
    }
    correctWithLastAir();
}

void AveragedMeasurementDialog::anotherAirRead(std::optional<Reading> air)
{
    if (!air) {
        lastAirNotTaken();
        return;
    }
    takeNewAir(*air);
    if (driftBeyondLevel()) {
        const QPointer<AveragedMeasurementDialog> self(this);
        const bool kept = driftAccepted(QStringLiteral("Select OK to continue, or Cancel to "
                                                       "reject air reading and stop applying "
                                                       "corrections."));
        if (!self)
            return;
        // The second refusal drops the sample with no correction listed and offers Reset Zero
        // again.
        if (!kept) {
            status(QStringLiteral("Air measurement rejected - no corrections applied"));
            m_resetZero->setEnabled(true);
            m_sampleValue->setText(Dash);
            setEnabled(true);
            return;
        }
    }
    correctWithLastAir();
}

void AveragedMeasurementDialog::correctWithLastAir()
{
    // Every prompt runs an event loop that may delete the dialog.
    const QPointer<AveragedMeasurementDialog> self(this);
    AppState &s = *m_context.state;
    s.NewAirTime = m_airTime;
    // For example, a baseline time of 100 and an air time of 160 give an interval of 60.
    s.DriftInterval = s.NewAirTime - s.BaselineTime;
    m_lastAirValue->setText(reading(s.NewAir));

    // This is the slot that sampleRead filled for this cycle.
    const double sampleTime = s.ReadingTimes[size_t(m_sampleCount)][0];
    const double driftCorrected = DriftCorrection::corrected(
        m_cycleValue, s.BaselineAir, s.BaselineTime, s.AirDrift, s.DriftInterval, sampleTime);
    const SampleCorrections::Corrected corrected = SampleCorrections::apply(
        s, driftCorrected, m_fillFactor, screenToNumber(s, m_input.weightText));
    // The value is replaced even for the refused outcomes, which then drop it.
    m_cycleValue = float(corrected.value);

    switch (corrected.outcome) {
    case SampleCorrections::Outcome::Applied:
        break;
    case SampleCorrections::Outcome::InvalidSensor:
        m_settingLine1->setText(QStringLiteral("Apply corrections: Invalid Sensor type"));
        break;
    case SampleCorrections::Outcome::NoMassDivisor:
    case SampleCorrections::Outcome::NoVolumeDivisor:
    case SampleCorrections::Outcome::NoFillFactor: {
        // Dividing by zero or a negative amount would list a meaningless value.
        QString why;
        if (corrected.outcome == SampleCorrections::Outcome::NoMassDivisor)
            why = QStringLiteral("the sample weight is not greater than the container weight.");
        else if (corrected.outcome == SampleCorrections::Outcome::NoVolumeDivisor)
            why = QStringLiteral("the container volume is not greater than 0.");
        else
            why = QStringLiteral("the fill height is not between 1 and 25 mm.");
        m_context.prompter->ask({ QStringLiteral("Error"),
            QStringLiteral("The corrected reading cannot be worked out: ") + why
                + QStringLiteral("\n\nThe value is not accepted."),
            PromptButtons::Ok, PromptAnswer::Ok });
        // The error prompt's event loop may have deleted the dialog.
        if (!self)
            return;
        dropValue();
        return;
    }
    }

    // Only with "Confirm each value" ticked is the corrected value shown for OK or Cancel.
    if (m_confirm->isChecked()) {
        const Prompt confirm { QStringLiteral("Confirm"),
            QStringLiteral("The corrected reading is ") + reading(m_cycleValue)
                + QStringLiteral("\r\rClick OK to accept this value."),
            PromptButtons::OkCancel, PromptAnswer::Ok };
        const PromptAnswer answer = m_context.prompter->ask(confirm);
        if (!self)
            return;
        if (answer != PromptAnswer::Ok) {
            dropValue();
            return;
        }
    }
    acceptValue();
}

void AveragedMeasurementDialog::dropValue()
{
    AppState &s = *m_context.state;
    // Even a dropped value moves the baseline to the last air, so the next sample is corrected
    // against the latest air reading.
    s.BaselineAir = s.NewAir;
    s.BaselineTime = s.NewAirTime;
    m_firstAirValue->setText(reading(s.BaselineAir));
    m_sampleValue->setText(Dash);
    m_lastAirValue->setText(Dash);
    setEnabled(true);
    m_sample->setEnabled(true);
    m_resetZero->setEnabled(true);
    m_firstAir->setEnabled(true);
    m_firstAir->setFocus();
}

void AveragedMeasurementDialog::acceptValue()
{
    AppState &s = *m_context.state;
    ++m_sampleCount;
    // The table grows, and scrolls to the newest value, only once it holds more than 6 values.
    if (m_sampleCount > 6)
        m_table->setRows(SampleTable::rowsFor(m_sampleCount));
    m_table->setText(m_sampleCount, 0, reading(m_cycleValue));
    if (m_sampleCount > 6)
        m_table->setTopRow(SampleTable::topRowFor(m_sampleCount));

    if (m_sampleCount == 1) {
        // A single value is its own average; the standard deviation stays blank until a second
        // value.
        m_sampleAverage = m_cycleValue;
        m_valueLabel->setEnabled(true);
        m_average->setEnabled(true);
        m_average->setText(reading(m_cycleValue));
    } else {
        showStatistics();
    }

    // Cycles share air readings: with air A, sample, air B, sample, air C, the second sample is
    // corrected between B and C.
    s.BaselineAir = s.NewAir;
    s.BaselineTime = s.NewAirTime;
    // QM5D and QM5F outside container mode get corrections beyond drift, and the status line says
    // so.
    const bool otherCorrections = !s.ContainerMode
        && (s.ActiveSensor == SensorCode::QM5D || s.ActiveSensor == SensorCode::QM5F);
    status(QStringLiteral("Air reading completed")
        + (otherCorrections ? QStringLiteral(", drift and other corrections applied")
                            : QStringLiteral(" and drift correction applied")));
    m_measurementsLabel->setEnabled(true);
    m_noMeasurements->setEnabled(true);
    m_noMeasurements->setText(QString::number(m_sampleCount));
    m_firstAirValue->setText(reading(s.BaselineAir));
    m_sampleValue->setText(Dash);
    m_lastAirValue->setText(Dash);

    setEnabled(true);
    m_sample->setEnabled(true);
    m_save->setEnabled(true);
    m_firstAir->setEnabled(true);
    m_resetZero->setEnabled(true);
    m_sample->setFocus();

    // At MaxRows Sample is turned off after the warning, and firstAir's full check keeps it off.
    if (m_sampleCount >= MaxRows) {
        const QPointer<AveragedMeasurementDialog> self(this);
        m_context.prompter->ask({ QStringLiteral("Warning"),
            QStringLiteral("Maximum number of samples (1500) reached.\r\r"
                           "Apply corrections, save your data and start a "
                           "new file to continue."),
            PromptButtons::Ok, PromptAnswer::Ok });
        if (!self)
            return;
        m_sample->setEnabled(false);
        status(QStringLiteral("Maximum number of samples reached"));
    }
}

void AveragedMeasurementDialog::showStatistics()
{
    const AppState &s = *m_context.state;
    for (QLabel *label :
        { m_measurementsLabel, m_noMeasurements, m_valueLabel, m_average, m_stdDevLabel, m_stdDev })
        label->setEnabled(true);
    m_valueLabel->setText(QStringLiteral("Average"));
    // The statistics of the values as listed, each already rounded for display.
    std::vector<double> values;
    values.reserve(size_t(m_sampleCount));
    for (int row = 1; row <= m_sampleCount; ++row)
        values.push_back(screenToNumber(s, m_table->text(row, 0)).value_or(0.0));
    const SampleStatistics stats = SampleStatistics::of(values);
    m_sampleAverage = stats.average;
    m_sampleStdDev = stats.stdDev;
    m_average->setText(screenNumber(s, stats.average, ReadingFormat));
    m_stdDev->setText(screenNumber(s, m_sampleStdDev, ReadingFormat));
    // From the second value on, Save hands back the average.
    m_save->setText(SaveAverageCaption);
}

void AveragedMeasurementDialog::resetZero()
{
    if (meterBusy() || !m_resetZero->isEnabled())
        return;
    // The dialog stays disabled while the prompt is open, so no other command can start.
    setEnabled(false);
    const Prompt prompt { QStringLiteral("Warning"),
        QStringLiteral("Please remove ") + removeWhat()
            + QStringLiteral(" from the sensor.  Then click OK to zero."),
        PromptButtons::OkCancel, PromptAnswer::Ok };
    const QPointer<AveragedMeasurementDialog> self(this);
    const PromptAnswer answer = m_context.prompter->ask(prompt);
    if (!self)
        return;
    if (answer != PromptAnswer::Ok) {
        setEnabled(true);
        return;
    }
    zeroMeter(AvgMeasure::Phase::ResetZero, &AveragedMeasurementDialog::resetZeroDone);
}

void AveragedMeasurementDialog::resetZeroDone(bool zeroed)
{
    // A failed zero leaves the baseline as it was: the meter was not zeroed.
    if (zeroed)
        setZeroBaseline();
    setEnabled(true);
}

void AveragedMeasurementDialog::clearAll()
{
    if (meterBusy() || !m_clearAll->isEnabled())
        return;
    const Prompt prompt { QStringLiteral("Warning"),
        QStringLiteral("This operation will clear all data collected, resetting "
                       "all values and will zero the meter.  Please remove ")
            + removeWhat() + QStringLiteral(" from the sensor."),
        PromptButtons::OkCancel, PromptAnswer::Cancel };
    const QPointer<AveragedMeasurementDialog> self(this);
    // Cancel is the default answer here, since OK throws away every value.
    if (m_context.prompter->ask(prompt) != PromptAnswer::Ok || !self)
        return;
    // The zero comes first: when it fails, the values collected are kept and
    // nothing changes.
    zeroMeter(AvgMeasure::Phase::ClearAll, &AveragedMeasurementDialog::clearAllZeroed);
}

void AveragedMeasurementDialog::clearAllZeroed(bool zeroed)
{
    if (!zeroed) {
        setEnabled(true);
        return;
    }
    m_table->clearContents();
    m_sampleCount = 0;
    m_table->setRows(8);
    setZeroBaseline();
    m_sampleAverage.reset();
    m_sampleStdDev = 0;
    m_average->setText(Dash);
    m_stdDev->setText(Dash);
    m_noMeasurements->setText(Dash);

    setEnabled(true);
    m_save->setText(QStringLiteral("Sa&ve Value"));
    m_clearAll->setEnabled(false);
    m_lastAir->setEnabled(false);
    m_save->setEnabled(false);
    m_sample->setEnabled(true);
    m_firstAir->setEnabled(true);
    for (QLabel *label :
        { m_measurementsLabel, m_noMeasurements, m_valueLabel, m_average, m_stdDevLabel, m_stdDev })
        label->setEnabled(false);
    m_valueLabel->setText(QStringLiteral("Value"));
    m_firstAir->setFocus();
}

void AveragedMeasurementDialog::saveValue()
{
    // Save is refused during a phase that may not be left. It returns the average once there is
    // one, or nullopt (a rejected dialog) otherwise.
    if (!AvgMeasure::controlsFor(m_phase).canLeave || !m_save->isEnabled())
        return;
    if (m_sampleAverage)
        finish(float(*m_sampleAverage));
    else
        finish(std::nullopt);
}

void AveragedMeasurementDialog::cancelMeasurement()
{
    if (!AvgMeasure::controlsFor(m_phase).canLeave)
        return;
    finish(std::nullopt);
}

void AveragedMeasurementDialog::reject()
{
    // Once finish has run, Escape and other rejects go to QDialog. Before that they only cancel,
    // and only while the dialog and Cancel are enabled.
    if (m_finishing) {
        QDialog::reject();
        return;
    }
    if (m_cancel->isEnabled() && isEnabled())
        cancelMeasurement();
}

void AveragedMeasurementDialog::finish(std::optional<float> result)
{
    AppState &s = *m_context.state;
    // The settings are saved and the reading times cleared on either way out.
    SaveAllSettings(s, *m_context.settings, m_context.busy);
    m_savedValue = result;
    s.clearReadingTimes();
    // Set before done(), so closeEvent and reject let the dialog go.
    m_finishing = true;
    done(result ? QDialog::Accepted : QDialog::Rejected);
}

void AveragedMeasurementDialog::closeEvent(QCloseEvent *event)
{
    // The frame's close (Alt+F4) is not one of the two ways out. During a
    // reading, when Cancel too is grey, the status line says why nothing happens.
    if (!m_finishing) {
        event->ignore();
        // controlsFor decides whether the refusal is explained on the status line.
        if (AvgMeasure::controlsFor(m_phase).explainClose)
            status(AvgMeasure::CloseRefusedText);
    } else {
        event->accept();
    }
}

AveragedMeasurementDialog::Outcome AveragedMeasurementDialog::runOver(QWidget *parent,
    const AppContext &context, const AvgMeasureInput &input, const Hook &hook, bool &busy)
{
    // exec's event loop may delete the parent or the dialog, so both are watched through QPointer.
    QPointer<QWidget> parentAlive(parent);
    QPointer<AveragedMeasurementDialog> dialog
        = new AveragedMeasurementDialog(context, input, parent);
    busy = true;
    if (hook)
        hook(*dialog);
    dialog->exec();
    Outcome outcome;
    // A dialog deleted during exec leaves the outcome at its defaults.
    if (dialog) {
        outcome.value = dialog->savedValue();
        outcome.spread = { dialog->sampleCount(), dialog->sampleStdDev() };
    }
    // delete does nothing when the QPointer has been cleared.
    delete dialog.data();
    if (!parentAlive)
        return outcome;
    // busy is set back and callerAlive is reported only while the parent still exists; otherwise
    // busy is left untouched.
    busy = false;
    outcome.callerAlive = true;
    return outcome;
}
