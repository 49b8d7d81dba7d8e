/*
 * Builds and runs a batch sensor's measurement window: the data table on the left, and on the
 * right the meter frame, the settings frame, the measurement control frame and Close. Opening
 * either fills the table from a file or starts an empty set, resetting and zeroing the meter if it
 * is not zeroed. Start Measurement checks the reference, finds or adds the sample's row, runs the
 * averaged-measurement dialog and passes its value to the sensor's recordReading. Each meter zero
 * goes through zeroMeter, which holds a zero phase until its job ends. MeasurementCount,
 * MeterZeroed and DataSaved in the shared state carry over between these steps.
 */
#include "sample/BatchMeasureWindow.h"

#include "app/AppState.h"
#include "app/KeyPreview.h"
#include "app/MainWindow.h"
#include "app/MeterFrame.h"
#include "app/NumberText.h"
#include "app/OptionPair.h"
#include "app/SensorInfo.h"
#include "app/Settings.h"
#include "app/TabChain.h"
#include "app/WindowPlacement.h"
#include "datafile/DataFileFormat.h"
#include "datafile/ReferenceCheck.h"
#include "meter/Meter.h"
#include "printing/OpenedTable.h"
#include "sample/AveragedMeasurementDialog.h"
#include "sample/DataGrid.h"
#include "sample/MeterZero.h"
#include "sample/ReferenceBox.h"
#include "sample/SampleTable.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

using BatchCommand::Phase;

BatchMeasureWindow::BatchMeasureWindow(MainWindow &window, const BatchSensor &sensor)
    : DataSetDialog(window, sensor.windowName)
    , m_sensor(sensor)
{
    // The widgets must exist first: the F9 shortcut below and the tab chain refer to
    // m_startButton.
    buildWindow();
    // F9 is routed to Start Measurement, whose own guard ignores it while a command runs or the
    // button is off.
    new KeyPreview(this, { { Qt::Key_F9, m_startButton } });
    centreOnFirstShow(this);
    setWindowTitle(sensor.captionPrefix + state().BatchReference);
}

void BatchMeasureWindow::buildWindow()
{
    // The sensor table decides how many columns the data set has, so each sensor gets its own
    // column layout.
    m_model = new DataSetModel(sensorInfo(m_sensor.code).columnCount(), this);
    m_table = new DataGrid(*m_model, 7, this);
    m_table->setObjectName(QStringLiteral("DataTable"));
    // Columns of equal width, each showing a whole reference.
    m_table->fitColumnsTo(ReferenceBox::widest());
    connect(m_table, &DataGrid::rowClicked, this, &BatchMeasureWindow::tableClicked);

    // The meter frame's range options call back into rangeClicked with 0.1 or 1.0.
    const MeterFrame meterFrame = makeMeterFrame(
        this, QStringLiteral("Label9"), [this](float range) { rangeClicked(range); });
    QGroupBox *meter = meterFrame.frame;
    m_unitsLabel = meterFrame.unitsLabel;
    m_range01 = meterFrame.range01;
    m_range10 = meterFrame.range10;
    m_meterGrid = meterFrame.grid;

    auto *settings = new QGroupBox(QStringLiteral("Settings and Adjustments"), this);
    m_settingsLines = new QVBoxLayout(settings);

    auto *control = new QGroupBox(QStringLiteral("Measurement Control"), this);
    m_reference = ReferenceBox::make(control);
    connect(m_reference, &QLineEdit::textChanged, this, &BatchMeasureWindow::referenceChanged);
    m_startButton = new QPushButton(QStringLiteral("Start &Measurement (F9)"), control);
    m_startButton->setObjectName(QStringLiteral("Command2"));
    // As the dialog's default button, Start Measurement is what Enter presses while typing a
    // reference.
    m_startButton->setDefault(true);
    connect(m_startButton, &QPushButton::clicked, this, &BatchMeasureWindow::startMeasurement);
    m_entryGrid = new QGridLayout;
    m_entryGrid->addWidget(new QLabel(QStringLiteral("Sample reference"), control), 0, 0);
    m_entryGrid->addWidget(m_reference, 0, 1);
    m_entryGrid->setColumnStretch(1, 1);
    auto *controlLayout = new QVBoxLayout(control);
    controlLayout->addLayout(m_entryGrid);
    controlLayout->addWidget(m_startButton, 0, Qt::AlignRight);

    m_closeButton = new QPushButton(QStringLiteral("&Close"), this);
    m_closeButton->setObjectName(QStringLiteral("Command3"));
    // Keeps Close from becoming the default when it has focus, so Enter never closes the window by
    // accident.
    m_closeButton->setAutoDefault(false);
    connect(m_closeButton, &QPushButton::clicked, this, &BatchMeasureWindow::closeCommand);

    auto *side = new QVBoxLayout;
    side->addWidget(meter);
    side->addWidget(settings);
    side->addWidget(control);
    auto *closeRow = new QHBoxLayout;
    closeRow->addStretch(1);
    closeRow->addWidget(m_closeButton);

    auto *right = new QVBoxLayout;
    right->addLayout(side);
    right->addStretch(1);
    right->addLayout(closeRow);

    m_left = new QVBoxLayout;
    m_left->addWidget(m_table);
    m_left->addStretch(1);

    auto *layout = new QHBoxLayout(this);
    layout->addLayout(m_left);
    layout->addSpacing(6);
    layout->addLayout(right);
    // The window's size follows the layout, so the rows and lines a sensor's window adds later
    // grow it instead of squeezing the table.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The first chain has no sensor controls; a sensor's window calls this again once its own
    // widgets exist.
    orderTabChain({}, {});
}

