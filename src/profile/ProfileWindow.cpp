/*
 * Runs a profile data set for any of the three sensors, one class driven by a ProfileMembers
 * record. Readings live in a two-column DataSetModel shown by a DataGrid whose row 0 is the
 * heading; beside it m_chartData keeps one point per data row (index row − 1) for the chart, and
 * m_rowOfPlace maps a place's number text to its row. Each command blocks the controls with the
 * Asking phase, starts meter work through runMeterJob, which sets the job's own phase and carries
 * the command on in a callback, and ends by unblocking. Apply Corrections reads air, checks its
 * drift against the limit, then applyPass feeds the rows to ProfileMath::correctRows and moves the
 * baseline to the new air reading.
 */
#include "profile/ProfileWindow.h"

#include "app/AppState.h"
#include "app/KeyPreview.h"
#include "app/MainWindow.h"
#include "app/MeterFrame.h"
#include "app/NumberText.h"
#include "app/OptionPair.h"
#include "app/Settings.h"
#include "app/WindowPlacement.h"
#include "datafile/DataFileIO.h"
#include "meter/Meter.h"
#include "platform/BusyPointer.h"
#include "platform/Clock.h"
#include "platform/FileDialogs.h"
#include "platform/Prompter.h"
#include "printing/OpenedTable.h"
#include "profile/ProfileChart.h"
#include "profile/ProfileMembers.h"
#include "sample/DataGrid.h"
#include "sample/DriftCorrection.h"
#include "sample/MeterZero.h"
#include "sample/SampleTable.h"

#include <QBuffer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

using ProfileCommand::Phase;
using ProfileMath::RowMark;

namespace {

// Data rows the table shows at once.
constexpr int VisibleRows = 12;

// The Y of a point without a reading, and the X of a place whose text is not a number.
constexpr double NotANumber = std::numeric_limits<double>::quiet_NaN();

// Callers pass Cancel as default for questions that would overwrite or reset something.
Prompt warning(const QString &text, PromptAnswer defaultButton = PromptAnswer::Ok)
{
    return { QStringLiteral("Warning"), text, PromptButtons::OkCancel, defaultButton };
}

Prompt error(const QString &text)
{
    return { QStringLiteral("Error"), text, PromptButtons::Ok, PromptAnswer::Ok };
}

// Shown when MeasurementCount reaches MaxRows: at a new place that has no row left, and after the
// reading that fills the last row.
Prompt maximumReached()
{
    return { QStringLiteral("Warning"),
        QStringLiteral("Maximum number of measurements (1500) reached.\r\rApply corrections, save "
                       "your data and start a new file to continue."),
        PromptButtons::Ok, PromptAnswer::Ok };
}

} // namespace

ProfileWindow::ProfileWindow(MainWindow &window, const ProfileMembers &members)
    : DataSetDialog(window, members.windowName)
    , m_members(members)
{
    buildWindow();
    // F9 and F10 act through the two buttons, so each key follows its button's enabled state.
    new KeyPreview(this, { { Qt::Key_F9, m_measureButton }, { Qt::Key_F10, m_applyButton } });
    centreOnFirstShow(this);
    // showSettings sets the same title again once the data set opens.
    setWindowTitle(members.captionPrefix + state().BatchReference);
}

ProfileWindow::~ProfileWindow() = default;