void BatchMeasureWindow::orderTabChain(
    const QList<QWidget *> &meterOptions, const QList<QWidget *> &entryBoxes)
{
    QList<QWidget *> chain { m_table, m_range01, m_range10 };
    chain << meterOptions << m_reference << entryBoxes << m_startButton << m_closeButton;
    setTabChain(chain);
}

QLineEdit *BatchMeasureWindow::addEntryRow(
    const QString &label, const QString &boxName, const QString &unit, QLabel **labels)
{
    // New rows live in the "Measurement Control" frame, the reference box's parent.
    QWidget *frame = m_reference->parentWidget();
    auto *caption = new QLabel(label, frame);
    auto *box = new QLineEdit(frame);
    box->setObjectName(boxName);
    auto *unitLabel = new QLabel(unit, frame);
    // The reference box sits in row 0, so the first row added here goes in row 1, the next in row
    // 2, and so on.
    const int row = m_entryGrid->rowCount();
    m_entryGrid->addWidget(caption, row, 0);
    // A number box: as wide as a long number, not as a reference.
    box->setMaximumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("0000000.00")) + 16);
    auto *boxRow = new QHBoxLayout;
    boxRow->addWidget(box);
    boxRow->addWidget(unitLabel);
    boxRow->addStretch(1);
    m_entryGrid->addLayout(boxRow, row, 1);
    // `labels` points to two slots: [0] gets the caption and [1] the unit label.
    if (labels) {
        labels[0] = caption;
        labels[1] = unitLabel;
    }
    return box;
}

void BatchMeasureWindow::addBelowTable(QWidget *widget)
{
    // Before the stretch that keeps the table at the top.
    m_left->insertWidget(m_left->count() - 1, widget);
}

QLabel *BatchMeasureWindow::addSettingsLine(const QString &name)
{
    auto *line = new QLabel(m_settingsLines->parentWidget());
    line->setObjectName(name);
    m_settingsLines->addWidget(line);
    return line;
}

void BatchMeasureWindow::setPhase(Phase phase)
{
    m_phase = phase;
    // Leaving Idle disables the whole window; returning to Idle enables it again.
    setEnabled(BatchCommand::controlsFor(phase).windowEnabled);
}

void BatchMeasureWindow::zeroMeter(Phase phase, bool reset, std::function<void(bool zeroed)> then)
{
    const AppContext &context = mainWindow().context();
    // The phase is set and the connection made before start(), so even a job that finishes at once
    // finds a zero phase and a listener.
    MeterJob *job = startZeroWithBaseline(*context.meter, *context.clock, *context.state, reset);
    setPhase(phase);
    // The window is the connection's context: one deleted meanwhile is not
    // called back, and the job carries on with the meter alone.
    connect(job, &MeterJob::finished, this, [this, then](const MeterResult &result) {
        // Idle comes back before `then`, so the callback runs with the window enabled and may
        // start another command.
        setPhase(Phase::Idle);
        // OfferedZero passes no callback.
        if (then)
            then(result.ok);
    });
    job->start();
}

void BatchMeasureWindow::openDataSet(const DataFileContent *content)
{
    AppState &s = state();
    // A data set window is not a container measurement, and nothing is unsaved when it opens.
    s.ContainerMode = false;
    s.DataSaved = true;
    mainWindow().setDataSetWindow(this);
    // Everything but the data is shown before the meter is reset and zeroed,
    // which takes seconds.
    showSettings();
    if (content) {
        const OpenedTable opened = openedTable(*content, s);
        // Rows 1 to count hold the samples; row 0 holds the headings.
        const int count = int(opened.rows.size());
        s.MeasurementCount = qint16(count);
        m_table->setRows(SampleTable::rowsFor(count));
        for (int row = 1; row <= count; ++row) {
            for (int column = 0; column < m_model->columnCount(); ++column) {
                // Number columns get both the stored form and the displayed text; any other column
                // shows its stored form as plain text.
                if (opened.isNumberColumn(column))
                    m_table->setNumber(
                        row, column, opened.numberForm(row, column), opened.shownText(row, column));
                else
                    m_table->setText(row, column, opened.numberForm(row, column));
            }
        }
        // The meter's zero does not belong to the file, so the first Start Measurement after
        // opening one offers a zero.
        s.MeterZeroed = false;
    } else {
        // A new data set begins with the current settings saved.
        SaveAllSettings(s, *mainWindow().context().settings, mainWindow().context().busy);
        s.MeasurementCount = 0;
        m_table->setRows(8);
        if (!s.MeterZeroed) {
            // The opening ends in the job's callback, so this returns without reaching
            // finishOpening below; a failed zero is passed on as true.
            zeroMeter(Phase::OpeningZero, true, [this](bool zeroed) { finishOpening(!zeroed); });
            return;
        }
    }
    finishOpening(false);
}

void BatchMeasureWindow::finishOpening(bool zeroFailed)
{
    const AppState &s = state();
    mainWindow().EnableDataMenus();
    // A failed reset or zero leaves the meter's report in the status line; the
    // first Start Measurement offers the zero again.
    if (!zeroFailed)
        mainWindow().setInstructions(QString());
    // A full data set read from a file takes no new sample; those in it can be
    // measured again (a QM5D batch may still need its other frequency), so
    // Start Measurement stays and refuses only a new reference.
    if (s.MeasurementCount >= MaxRows)
        mainWindow().setInstructions(QStringLiteral("Maximum number of samples reached"));
    // Typing a reference is the next step either way, so it gets the focus.
    m_reference->setFocus();
    dataSetOpened();
}

void BatchMeasureWindow::showSettings()
{
    const AppState &s = state();
    const SensorInfo &info = sensorInfo(m_sensor.code);
    m_unitsLabel->setText(info.units(s));
    const float range = info.range(s);
    // Each option is passed whether the stored range equals its value, 0.1 or 1.0.
    selectOption(m_range01, m_range10, range == 0.1f, range == 1.0f);
    // Option texts go through constantToScreen, like the range question in rangeClicked.
    m_range01->setText(constantToScreen(s, QStringLiteral("0.1")));
    m_range10->setText(constantToScreen(s, QStringLiteral("1.0")));
    showSensorSettings();
}

QString BatchMeasureWindow::driftLevelText() const
{
    const AppState &s = state();
    return QStringLiteral("Drift warning level set to ")
        + screenGeneral(s, s.*sensorInfo(m_sensor.code).settings.driftLimit);
}