void ProfileWindow::buildWindow()
{
    // Two columns: the place (0) and the reading (1).
    m_model = new DataSetModel(2, this);
    // A reading's mark colours its cell.
    m_model->setMarkedColumn(1);
    m_table = new DataGrid(*m_model, VisibleRows, this);
    m_table->setObjectName(QStringLiteral("DataTable"));
    m_table->setFixedWidth(m_table->fontMetrics().averageCharWidth() * 36);
    connect(m_table, &DataGrid::rowClicked, this, &ProfileWindow::tableClicked);

    m_chart = new ProfileChart(this);
    // At least as tall as the table, so the two line up in the data frame.
    m_chart->setMinimumSize(520, m_table->height());
    connect(m_chart->saveImageAction(), &QAction::triggered, this, &ProfileWindow::saveChartImage);

    auto *data = new QGroupBox(this);
    auto *dataLayout = new QHBoxLayout(data);
    dataLayout->addWidget(m_table, 0, Qt::AlignTop);
    dataLayout->addWidget(m_chart, 1);

    auto *control = new QGroupBox(QStringLiteral("Measurement Control"), this);
    m_placeLabel = new QLabel(m_members.place, control);
    m_placeBox = new QLineEdit(control);
    m_placeBox->setObjectName(QStringLiteral("Reference"));
    m_placeBox->setAlignment(Qt::AlignRight);
    m_placeBox->setFixedWidth(m_placeBox->fontMetrics().averageCharWidth() * 14);
    m_placeUnits = new QLabel(control);
    m_placeUnits->setObjectName(QStringLiteral("placeUnits"));
    m_intervalBox = new QLineEdit(control);
    m_intervalBox->setObjectName(QStringLiteral("IntBox"));
    m_intervalBox->setAlignment(Qt::AlignRight);
    m_intervalBox->setFixedWidth(m_intervalBox->fontMetrics().averageCharWidth() * 14);
    m_intervalUnits = new QLabel(control);
    m_intervalUnits->setObjectName(QStringLiteral("intervalUnits"));
    m_measureButton = new QPushButton(m_members.measureCaption, control);
    m_measureButton->setObjectName(QStringLiteral("Command2"));
    // Enter in the window triggers Measure; the other buttons are not auto-default, so focusing
    // them does not take the default away.
    m_measureButton->setDefault(true);
    m_measureButton->setMinimumSize(
        m_measureButton->sizeHint().width() + 40, 2 * m_measureButton->sizeHint().height());
    m_applyButton = new QPushButton(QStringLiteral("&Apply Corrections (F10)"), control);
    m_applyButton->setObjectName(QStringLiteral("Command4"));
    m_applyButton->setAutoDefault(false);
    m_applyButton->setEnabled(m_applyAvailable);
    m_zeroButton = new QPushButton(QStringLiteral("Reset &Zero"), control);
    m_zeroButton->setObjectName(QStringLiteral("Command1"));
    m_zeroButton->setAutoDefault(false);
    auto *controlGrid = new QGridLayout(control);
    controlGrid->addWidget(m_placeLabel, 0, 0);
    controlGrid->addWidget(m_placeBox, 0, 1);
    controlGrid->addWidget(m_placeUnits, 0, 2);
    controlGrid->addWidget(new QLabel(QStringLiteral("Interval"), control), 1, 0);
    controlGrid->addWidget(m_intervalBox, 1, 1);
    controlGrid->addWidget(m_intervalUnits, 1, 2);
    controlGrid->setColumnMinimumWidth(2, m_intervalUnits->fontMetrics().averageCharWidth() * 8);
    // Measure spans the place and interval rows.
    controlGrid->addWidget(m_measureButton, 0, 3, 2, 1);
    controlGrid->addWidget(m_applyButton, 0, 4);
    controlGrid->addWidget(m_zeroButton, 1, 4);
    controlGrid->setColumnStretch(5, 1);
    connect(m_measureButton, &QPushButton::clicked, this, &ProfileWindow::measure);
    connect(m_applyButton, &QPushButton::clicked, this, &ProfileWindow::applyCorrections);
    connect(m_zeroButton, &QPushButton::clicked, this, &ProfileWindow::resetZero);

    const MeterFrame meterFrame = makeMeterFrame(
        this, QStringLiteral("unitsLabel"), [this](float range) { rangeClicked(range); });
    QGroupBox *meter = meterFrame.frame;
    m_unitsLabel = meterFrame.unitsLabel;
    m_range01 = meterFrame.range01;
    m_range10 = meterFrame.range10;

    auto *settings = new QGroupBox(QStringLiteral("Settings and Adjustments"), this);
    m_adjustmentLine = new QLabel(settings);
    m_adjustmentLine->setObjectName(QStringLiteral("adjustmentLine"));
    // Shown only for a sensor with an adjustment line hook, i.e. the QM5L.
    m_adjustmentLine->setVisible(m_members.adjustmentLine != nullptr);
    m_driftLevelLine = new QLabel(settings);
    m_driftLevelLine->setObjectName(QStringLiteral("driftLevelLine"));
    auto *settingsLayout = new QVBoxLayout(settings);
    settingsLayout->addWidget(m_adjustmentLine);
    settingsLayout->addWidget(m_driftLevelLine);
    settingsLayout->addStretch(1);

    m_closeButton = new QPushButton(m_members.closeCaption, this);
    m_closeButton->setObjectName(QStringLiteral("Command3"));
    m_closeButton->setAutoDefault(false);
    connect(m_closeButton, &QPushButton::clicked, this, &ProfileWindow::closeCommand);

    auto *lower = new QHBoxLayout;
    lower->addWidget(control, 3);
    auto *side = new QVBoxLayout;
    side->addWidget(meter);
    side->addWidget(settings);
    lower->addLayout(side, 2);
    auto *closeRow = new QHBoxLayout;
    closeRow->addStretch(1);
    closeRow->addWidget(m_closeButton);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(data);
    layout->addLayout(lower);
    layout->addLayout(closeRow);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void ProfileWindow::blockCommands(bool blocked)
{
    // Blocking always goes to Asking and unblocking to Idle; meter phases are entered only through
    // runMeterJob.
    setPhase(blocked ? Phase::Asking : Phase::Idle);
}

void ProfileWindow::setPhase(Phase phase)
{
    const bool wasBlocked = commandsBlocked();
    m_phase = phase;
    const bool blocked = commandsBlocked();
    // The widgets change only when the blocked state changes; moving between Asking and a meter
    // phase leaves them alone.
    if (blocked == wasBlocked)
        return;
    const std::initializer_list<QWidget *> controls { m_measureButton, m_applyButton, m_zeroButton,
        m_closeButton, m_range01, m_range10, m_placeBox, m_intervalBox };
    if (blocked) {
        // Disabling the control that has the focus would hand the focus on to
        // the table or the chart, and repaint them twice: the window keeps no
        // focus widget until the command ends.
        m_focusBeforeBlock = focusWidget();
        // Focus is cleared only when it sits on one of the controls about to be disabled.
        if (m_focusBeforeBlock
            && std::find(controls.begin(), controls.end(), m_focusBeforeBlock.data())
                != controls.end())
            m_focusBeforeBlock->clearFocus();
    }
    for (QWidget *control : controls)
        control->setEnabled(!blocked);
    if (!blocked) {
        // Every control is enabled first; Measure and Apply then fall back to their own
        // availability.
        m_measureButton->setEnabled(m_measureAvailable);
        m_applyButton->setEnabled(m_applyAvailable);
    }
    m_chart->saveImageAction()->setEnabled(!blocked);
    // The focus returns only if that widget still exists and is enabled.
    if (!blocked && m_focusBeforeBlock && m_focusBeforeBlock->isEnabled())
        m_focusBeforeBlock->setFocus();
}

void ProfileWindow::setMeasureAvailable(bool available)
{
    // Remembered while blocked, so unblocking restores it.
    m_measureAvailable = available;
    m_measureButton->setEnabled(!commandsBlocked() && available);
}

void ProfileWindow::setApplyAvailable(bool available)
{
    m_applyAvailable = available;
    m_applyButton->setEnabled(!commandsBlocked() && available);
}

void ProfileWindow::updateApplyAvailable()
{
    // Uncorrectable rows count too, so Apply stays available while any remain.
    setApplyAvailable(!uncorrectedRows().isEmpty());
}

void ProfileWindow::runMeterJob(
    Phase phase, MeterJob *job, std::function<void(const MeterResult &result)> then)
{
    // Without a meter or a job, the continuation runs at once with a default-constructed result
    // and the phase left as it is.
    if (!job) {
        then(MeterResult {});
        return;
    }
    setPhase(phase);
    // A window deleted meanwhile is disconnected: nothing is called back.
    connect(job, &MeterJob::finished, this, [this, then](const MeterResult &result) {
        // The phase goes back to Asking before the continuation, which either asks, starts another
        // job or ends the command with blockCommands(false).
        setPhase(Phase::Asking);
        then(result);
    });
    job->start();
}

void ProfileWindow::readMeter(Phase phase, ReadingStep then)
{
    Meter *meter = mainWindow().context().meter;
    // The window's readings are a run: the port may stay open between them
    // until the data set ends.
    if (meter)
        meter->beginRun();
    runMeterJob(phase, meter ? meter->startMeasure() : nullptr, [then](const MeterResult &result) {
        // A failed result becomes an empty reading, which each continuation takes as a failure
        // already reported.
        then(result.ok ? result.reading : std::optional<double>());
    });
}

void ProfileWindow::zeroAndRestartBaseline(
    bool reset, Phase phase, std::function<void(bool zeroed)> then)
{
    const AppContext &context = mainWindow().context();
    AppState &s = state();
    // Saved before the job starts, so a zero alone can restore the flag afterwards.
    const bool wasZeroed = s.MeterZeroed;
    MeterJob *job
        = context.meter ? startZeroWithBaseline(*context.meter, *context.clock, s, reset) : nullptr;
    runMeterJob(phase, job, [this, reset, wasZeroed, then](const MeterResult &result) {
        if (!result.ok) {
            then(false);
            return;
        }
        // A zero alone (Reset Zero, a range change) is not the reset and zero
        // that Measure offers after a file was opened: the offer still comes.
        if (!reset)
            state().MeterZeroed = wasZeroed;
        // After a successful zero each row that is not Uncorrectable becomes Corrected with its
        // value unchanged: readings awaiting correction become final as they stand.
        markAllCorrected();
        then(true);
    });
}

void ProfileWindow::markAllCorrected()
{
    // Data rows run from 1 to MeasurementCount; row 0 is the heading.
    const int count = state().MeasurementCount;
    for (int row = 1; row <= count; ++row)
        if (m_model->mark(row) != RowMark::Uncorrectable)
            m_model->setMark(row, RowMark::Corrected);
}

QList<int> ProfileWindow::uncorrectedRows() const
{
    QList<int> rows;
    const int count = state().MeasurementCount;
    for (int row = 1; row <= count; ++row) {
        const RowMark mark = m_model->mark(row);
        // Uncorrectable rows are listed with the uncorrected ones.
        if (mark == RowMark::Uncorrected || mark == RowMark::Uncorrectable)
            rows.append(row);
    }
    return rows;
}

void ProfileWindow::markUncorrectable(const QList<int> &rows)
{
    const AppState &s = state();
    for (int row : rows)
        if (row >= 1 && row <= s.MeasurementCount && m_model->number(row, 1, s.LocaleSeparator))
            m_model->setMark(row, RowMark::Uncorrectable);
}

RowMark ProfileWindow::rowMark(int row) const
{
    return m_model->mark(row);
}

void ProfileWindow::openDataSet(const DataFileContent *content)
{
    AppState &s = state();
    // A data set starts saved, with no uncorrected readings and a baseline air of 0.
    s.DataSaved = true;
    m_chartData.clear();
    s.UncorrectedReadings = false;
    s.BaselineAir = 0;
    mainWindow().setDataSetWindow(this);
    // The chart holds a pointer to m_chartData; dataSetEnding detaches it before the list is
    // cleared.
    m_chart->setPoints(&m_chartData);
    // Everything but the data is shown before the meter is reset and zeroed,
    // which takes seconds.
    showSettings();
    if (content) {
        openFromFile(*content);
        // A file opening makes no zero, so no zero can have failed.
        dataSetOpened(true, false);
    } else {
        openNewDataSet();
    }
}

void ProfileWindow::dataSetOpened(bool fromFile, bool zeroFailed)
{
    AppState &s = state();
    mainWindow().EnableDataMenus();
    // A failed opening zero leaves the meter's report on the status line.
    if (!zeroFailed)
        mainWindow().setInstructions(QString());

    if (fromFile && m_members.loadedSettingsWarning) {
        if (const auto text = m_members.loadedSettingsWarning(s)) {
            // With no answer from the warning, the focus is left unset.
            if (!ask({ QStringLiteral("Warning"), *text, PromptButtons::Ok, PromptAnswer::Ok }))
                return;
        }
    }
    // After a file the place box is empty and needs a place; a new data set starts with place 0,
    // so Measure takes the focus.
    if (fromFile)
        m_placeBox->setFocus();
    else
        m_measureButton->setFocus();
}

void ProfileWindow::showSettings()
{
    const AppState &s = state();
    m_table->setText(0, 0, m_members.place);
    m_table->setText(0, 1, QStringLiteral("Value"));
    // The place and interval share the sensor's interval units.
    m_placeUnits->setText(s.*m_members.intervalUnits);
    m_intervalUnits->setText(s.*m_members.intervalUnits);
    m_unitsLabel->setText(s.*m_members.units);
    m_intervalBox->setText(screenGeneral(s, s.*m_members.interval));
    writeAdjustmentLines();
    setWindowTitle(m_members.captionPrefix + s.BatchReference);
    // E.g. place "Depth" and units "cm" give the place axis title "Depth (cm)".
    m_chart->setAxisTitles(
        m_members.place + QStringLiteral(" (") + s.*m_members.intervalUnits + QLatin1Char(')'),
        s.*m_members.units + QStringLiteral(" Sus"));
    m_chart->setDecimalSeparator(s.DecimalSeparatorScreen);
    selectRange(s.*m_members.range);
    // The option labels follow the screen's decimal separator.
    m_range01->setText(constantToScreen(s, QStringLiteral("0.1")));
    m_range10->setText(constantToScreen(s, QStringLiteral("1.0")));
}

void ProfileWindow::openNewDataSet()
{
    AppState &s = state();
    const AppContext &context = mainWindow().context();
    m_limits = ProfileMath::newDataSetLimits();
    m_chart->setLimits(m_limits);
    // Settings are saved before the count is reset and the meter zeroed.
    SaveAllSettings(s, *context.settings, context.busy);
    s.MeasurementCount = 0;
    // A new data set shows 8 rows; addRow grows the table once a reading passes row 6.
    m_table->setRows(8);
    m_placeBox->setText(QStringLiteral("0"));
    // Taken before the zero starts, so a failed zero's baseline dates from the opening.
    const double openedAt = context.clock->now();
    zeroAndRestartBaseline(true, Phase::OpeningZero, [this, openedAt](bool zeroed) {
        if (!zeroed) {
            // The meter has reported the failure. The data set opens all the
            // same, as one read from a file does: the meter counts as not
            // zeroed, so the first Measure offers the zero again, and the
            // baseline is air 0 from the moment the window opened.
            state().BaselineTime = openedAt;
        }
        // The callback ends the command that zeroAndRestartBaseline began in the OpeningZero
        // phase.
        blockCommands(false);
        dataSetOpened(false, !zeroed);
    });
}

void ProfileWindow::openFromFile(const DataFileContent &content)
{
    AppState &s = state();
    const OpenedTable opened = openedTable(content, s);
    const int count = int(opened.rows.size());
    // The count is kept as a 16-bit number in the state.
    s.MeasurementCount = qint16(count);
    m_table->setRows(SampleTable::rowsFor(count));
    for (int row = 1; row <= count; ++row) {
        const QString placeKey = opened.numberForm(row, 0);
        for (int column = 0; column < 2; ++column)
            m_table->setNumber(
                row, column, opened.numberForm(row, column), opened.shownText(row, column));
        // For a place that appears twice in the file the first row is kept, so measuring that
        // place again overwrites the first one.
        if (!m_rowOfPlace.contains(placeKey))
            m_rowOfPlace.insert(placeKey, row);
    }
    // One point per row: a row whose cells are not both numbers holds a point
    // that is not a number, which no chart draws.
    m_chartData = opened.chartPoints;
    m_limits = ProfileMath::loadedDataLimits(m_chartData);
    m_chart->setLimits(m_limits);
    m_placeBox->clear();
    // The first Measure offers the reset and zero.
    s.MeterZeroed = false;
    // A zero declined at the first Measure leaves the baseline at air 0; it holds
    // from the moment the data set was opened.
    s.BaselineTime = mainWindow().context().clock->now();
}

void ProfileWindow::writeAdjustmentLines()
{
    const AppState &s = state();
    if (m_members.adjustmentLine)
        m_adjustmentLine->setText(m_members.adjustmentLine(s));
    m_driftLevelLine->setText(
        QStringLiteral("Drift warning level set to ") + screenGeneral(s, s.*m_members.driftLimit));
}

void ProfileWindow::selectRange(float range)
{
    // Each option is chosen only when the range equals exactly 0.1f or 1.0f.
    selectOption(m_range01, m_range10, range == 0.1f, range == 1.0f);
}

void ProfileWindow::writeCell(int row, int column, const QString &numberText)
{
    // The model gets the number text; the grid shows it in the screen's form.
    m_table->setNumber(row, column, numberText, ToScreenText(state(), numberText));
}

int ProfileWindow::addRow(const QString &placeKey)
{
    AppState &s = state();
    // A new reading always takes the row after the last one.
    const int row = s.MeasurementCount + 1;
    s.MeasurementCount = qint16(row);
    if (row > 6)
        m_table->setRows(SampleTable::rowsFor(row));
    writeCell(row, 0, placeKey);
    m_rowOfPlace.insert(placeKey, row);
    // The point's X is the place parsed from its key, or NaN; its Y stays NaN until setValueCell
    // writes the reading.
    m_chartData.append(QPointF(
        NumberText::toNumber(placeKey, s.LocaleSeparator).value_or(NotANumber), NotANumber));
    // Scrolls so the new row stays in view: row 10 puts row 4 at the top.
    if (row > 7)
        m_table->setTopRow(row - 6);
    return row;
}

void ProfileWindow::setValueCell(int row, std::optional<double> value, RowMark mark)
{
    AppState &s = state();
    // The model keeps the reading as its number form alone: the value it reads
    // back is the shown value, which is what the correction pass starts from.
    writeCell(
        row, 1, value ? NumberText::format(*value, ReadingFormat, s.LocaleSeparator) : QString());
    m_model->setMark(row, mark);
    // Needs a point for the row, i.e. row − 1 within m_chartData.
    QPointF &point = m_chartData[row - 1];
    point.setY(value.value_or(NotANumber));
    // Limits only grow; a reading inside them just redraws the chart.
    if (ProfileMath::widenFor(m_limits, point))
        m_chart->setLimits(m_limits);
    else
        m_chart->changed();
}

void ProfileWindow::measure()
{
    // Also guards the F9 path, which reaches here whatever the phase.
    if (commandsBlocked() || !m_measureAvailable)
        return;
    const AppContext &context = mainWindow().context();
    AppState &s = state();
    blockCommands(true);

    // When the meter is not zeroed, Measure offers the zero first: OK zeroes and measures nothing,
    // Cancel carries on with the reading.
    if (!s.MeterZeroed) {
        const std::optional<PromptAnswer> zeroFirst = ask(warning(
            QStringLiteral("The meter should be reset to zero before taking further "
                           "measurements.\r\rPlease remove any core and select OK to zero the "
                           "meter\r\ror Cancel to continue without resetting zero.")));
        if (!zeroFirst)
            return;
        if (*zeroFirst == PromptAnswer::Ok) {
            // Readings awaiting correction would become final uncorrected: the
            // same warning and choice as Reset Zero.
            const std::optional<bool> go = confirmZeroOver(!uncorrectedRows().isEmpty());
            // A declined warning has already unblocked the commands in confirmZeroOver.
            if (!go || !*go)
                return;
            zeroAndRestartBaseline(true, Phase::OfferedZero, [this](bool zeroed) {
                // Nothing is measured. After a failed zero the meter still
                // counts as not zeroed, so the next Measure offers the zero
                // again.
                if (zeroed) {
                    state().UncorrectedReadings = false;
                    updateApplyAvailable();
                    mainWindow().dataSetChanged();
                }
                blockCommands(false);
                m_measureButton->setFocus();
            });
            return;
        }
        // A declined zero counts as done: the offer does not come again until the meter is marked
        // not zeroed.
        s.MeterZeroed = true;
    }

    // The place: exactly "0", or a number above 0. A box that holds no number
    // (empty after opening a file or a click below the last reading) is refused
    // the same way.
    const QString placeText = m_placeBox->text();
    std::optional<double> place;
    // Only the exact text "0" is accepted as zero; "0.0" or "00" go through the number check and
    // are refused as not above 0.
    if (placeText == QLatin1String("0")) {
        place = 0.0;
    } else {
        place = screenToNumber(s, placeText);
        if (place && !(*place > 0))
            place.reset();
    }
    if (!place) {
        if (!ask(error(m_members.placeRefused)))
            return;
        blockCommands(false);
        m_placeBox->setFocus();
        return;
    }
    const std::optional<double> interval = screenToNumber(s, m_intervalBox->text());
    // The interval is checked as a float, as the setup dialog does: NaN, 0, negatives, values that
    // round to 0 and values too large for a float are refused.
    if (!interval || !(float(*interval) > 0) || !std::isfinite(float(*interval))) {
        if (!ask(error(QStringLiteral("Measurement interval must be greater than zero"))))
            return;
        blockCommands(false);
        m_intervalBox->setFocus();
        return;
    }
    // Stored before the reading; nextPlace uses it after the reading.
    s.*m_members.interval = float(*interval);

    // The busy pointer lasts through the reading and is released on every way out.
    m_measureBusy = std::make_unique<BusyGuard>(*context.busy);
    const QString placeKey = FromScreenText(s, placeText);
    // Row 0 means a new place, which gets its row only when the reading arrives.
    int row = m_rowOfPlace.value(placeKey, 0);
    if (row > 0) {
        // Brings the existing row to the top before the overwrite question, whose default is
        // Cancel.
        m_table->setTopRow(row);
        const std::optional<PromptAnswer> overwrite
            = ask(warning(QStringLiteral("Overwrite existing measurement for ") + placeText
                    + QLatin1Char(' ') + s.*m_members.intervalUnits + QLatin1Char('?'),
                PromptAnswer::Cancel));
        if (!overwrite)
            return;
        if (*overwrite != PromptAnswer::Ok) {
            // A declined overwrite puts the focus back in the place box.
            finishMeasure(true);
            m_measureBusy.reset();
            return;
        }
    } else if (s.MeasurementCount >= MaxRows) {
        // A full data set read from a file: places already in it can be
        // measured again, but there is no row for a new one.
        if (!ask(maximumReached()))
            return;
        mainWindow().setInstructions(QStringLiteral("Maximum number of samples reached"));
        finishMeasure(true);
        m_measureBusy.reset();
        return;
    }

    // The place is captured by value; the box may change before the reading arrives.
    readMeter(Phase::Reading, [this, row, placeKey, place = *place](std::optional<double> reading) {
        measured(row, placeKey, place, reading);
    });
}

void ProfileWindow::measured(
    int row, const QString &placeKey, double place, std::optional<double> reading)
{
    const AppContext &context = mainWindow().context();
    AppState &s = state();
    if (!reading) {
        // The meter has reported the failure. Nothing is entered: a new place
        // gets no row, a place measured before keeps its reading, and the place
        // box still holds the place, so Measure tries it again.
        finishMeasure(false);
        m_measureButton->setFocus();
        m_measureBusy.reset();
        return;
    }
    // The reading's time is taken when its result arrives.
    const double readAt = context.clock->now();
    if (row == 0)
        row = addRow(placeKey);
    // The correction pass interpolates the air at this time.
    m_model->setReadingTime(row, readAt);
    s.DataSaved = false;
    s.UncorrectedReadings = true;
    // Stored rounded to one decimal, as the cell shows it.
    setValueCell(row, ProfileMath::asShown(*reading), RowMark::Uncorrected);
    // The next place: place 10 with interval 2.54 gives "12.54", shown with the screen separator.
    m_placeBox->setText(
        ToScreenText(s, ProfileMath::nextPlace(place, s.*m_members.interval, s.LocaleSeparator)));
    setApplyAvailable(true);
    // The recovery copy first: a row the log names is one a restore brings back.
    mainWindow().dataSetChanged();
    logRow(row, m_model->columnCount());
    finishMeasure(false);
    // The reading is done: no busy pointer over the message that may follow.
    m_measureBusy.reset();

    // Reached after the reading that fills the last row; Measure is then switched off.
    if (s.MeasurementCount >= MaxRows) {
        if (!ask(maximumReached()))
            return;
        setMeasureAvailable(false);
        mainWindow().setInstructions(QStringLiteral("Maximum number of samples reached"));
        return;
    }
    m_measureButton->setFocus();
}

void ProfileWindow::finishMeasure(bool focusPlace)
{
    blockCommands(false);
    if (focusPlace)
        m_placeBox->setFocus();
}

void ProfileWindow::applyCorrections()
{
    if (commandsBlocked() || !m_applyAvailable)
        return;
    // The commands stay blocked while the instruction is up, so neither a key
    // nor a click starts a second pass inside this one.
    blockCommands(true);
    // The correction instruction defaults to OK.
    const std::optional<PromptAnswer> ready = ask(warning(m_members.correctionInstruction));
    if (!ready)
        return;
    if (*ready != PromptAnswer::Ok) {
        mainWindow().setInstructions(QStringLiteral("Apply corrections cancelled"));
        blockCommands(false);
        return;
    }
    readMeter(Phase::CorrectionAir, [this](std::optional<double> air) { correctionAirRead(air); });
}

std::optional<double> ProfileWindow::rowDivisor() const
{
    // Null hook or a hook that yields none: the pass divides nothing.
    return m_members.rowCorrectionDivisor ? m_members.rowCorrectionDivisor(state()) : std::nullopt;
}

bool ProfileWindow::driftBeyondLimit(double air)
{
    AppState &s = state();
    // The drift is stored as a float: baseline 2.0 and air 5.5 give 3.5. The limit check also gets
    // the larger of the two air magnitudes.
    s.AirDrift = float(air - double(s.BaselineAir));
    return DriftCorrection::limitExceeded(double(s.AirDrift), double(s.*m_members.driftLimit),
        std::max(std::fabs(air), std::fabs(double(s.BaselineAir))));
}

Prompt ProfileWindow::driftMessage(const QString &lastLine) const
{
    const AppState &s = state();
    // The drift is shown in the screen's number form.
    return warning(QStringLiteral("Drift Limit exceeded (") + screenGeneral(s, s.AirDrift)
        + QStringLiteral(")\n\n") + lastLine);
}

void ProfileWindow::correctionAirRead(std::optional<double> air)
{
    // An air reading that failed has been reported by the meter; the pass stops
    // there and every row stays as it was, ready for another try.
    if (!air) {
        blockCommands(false);
        return;
    }
    // Taken as the result arrives; it becomes the new baseline time if the pass runs.
    const double airTime = mainWindow().context().clock->now();
    if (driftBeyondLimit(*air)) {
        const QString &lastLine
            = rowDivisor() ? m_members.driftLastLineWithRowCorrection : m_members.driftLastLine;
        const std::optional<PromptAnswer> first = ask(driftMessage(lastLine));
        if (!first)
            return;
        // Cancel rejects this air reading and takes another at once; OK keeps it despite the
        // drift.
        if (*first != PromptAnswer::Ok) {
            // Another air reading at once, without a further instruction.
            readMeter(
                Phase::AnotherAir, [this](std::optional<double> again) { anotherAirRead(again); });
            return;
        }
    }
    // A drift within the limit goes straight to the pass.
    applyPass(*air, airTime);
}

void ProfileWindow::anotherAirRead(std::optional<double> air)
{
    if (!air) {
        blockCommands(false);
        return;
    }
    const double airTime = mainWindow().context().clock->now();
    // The second reading's drift is measured from the same baseline as the first.
    if (driftBeyondLimit(*air)) {
        const std::optional<PromptAnswer> second = ask(driftMessage(
            QStringLiteral("Select OK to continue, or Cancel to reject air reading and "
                           "stop applying corrections.")));
        if (!second)
            return;
        if (*second != PromptAnswer::Ok) {
            // Rows, baseline and Apply Corrections all stay as they were.
            mainWindow().setInstructions(m_members.rejectedStatus);
            blockCommands(false);
            return;
        }
    }
    applyPass(*air, airTime);
}

void ProfileWindow::applyPass(double air, double airTime)
{
    AppState &s = state();
    const std::optional<double> divisor = rowDivisor();
    s.NewAir = float(air);
    s.NewAirTime = airTime;
    // The drift line runs from the baseline to this air reading. Worked: baseline 2.0 at time 100,
    // air 5.0 at time 400 gives drift 3.0 over 300 s; a reading of 12.3 taken at 200 sees air 3.0
    // and becomes 9.3, then is divided by the divisor when there is one.
    s.DriftInterval = s.NewAirTime - s.BaselineTime;
    const ProfileMath::DriftLine line { double(s.BaselineAir), s.BaselineTime, double(s.AirDrift),
        s.DriftInterval };
    std::vector<ProfileMath::PassRow> rows;
    const int count = s.MeasurementCount;
    rows.reserve(size_t(count));
    for (int row = 1; row <= count; ++row)
        rows.push_back({ m_model->number(row, 1, s.LocaleSeparator), m_model->mark(row),
            m_model->readingTime(row) });
    const std::vector<int> changed = ProfileMath::correctRows(rows, line, divisor);
    // correctRows returns 0-based indexes; data rows start at 1.
    for (int i : changed)
        setValueCell(i + 1, rows[size_t(i)].value, RowMark::Corrected);

    // The new air reading becomes the baseline of the next pass.
    s.BaselineAir = s.NewAir;
    s.BaselineTime = s.NewAirTime;
    s.UncorrectedReadings = false;
    // Apply Corrections is switched off after the pass; correctRows leaves Uncorrectable rows as
    // they were.
    setApplyAvailable(false);
    s.DataSaved = false;
    mainWindow().dataSetChanged();
    // Each reading the pass changed, as it now stands in the recovery copy.
    for (int i : changed)
        logRow(i + 1, m_model->columnCount(), QStringLiteral("corrected"));
    mainWindow().setInstructions(
        divisor ? m_members.endStatusWithRowCorrection : m_members.endStatus);
    blockCommands(false);
    if (m_measureAvailable)
        m_measureButton->setFocus();
}

std::optional<bool> ProfileWindow::confirmZeroOver(bool uncorrected)
{
    // With nothing to lose, true is returned without a question.
    if (!uncorrected)
        return true;
    const std::optional<PromptAnswer> go
        = ask(warning(m_members.zeroWarning, PromptAnswer::Cancel));
    if (!go)
        return std::nullopt;
    // A declined warning unblocks the commands here; callers just return.
    if (*go != PromptAnswer::Ok) {
        blockCommands(false);
        return false;
    }
    return true;
}

void ProfileWindow::resetZero()
{
    if (commandsBlocked())
        return;
    AppState &s = state();
    blockCommands(true);
    // Decided by the UncorrectedReadings flag, whereas Measure asks uncorrectedRows.
    const std::optional<bool> go = confirmZeroOver(s.UncorrectedReadings);
    if (!go || !*go)
        return;
    const std::optional<PromptAnswer> ready = ask(warning(m_members.zeroInstruction));
    if (!ready)
        return;
    if (*ready != PromptAnswer::Ok) {
        blockCommands(false);
        return;
    }
    // A zero alone: MeterZeroed is restored to what it was before.
    zeroAndRestartBaseline(false, Phase::ResetZero, [this](bool zeroed) {
        // After a failed zero (reported by the meter) the rows, the baseline
        // and Apply Corrections stay as they were.
        if (zeroed) {
            mainWindow().setInstructions(QStringLiteral("QM5 meter has been set to zero"));
            state().UncorrectedReadings = false;
            setApplyAvailable(false);
            mainWindow().dataSetChanged();
        }
        blockCommands(false);
        if (m_measureAvailable)
            m_measureButton->setFocus();
    });
}

QString ProfileWindow::rangeText(bool one) const
{
    const QString separator = state().DecimalSeparatorScreen;
    // With "," as the screen separator: "x1,0" or "x0,1".
    return one ? QStringLiteral("x1") + separator + QLatin1Char('0')
               : QStringLiteral("x0") + separator + QLatin1Char('1');
}

void ProfileWindow::rangeClicked(float range)
{
    AppState &s = state();
    const float previous = s.*m_members.range;
    // A click on the range already in use does nothing.
    if (range == previous)
        return;
    if (commandsBlocked()) {
        // While a command runs the click is undone.
        selectRange(previous);
        return;
    }
    const bool toOne = range == 1.0f;
    const bool wasOne = previous == 1.0f;
    blockCommands(true);
    // The warning comes only while readings await correction.
    if (s.UncorrectedReadings) {
        const std::optional<PromptAnswer> go = ask(warning(
            QStringLiteral("This operation will reset zero.\r\n") + m_members.rangeWarningLine,
            PromptAnswer::Cancel));
        if (!go)
            return;
        if (*go != PromptAnswer::Ok) {
            selectRange(previous);
            QString kept = rangeText(wasOne);
            if (!m_members.rangeKeptWithScreenSeparator)
                kept = wasOne ? QStringLiteral("x1.0") : QStringLiteral("x0.1");
            mainWindow().setInstructions(QStringLiteral("Range still ") + kept);
            blockCommands(false);
            return;
        }
    }
    const std::optional<PromptAnswer> ready
        = ask(warning((toOne ? m_members.rangeInstruction10 : m_members.rangeInstruction01)
            + s.DecimalSeparatorScreen + (toOne ? QLatin1Char('0') : QLatin1Char('1'))
            + QStringLiteral("\r\nThen press OK.  Zero will be reset.")));
    if (!ready)
        return;
    if (*ready == PromptAnswer::Ok) {
        // The range is stored before the zero, so it holds whether the zero succeeds or not.
        s.*m_members.range = range;
        zeroAndRestartBaseline(false, Phase::RangeZero, [this, toOne](bool zeroed) {
            mainWindow().dataSetChanged();
            // The user has set the switch, so the range holds even when the
            // zero failed; but nothing announces a zero the meter has not
            // made, and the meter's report stays on the status line.
            if (zeroed) {
                state().UncorrectedReadings = false;
                updateApplyAvailable();
                mainWindow().setInstructions(
                    QStringLiteral("Range now set to ") + rangeText(toOne));
            }
            blockCommands(false);
            m_placeBox->setFocus();
        });
        return;
    }
    // Cancel at the instruction keeps the previous range.
    selectRange(previous);
    mainWindow().setInstructions(QStringLiteral("Range still ") + rangeText(wasOne));
    blockCommands(false);
    m_placeBox->setFocus();
}

void ProfileWindow::tableClicked(int row)
{
    if (commandsBlocked())
        return;
    const int count = state().MeasurementCount;
    // A click below the last reading selects the last row and empties the place box, so Measure
    // refuses until a place is typed.
    if (row > count) {
        m_table->setCurrentGridRow(count);
        m_placeBox->clear();
        m_placeBox->setFocus();
        return;
    }
    m_table->setCurrentGridRow(row);
    // The place as the screen shows numbers now: the screen separator may have
    // changed since the row was written, and the place must find its row again.
    m_placeBox->setText(
        row == 0 ? m_table->text(0, 0) : ToScreenText(state(), m_table->numberForm(row, 0)));
}

void ProfileWindow::saveChartImage()
{
    if (commandsBlocked())
        return;
    MainWindow &main = mainWindow();
    const AppContext &context = main.context();
    // The file dialog runs an event loop: the window is looked at again after it.
    QPointer<ProfileWindow> self(this);
    const std::optional<QString> path
        = context.files->exportFileName(QStringLiteral("Save Chart as Image"),
            QStringLiteral("PNG Images (*.png)|*.png"), QStringLiteral("png"));
    // Stops when the dialog was cancelled or the window went while it was open.
    if (!path || !self)
        return;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // PNG whatever extension the chosen name has.
    m_chart->image().save(&buffer, "PNG");
    // A failure is reported with its reason and the path, and the status line says so.
    if (const std::optional<QString> failure = writeFileSafely(*path, bytes)) {
        context.prompter->ask(error(fileAccessErrorText(*failure, *path)));
        main.setInstructions(QStringLiteral("Chart image not saved"));
        return;
    }
    main.setInstructions(QStringLiteral("Chart saved as ") + *path);
    // The folder is remembered only after a successful write.
    context.files->rememberFolder(*path);
}

void ProfileWindow::closeCommand()
{
    if (commandRunning()) {
        mainWindow().refuseCloseDuringMeterCommand();
        return;
    }
    // Closes every window of the data set, this one included.
    mainWindow().CloseAllWindows(this);
}

void ProfileWindow::reject()
{
    // Escape does nothing while commands are blocked.
    if (!commandsBlocked())
        closeCommand();
}

bool ProfileWindow::keepOpenForCommand()
{
    if (!commandRunning())
        return false;
    // A meter command is in progress: the window stays, and the close loop
    // stops here, saying why.
    mainWindow().refuseCloseDuringMeterCommand();
    return true;
}

void ProfileWindow::dataSetEnding()
{
    // The chart is detached before the list is cleared, so it never holds a pointer to cleared
    // points.
    m_chart->setPoints(nullptr);
    m_chartData.clear();
    // The reading times kept in the state are cleared with the data set.
    state().clearReadingTimes();
}

void ProfileWindow::focusDataWindow()
{
    activateWindow();
    // The place box takes the focus whenever the data set's window is brought forward.
    m_placeBox->setFocus();
}