QString BatchMeasureWindow::containerText() const
{
    const AppState &s = state();
    const SensorInfo &info = sensorInfo(m_sensor.code);
    const SensorSettings &set = info.settings;
    // Any value other than 1 counts as no correction.
    if (s.*set.containerCorrection != 1)
        return QStringLiteral("No container susceptibility correction");
    // The container's susceptibility is read from the CGS field when the units are CGS, otherwise
    // from the SI field.
    const bool cgs = info.units(s) == QLatin1String("CGS");
    return QStringLiteral("Automatic container correction (Container K is ")
        + screenGeneral(s, s.*(cgs ? set.containerCGS : set.containerSI)) + QLatin1Char(')');
}

void BatchMeasureWindow::showColumnHeadings()
{
    // Weight 1 marks a mass-specific data set.
    const bool mass = state().Weight == 1;
    const SensorInfo &info = sensorInfo(m_sensor.code);
    for (int c = 0; c < info.columnCount(); ++c) {
        const SensorColumn &column = info.columns[size_t(c)];
        // A mass-specific-only column gets an empty heading in a volume-specific set but still
        // exists.
        m_table->setText(0, c, column.massSpecificOnly && !mass ? QString() : column.heading);
    }
}

QString BatchMeasureWindow::zeroOfferText() const
{
    return QStringLiteral("The meter should be reset to zero before taking further "
                          "measurements.\r\n\r\nPlease remove any sample and select OK to zero "
                          "the meter\r\n\r\nor Cancel to continue without resetting zero.");
}

QString BatchMeasureWindow::maximumText() const
{
    return QStringLiteral("Maximum number of samples (1500) reached.\r\n"
                          "Save your data and start a new file to continue.");
}

QString BatchMeasureWindow::rangeText(const QString &constant) const
{
    return constantToScreen(state(), constant);
}

AvgMeasureInput BatchMeasureWindow::averageInput(const QString &reference) const
{
    // Only the reference is passed; sensors with entry boxes override this to pass their values.
    return { reference, {}, {} };
}

void BatchMeasureWindow::clearEntry()
{
    m_reference->clear();
}

void BatchMeasureWindow::refuse(const Refusal &refusal)
{
    // An empty answer ends the step here, leaving the window as it is.
    if (!ask({ QStringLiteral("Error"), refusal.text, PromptButtons::Ok, PromptAnswer::Ok }))
        return;
    // Undoes the disabling done at the start of startMeasurement.
    setEnabled(true);
    refusal.focus->setFocus();
}

void BatchMeasureWindow::startMeasurement()
{
    // Covers F9 as well as the button.
    if (commandRunning() || !m_startButton->isEnabled())
        return;
    const AppContext &context = mainWindow().context();
    AppState &s = state();
    // The window stays disabled through the checks and the dialog; each path that goes on to a
    // next step re-enables it.
    setEnabled(false);

    if (!s.MeterZeroed) {
        // If Cancel is chosen, the measurement goes ahead on the meter as it is.
        const std::optional<PromptAnswer> answer = ask({ QStringLiteral("Warning"), zeroOfferText(),
            PromptButtons::OkCancel, PromptAnswer::Ok });
        if (!answer)
            return;
        if (*answer == PromptAnswer::Ok) {
            // The zero's end enables the window again; the sample waits for
            // the next Start Measurement.
            zeroMeter(Phase::OfferedZero, true, nullptr);
            return;
        }
    }

    const QString reference = m_reference->text();
    // The reference is checked first, then its form, then the sensor's own boxes.
    if (reference.isEmpty()) {
        refuse(
            { QStringLiteral("Enter sample reference before starting measurements"), m_reference });
        return;
    }
    // A reference that a data file cannot carry is refused before a row is made
    // for it.
    if (const auto problem = referenceProblem(reference, QStringLiteral("sample reference"))) {
        refuse({ *problem, m_reference });
        return;
    }
    if (const std::optional<Refusal> refusal = refuseSampleEntry()) {
        refuse(*refusal);
        return;
    }

    // Start stays off until the reading is recorded or the attempt ends in finishStart.
    m_startButton->setEnabled(false);
    // The search returns a row within the count for a listed reference; for an unknown one it
    // returns a number above the count, which becomes the new row and count.
    const int row = SampleTable::SampleRowSearch(
        reference, s.MeasurementCount, [this](int r) { return m_table->text(r, 0); });
    if (row > s.MeasurementCount) {
        if (s.MeasurementCount >= MaxRows) {
            // Every row is taken, the last by a measurement that was cancelled:
            // a new reference has no row left. Its sample (and any other in the
            // table) can still be measured again.
            if (!ask({ QStringLiteral("Warning"), maximumText(), PromptButtons::Ok,
                    PromptAnswer::Ok }))
                return;
            mainWindow().setInstructions(QStringLiteral("Maximum number of samples reached"));
            finishStart(true);
            return;
        }
        s.MeasurementCount = qint16(row);
        // Only a row past 6 grows the table and scrolls it, using SampleTable's row sizes and top
        // row.
        if (row > 6)
            m_table->setRows(SampleTable::rowsFor(row));
        m_table->setText(row, 0, reference);
        if (row > 6)
            m_table->setTopRow(SampleTable::topRowFor(row));
    } else {
        if (scrollsToListedSample())
            m_table->setTopRow(row);
        if (const std::optional<QString> question = overwriteQuestion(row, reference)) {
            const std::optional<PromptAnswer> answer = ask({ QStringLiteral("Warning"), *question,
                PromptButtons::OkCancel, PromptAnswer::Cancel });
            if (!answer)
                return;
            if (*answer != PromptAnswer::Ok) {
                finishStart(true);
                return;
            }
        }
    }

    // The maximum is reached by the first reading of the last row; a sample
    // of a full batch measured again leaves Start Measurement as it is.
    const bool firstReadingOfRow = !rowHasReading(row);
    const AveragedMeasurementDialog::Outcome outcome = AveragedMeasurementDialog::runOver(
        this, context, averageInput(reference), m_averageDialogHook, m_averaging);
    // The window has gone while the dialog ran, so nothing here may touch it.
    if (!outcome.callerAlive)
        return;

    if (!outcome.value) {
        mainWindow().setInstructions(QStringLiteral("No measurement made"));
        finishStart(false);
        m_startButton->setFocus();
        return;
    }
    s.DataSaved = false;
    // A recorded reading counts as zeroed, so the next Start Measurement does not offer the zero.
    s.MeterZeroed = true;
    // False means the window went away during a message box in the sensor's code.
    if (!recordReading(row, *outcome.value, outcome.spread))
        return;
    // The recovery copy first: a row the log names is one a restore brings back.
    mainWindow().dataSetChanged();
    // The log is written only after the recovery copy, so every row it names can be restored.
    logRow(row, m_model->columnCount());
    clearEntry();
    setEnabled(true);
    m_startButton->setEnabled(true);

    // With MaxRows at 1500, the first reading that brings the count to 1500 ends new entries;
    // measuring a listed sample again in a full table shows nothing.
    if (firstReadingOfRow && s.MeasurementCount >= MaxRows) {
        reachMaximum();
        return;
    }
    m_reference->setFocus();
}

bool BatchMeasureWindow::rowHasReading(int row) const
{
    // Which columns count as readings depends on the active sensor's section, not on column
    // positions here.
    const std::vector<int> columns = readingColumns(sectionOf(state().ActiveSensor));
    return std::any_of(columns.begin(), columns.end(),
        [this, row](int column) { return !m_table->text(row, column).isEmpty(); });
}

void BatchMeasureWindow::reachMaximum()
{
    if (!ask({ QStringLiteral("Warning"), maximumText(), PromptButtons::Ok, PromptAnswer::Ok }))
        return;
    // Start Measurement, just re-enabled after recording, goes off again and stays off.
    m_startButton->setEnabled(false);
    mainWindow().setInstructions(QStringLiteral("Maximum number of samples reached"));
}

void BatchMeasureWindow::finishStart(bool focusReference)
{
    setEnabled(true);
    m_startButton->setEnabled(true);
    // Focus on the reference is for retyping it; after "No measurement made" the caller puts focus
    // on Start instead.
    if (focusReference)
        m_reference->setFocus();
}

void BatchMeasureWindow::tableClicked(int row)
{
    const int count = state().MeasurementCount;
    // A click below the last sample selects the last sample row (or the heading row when there are
    // none) and empties the reference box so a new one can be typed.
    if (row > count) {
        m_table->setCurrentGridRow(count);
        m_reference->clear();
        m_reference->setFocus();
        return;
    }
    // The current row is set before the reference text, so the textChanged that setText fires
    // finds this row first in referenceChanged.
    m_table->setCurrentGridRow(row);
    rowClicked(row);
    m_reference->setText(m_table->text(row, 0));
}

void BatchMeasureWindow::referenceChanged(const QString &text)
{
    const int count = state().MeasurementCount;
    const int current = m_table->currentGridRow();
    int row = 0;
    // The current row wins when it matches, so after a click the matched row is the clicked one.
    if (current >= 1 && current <= count && m_table->text(current, 0) == text)
        row = current;
    else if (const int found = SampleTable::SampleRowSearch(
                 text, count, [this](int r) { return m_table->text(r, 0); });
             found <= count)
        row = found;
    // A reference that matches no sample row is reported as 0.
    referenceMatched(row);
}

void BatchMeasureWindow::rangeClicked(float range)
{
    AppState &s = state();
    // A reference into the sensor's stored range, so setting it below changes the state.
    float &current = s.*sensorInfo(m_sensor.code).settings.range;
    // Clicking the range already selected does nothing.
    if (current == range)
        return;
    const bool toOne = range == 1.0f;
    // Choosing 1.0 gives now "1.0" and before "0.1", each shown through rangeText.
    const QString now = rangeText(toOne ? QStringLiteral("1.0") : QStringLiteral("0.1"));
    const QString before = rangeText(toOne ? QStringLiteral("0.1") : QStringLiteral("1.0"));
    setEnabled(false);
    const std::optional<PromptAnswer> answer = ask({ QStringLiteral("Warning"),
        QStringLiteral("Remove sample from sensor and set Range switch on meter to ") + now
            + QStringLiteral("\r\nThen press OK.  Zero will be reset."),
        PromptButtons::OkCancel, PromptAnswer::Ok });
    // An empty answer leaves here with nothing else done.
    if (!answer)
        return;
    if (*answer == PromptAnswer::Ok) {
        // The switch has been turned: the new range holds whether or not the
        // zero works. A failed zero has been reported by the meter, and its
        // text stays in the status line.
        current = range;
        // No reset here, only a zero; the data set is marked changed whatever the outcome, because
        // the range has changed.
        zeroMeter(Phase::RangeZero, false, [this, now](bool zeroed) {
            mainWindow().dataSetChanged();
            if (zeroed)
                mainWindow().setInstructions(QStringLiteral("Range now set to x") + now);
            m_reference->setFocus();
        });
        return;
    }
    // The click has already moved the option, so the stored range is selected again.
    selectOption(m_range01, m_range10, current == 0.1f, current == 1.0f);
    mainWindow().setInstructions(QStringLiteral("Range still x") + before);
    setEnabled(true);
    m_reference->setFocus();
}

void BatchMeasureWindow::closeCommand()
{
    // Close does nothing while a meter command or the averaged-measurement dialog runs.
    if (commandRunning())
        return;
    mainWindow().CloseAllWindows(this);
}

void BatchMeasureWindow::reject()
{
    // Escape closes only when Close itself could be pressed.
    if (isEnabled() && m_closeButton->isEnabled())
        closeCommand();
}

bool BatchMeasureWindow::keepOpenForCommand()
{
    if (!commandRunning())
        return false;
    // A meter command or a measurement is in progress: the window stays, and
    // the close loop stops here (saying why, while the meter works).
    if (meterBusy())
        mainWindow().refuseCloseDuringMeterCommand();
    else
        mainWindow().stopClosing();
    return true;
}

void BatchMeasureWindow::focusDataWindow()
{
    // Brings this window forward with the cursor in the reference box, ready for the next sample.
    activateWindow();
    m_reference->setFocus();
}
