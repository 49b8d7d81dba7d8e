#include "profile/ProfileWindow.h"

#include "app/AppState.h"
#include "app/MainWindow.h"
#include "app/NumberText.h"
#include "app/Settings.h"
#include "app/WindowPlacement.h"
#include "datafile/DataFileIO.h"
#include "meter/Meter.h"
#include "platform/BusyPointer.h"
#include "platform/Clock.h"
#include "platform/FileDialogs.h"
#include "platform/Prompter.h"
#include "profile/ProfileChart.h"
#include "profile/ProfileMembers.h"
#include "sample/DataGrid.h"
#include "sample/DriftCorrection.h"
#include "sample/KeyPreview.h"
#include "sample/SampleTable.h"

#include <QBuffer>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

using ProfileMath::RowMark;

namespace {

// Data rows the table shows at once.
constexpr int VisibleRows = 12;

const QColor UncorrectedColour(255, 204, 204);
const QColor CorrectedColour(255, 255, 255);

constexpr double NotANumber = std::numeric_limits<double>::quiet_NaN();

Prompt warning(const QString &text, PromptAnswer defaultButton = PromptAnswer::Ok)
{
    return { QStringLiteral("Warning"), text, PromptButtons::OkCancel, defaultButton };
}

Prompt error(const QString &text)
{
    return { QStringLiteral("Error"), text, PromptButtons::Ok, PromptAnswer::Ok };
}

const QString MaximumReached
    = QStringLiteral("Maximum number of measurements (1500) reached.\r\rApply corrections, save "
                     "your data and start a new file to continue.");

} // namespace

ProfileWindow::ProfileWindow(MainWindow &window, const ProfileMembers &members)
    : QDialog(&window)
    , m_window(window)
    , m_members(members)
{
    setObjectName(members.windowName);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setAttribute(Qt::WA_DeleteOnClose);
    buildWindow();
    new KeyPreview(this, [this](QKeyEvent *event) { return handleKey(event); });
    centreOnFirstShow(this);
    setWindowTitle(members.captionPrefix + state().BatchReference);
}

ProfileWindow::~ProfileWindow()
{
    // The main window must not keep pointing at a window that is gone.
    if (m_window.dataSetWindow() == this)
        m_window.setDataSetWindow(nullptr);
}

AppState &ProfileWindow::state() const
{
    return *m_window.context().state;
}

QList<QPointF> &ProfileWindow::chartData() const
{
    return state().*m_members.chartData;
}

void ProfileWindow::buildWindow()
{
    m_table = new DataGrid(2, VisibleRows, this);
    m_table->setObjectName(QStringLiteral("DataTable"));
    m_table->setFixedWidth(m_table->fontMetrics().averageCharWidth() * 36);
    connect(m_table, &DataGrid::rowClicked, this, &ProfileWindow::tableClicked);

    m_chart = new ProfileChart(this);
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
    m_measureButton->setDefault(true);
    m_measureButton->setMinimumSize(
        m_measureButton->sizeHint().width() + 40, 2 * m_measureButton->sizeHint().height());
    m_applyButton = new QPushButton(QStringLiteral("&Apply Corrections (F10)"), control);
    m_applyButton->setObjectName(QStringLiteral("Command4"));
    m_applyButton->setAutoDefault(false);
    m_applyButton->setEnabled(false);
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
    controlGrid->addWidget(m_measureButton, 0, 3, 2, 1);
    controlGrid->addWidget(m_applyButton, 0, 4);
    controlGrid->addWidget(m_zeroButton, 1, 4);
    controlGrid->setColumnStretch(5, 1);
    connect(m_measureButton, &QPushButton::clicked, this, &ProfileWindow::measure);
    connect(m_applyButton, &QPushButton::clicked, this, &ProfileWindow::applyCorrections);
    connect(m_zeroButton, &QPushButton::clicked, this, &ProfileWindow::resetZero);

    auto *meter = new QGroupBox(QStringLiteral("QM5 Meter"), this);
    m_unitsLabel = new QLabel(meter);
    m_unitsLabel->setObjectName(QStringLiteral("unitsLabel"));
    m_range01 = new QRadioButton(QStringLiteral("0.1"), meter);
    m_range01->setObjectName(QStringLiteral("OptionR1"));
    m_range10 = new QRadioButton(QStringLiteral("1.0"), meter);
    m_range10->setObjectName(QStringLiteral("OptionR2"));
    auto *rangeGroup = new QButtonGroup(meter);
    rangeGroup->addButton(m_range01);
    rangeGroup->addButton(m_range10);
    auto *meterGrid = new QGridLayout(meter);
    meterGrid->setHorizontalSpacing(16);
    meterGrid->addWidget(new QLabel(QStringLiteral("Units"), meter), 0, 0);
    meterGrid->addWidget(m_unitsLabel, 0, 1, 1, 2);
    meterGrid->addWidget(new QLabel(QStringLiteral("Range"), meter), 1, 0);
    meterGrid->addWidget(m_range01, 1, 1);
    meterGrid->addWidget(m_range10, 1, 2);
    meterGrid->setColumnStretch(3, 1);
    connect(m_range01, &QRadioButton::clicked, this, [this] { rangeClicked(0.1f); });
    connect(m_range10, &QRadioButton::clicked, this, [this] { rangeClicked(1.0f); });

    auto *settings = new QGroupBox(QStringLiteral("Settings and Adjustments"), this);
    m_adjustmentLine = new QLabel(settings);
    m_adjustmentLine->setObjectName(QStringLiteral("adjustmentLine"));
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

bool ProfileWindow::handleKey(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F9) {
        if (m_measureButton->isEnabled())
            measure();
        return true;
    }
    if (event->key() == Qt::Key_F10) {
        if (m_applyButton->isEnabled())
            applyCorrections();
        return true;
    }
    return false;
}

bool ProfileWindow::runMeterCommand(const std::function<void()> &command)
{
    QPointer<ProfileWindow> self(this);
    setEnabled(false);
    m_meterBusy = true;
    command();
    if (!self)
        return false;
    m_meterBusy = false;
    return true;
}

std::optional<double> ProfileWindow::readMeter(bool &alive)
{
    Meter *meter = m_window.context().meter;
    std::optional<double> reading;
    alive = runMeterCommand([meter, &reading] {
        if (meter)
            reading = meter->MeasureMeter();
    });
    if (alive && reading)
        state().AvgResult = float(*reading);
    return reading;
}

bool ProfileWindow::zeroAndRestartBaseline(bool reset)
{
    Meter *meter = m_window.context().meter;
    if (!runMeterCommand([meter, reset] {
            if (!meter)
                return;
            if (reset)
                meter->ResetMeter();
            meter->ZeroMeter();
        }))
        return false;
    AppState &s = state();
    s.BaselineAir = 0;
    s.BaselineTime = m_window.context().clock->now();
    markAllCorrected();
    return true;
}

void ProfileWindow::markAllCorrected()
{
    for (int row = 1; row <= int(m_rows.size()); ++row)
        setMark(row, RowMark::Corrected);
}

void ProfileWindow::setMark(int row, RowMark mark)
{
    m_rows[size_t(row - 1)].mark = mark;
    QTableWidgetItem *cell = m_table->item(row - 1, 1);
    if (!cell)
        return;
    switch (mark) {
    case RowMark::None:
        cell->setBackground(QBrush());
        break;
    case RowMark::Uncorrected:
        cell->setBackground(UncorrectedColour);
        break;
    case RowMark::Corrected:
        cell->setBackground(CorrectedColour);
        break;
    }
}

RowMark ProfileWindow::rowMark(int row) const
{
    if (row < 1 || row > int(m_rows.size()))
        return RowMark::None;
    return m_rows[size_t(row - 1)].mark;
}

void ProfileWindow::openDataSet()
{
    AppState &s = state();
    s.DataSaved = true;
    chartData().clear();
    s.UncorrectedReadings = false;
    s.BaselineAir = 0;
    m_window.setDataSetWindow(this);
    m_chart->setPoints(&chartData());
    const bool fromFile = s.OpeningFile;
    if (fromFile) {
        openFromFile();
    } else if (!openNewDataSet()) {
        return;
    }

    m_table->setText(0, 0, m_members.place);
    m_table->setText(0, 1, QStringLiteral("Value"));
    m_placeUnits->setText(s.*m_members.intervalUnits);
    m_intervalUnits->setText(s.*m_members.intervalUnits);
    m_unitsLabel->setText(s.*m_members.units);
    m_intervalBox->setText(screenGeneral(s, s.*m_members.interval));
    writeAdjustmentLines();
    setWindowTitle(m_members.captionPrefix + s.BatchReference);
    m_chart->setAxisTitles(
        m_members.place + QStringLiteral(" (") + s.*m_members.intervalUnits + QLatin1Char(')'),
        s.*m_members.units + QStringLiteral(" Sus"));
    m_chart->setDecimalSeparator(s.DecimalSeparatorScreen);
    m_window.EnableDataMenus();
    selectRange(s.*m_members.range);
    m_range01->setText(constantToScreen(s, QStringLiteral("0.1")));
    m_range10->setText(constantToScreen(s, QStringLiteral("1.0")));
    m_window.setInstructions(QString());

    if (fromFile && m_members.loadedSettingsWarning) {
        if (const auto text = m_members.loadedSettingsWarning(s)) {
            m_window.context().prompter->ask(
                { QStringLiteral("Warning"), *text, PromptButtons::Ok, PromptAnswer::Ok });
        }
    }
    if (fromFile)
        m_placeBox->setFocus();
    else
        m_measureButton->setFocus();
}

bool ProfileWindow::openNewDataSet()
{
    AppState &s = state();
    const AppContext &context = m_window.context();
    m_limits = ProfileMath::newDataSetLimits();
    m_chart->setLimits(m_limits);
    SaveAllSettings(s, *context.settings, context.busy);
    s.MeasurementCount = 0;
    m_table->setRows(8);
    m_placeBox->setText(QStringLiteral("0"));
    if (!zeroAndRestartBaseline(true))
        return false;
    s.MeterZeroed = true;
    setEnabled(true);
    return true;
}

void ProfileWindow::openFromFile()
{
    AppState &s = state();
    const int count = qBound(0, int(s.MeasurementCount), MaxRows);
    s.MeasurementCount = qint16(count);
    m_table->setRows(SampleTable::rowsFor(count));
    m_rows.reserve(size_t(count));
    QList<QPointF> &points = chartData();
    points.reserve(count);
    for (int row = 1; row <= count; ++row) {
        const auto &loaded = s.LoadedData[size_t(row)];
        const QString &placeKey = loaded[0];
        writeCell(row, 0, placeKey);
        writeCell(row, 1, loaded[1]);
        const std::optional<double> place = NumberText::toNumber(placeKey, s.LocaleSeparator);
        const std::optional<double> value = NumberText::toNumber(loaded[1], s.LocaleSeparator);
        m_rows.push_back({ placeKey, value, RowMark::None });
        if (!m_rowOfPlace.contains(placeKey))
            m_rowOfPlace.insert(placeKey, row);
        // A cell that holds no number has no point, but keeps its place in the
        // chart table, whose index follows the table's rows.
        points.append(QPointF(place.value_or(NotANumber), value.value_or(NotANumber)));
    }
    m_limits = ProfileMath::loadedDataLimits(points);
    m_chart->setLimits(m_limits);
    m_placeBox->clear();
    s.OpeningFile = false;
    s.clearLoadedData();
    s.MeterZeroed = false;
    // A zero declined at the first Measure leaves the baseline at air 0; it holds
    // from the moment the data set was opened.
    s.BaselineTime = m_window.context().clock->now();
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
    QButtonGroup *group = m_range01->group();
    group->setExclusive(false);
    m_range01->setChecked(range == 0.1f);
    m_range10->setChecked(range == 1.0f);
    group->setExclusive(true);
}

void ProfileWindow::writeCell(int row, int column, const QString &numberText)
{
    m_table->setNumber(row, column, numberText, ToScreenText(state(), numberText));
}

int ProfileWindow::addRow(const QString &placeKey)
{
    AppState &s = state();
    const int row = s.MeasurementCount + 1;
    s.MeasurementCount = qint16(row);
    if (row > 6)
        m_table->setRows(SampleTable::rowsFor(row));
    writeCell(row, 0, placeKey);
    m_rows.push_back({ placeKey, std::nullopt, RowMark::None });
    m_rowOfPlace.insert(placeKey, row);
    chartData().append(QPointF(
        NumberText::toNumber(placeKey, s.LocaleSeparator).value_or(NotANumber), NotANumber));
    if (row > 7)
        m_table->setTopRow(row - 6);
    return row;
}

void ProfileWindow::setValueCell(int row, std::optional<double> value, RowMark mark)
{
    AppState &s = state();
    Row &entry = m_rows[size_t(row - 1)];
    entry.value = value;
    writeCell(
        row, 1, value ? NumberText::format(*value, ReadingFormat, s.LocaleSeparator) : QString());
    setMark(row, mark);
    QPointF &point = chartData()[row - 1];
    point.setY(value.value_or(NotANumber));
    if (ProfileMath::widenFor(m_limits, point))
        m_chart->setLimits(m_limits);
    else
        m_chart->changed();
}

void ProfileWindow::measure()
{
    if (m_meterBusy || !isEnabled() || !m_measureButton->isEnabled())
        return;
    const AppContext &context = m_window.context();
    AppState &s = state();
    setEnabled(false);

    if (!s.MeterZeroed) {
        const Prompt offer = warning(
            QStringLiteral("The meter should be reset to zero before taking further "
                           "measurements.\r\rPlease remove any core and select OK to zero the "
                           "meter\r\ror Cancel to continue without resetting zero."));
        if (context.prompter->ask(offer) == PromptAnswer::Ok) {
            if (!zeroAndRestartBaseline(true))
                return;
            s.MeterZeroed = true;
            s.UncorrectedReadings = false;
            setEnabled(true);
            m_measureButton->setFocus();
            return;
        }
        s.MeterZeroed = true;
    }

    // The place: exactly "0", or a number above 0. A box that holds no number
    // (empty after opening a file or a click below the last reading) is refused
    // the same way.
    const QString placeText = m_placeBox->text();
    std::optional<double> place;
    if (placeText == QLatin1String("0")) {
        place = 0.0;
    } else {
        place = screenToNumber(s, placeText);
        if (place && !(*place > 0))
            place.reset();
    }
    if (!place) {
        context.prompter->ask(error(m_members.placeRefused));
        setEnabled(true);
        m_placeBox->setFocus();
        return;
    }
    const std::optional<double> interval = screenToNumber(s, m_intervalBox->text());
    if (!interval || !(float(*interval) > 0) || !std::isfinite(float(*interval))) {
        context.prompter->ask(
            error(QStringLiteral("Measurement interval must be greater than zero")));
        setEnabled(true);
        m_intervalBox->setFocus();
        return;
    }
    s.*m_members.interval = float(*interval);

    m_measureButton->setEnabled(false);
    BusyGuard busy(*context.busy);
    const QString placeKey = FromScreenText(s, placeText);
    int row = m_rowOfPlace.value(placeKey, 0);
    if (row > 0) {
        m_table->setTopRow(row);
        const Prompt overwrite = warning(QStringLiteral("Overwrite existing measurement for ")
                + placeText + QLatin1Char(' ') + s.*m_members.intervalUnits + QLatin1Char('?'),
            PromptAnswer::Cancel);
        if (context.prompter->ask(overwrite) != PromptAnswer::Ok) {
            finishMeasure(true);
            return;
        }
    } else if (s.MeasurementCount >= MaxRows) {
        // A full data set read from a file: places already in it can be
        // measured again, but there is no row for a new one.
        context.prompter->ask(
            { QStringLiteral("Warning"), MaximumReached, PromptButtons::Ok, PromptAnswer::Ok });
        m_window.setInstructions(QStringLiteral("Maximum number of samples reached"));
        finishMeasure(true);
        return;
    }

    bool alive = false;
    const std::optional<double> reading = readMeter(alive);
    if (!alive)
        return;
    if (!reading) {
        // The meter has reported the failure. Nothing is entered: a new place
        // gets no row, a place measured before keeps its reading, and the place
        // box still holds the place, so Measure tries it again.
        finishMeasure(false);
        m_measureButton->setFocus();
        return;
    }
    const double readAt = context.clock->now();
    if (row == 0)
        row = addRow(placeKey);
    s.ReadingTimes[size_t(row)][1] = readAt;
    s.DataSaved = false;
    s.UncorrectedReadings = true;
    setValueCell(row, ProfileMath::asShown(*reading), RowMark::Uncorrected);
    m_placeBox->setText(
        ToScreenText(s, ProfileMath::nextPlace(*place, s.*m_members.interval, s.LocaleSeparator)));
    m_applyButton->setEnabled(true);
    finishMeasure(false);

    if (s.MeasurementCount >= MaxRows) {
        context.prompter->ask(
            { QStringLiteral("Warning"), MaximumReached, PromptButtons::Ok, PromptAnswer::Ok });
        m_measureButton->setEnabled(false);
        m_window.setInstructions(QStringLiteral("Maximum number of samples reached"));
        return;
    }
    m_measureButton->setFocus();
}

void ProfileWindow::finishMeasure(bool focusPlace)
{
    setEnabled(true);
    m_measureButton->setEnabled(true);
    if (focusPlace)
        m_placeBox->setFocus();
}

void ProfileWindow::applyCorrections()
{
    if (m_meterBusy || !isEnabled() || !m_applyButton->isEnabled())
        return;
    const AppContext &context = m_window.context();
    AppState &s = state();
    if (context.prompter->ask(warning(m_members.correctionInstruction)) != PromptAnswer::Ok) {
        m_window.setInstructions(QStringLiteral("Apply corrections cancelled"));
        return;
    }
    setEnabled(false);

    const std::optional<double> divisor
        = m_members.rowCorrectionDivisor ? m_members.rowCorrectionDivisor(s) : std::nullopt;
    const float limit = s.*m_members.driftLimit;
    // An air reading that failed has been reported by the meter; the pass stops
    // there and every row stays as it was, ready for another try.
    bool alive = false;
    std::optional<double> air = readMeter(alive);
    if (!alive)
        return;
    if (!air) {
        setEnabled(true);
        return;
    }
    double airTime = context.clock->now();
    const auto driftBeyondLimit = [&s, limit](double reading) {
        s.AirDrift = float(reading - double(s.BaselineAir));
        return DriftCorrection::limitExceeded(double(s.AirDrift), double(limit),
            std::max(std::fabs(reading), std::fabs(double(s.BaselineAir))));
    };
    const auto driftMessage = [&s](const QString &lastLine) {
        return warning(QStringLiteral("Drift Limit exceeded (") + screenGeneral(s, s.AirDrift)
            + QStringLiteral(")\n\n") + lastLine);
    };
    if (driftBeyondLimit(*air)) {
        const QString &lastLine
            = divisor ? m_members.driftLastLineWithRowCorrection : m_members.driftLastLine;
        if (context.prompter->ask(driftMessage(lastLine)) != PromptAnswer::Ok) {
            // Another air reading at once, without a further instruction.
            air = readMeter(alive);
            if (!alive)
                return;
            if (!air) {
                setEnabled(true);
                return;
            }
            airTime = context.clock->now();
            if (driftBeyondLimit(*air)) {
                const Prompt second = driftMessage(
                    QStringLiteral("Select OK to continue, or Cancel to reject air reading and "
                                   "stop applying corrections."));
                if (context.prompter->ask(second) != PromptAnswer::Ok) {
                    m_window.setInstructions(m_members.rejectedStatus);
                    setEnabled(true);
                    return;
                }
            }
        }
    }

    s.NewAir = float(*air);
    s.NewAirTime = airTime;
    s.DriftInterval = s.NewAirTime - s.BaselineTime;
    const ProfileMath::DriftLine line { double(s.BaselineAir), s.BaselineTime, double(s.AirDrift),
        s.DriftInterval };
    std::vector<ProfileMath::PassRow> rows;
    rows.reserve(m_rows.size());
    for (size_t i = 0; i < m_rows.size(); ++i)
        rows.push_back({ m_rows[i].value, m_rows[i].mark, s.ReadingTimes[i + 1][1] });
    const std::vector<int> changed = ProfileMath::correctRows(rows, line, divisor);
    for (int i : changed)
        setValueCell(i + 1, rows[size_t(i)].value, RowMark::Corrected);

    s.BaselineAir = s.NewAir;
    s.BaselineTime = s.NewAirTime;
    s.UncorrectedReadings = false;
    m_applyButton->setEnabled(false);
    s.DataSaved = false;
    m_window.setInstructions(divisor ? m_members.endStatusWithRowCorrection : m_members.endStatus);
    setEnabled(true);
    if (m_measureButton->isEnabled())
        m_measureButton->setFocus();
}

void ProfileWindow::resetZero()
{
    if (m_meterBusy || !isEnabled())
        return;
    const AppContext &context = m_window.context();
    AppState &s = state();
    if (s.UncorrectedReadings
        && context.prompter->ask(warning(m_members.zeroWarning, PromptAnswer::Cancel))
            != PromptAnswer::Ok)
        return;
    setEnabled(false);
    if (context.prompter->ask(warning(m_members.zeroInstruction)) != PromptAnswer::Ok) {
        setEnabled(true);
        return;
    }
    if (!zeroAndRestartBaseline(false))
        return;
    m_window.setInstructions(QStringLiteral("QM5 meter has been set to zero"));
    s.UncorrectedReadings = false;
    m_applyButton->setEnabled(false);
    setEnabled(true);
    if (m_measureButton->isEnabled())
        m_measureButton->setFocus();
}

QString ProfileWindow::rangeText(bool one) const
{
    const QString separator = state().DecimalSeparatorScreen;
    return one ? QStringLiteral("x1") + separator + QLatin1Char('0')
               : QStringLiteral("x0") + separator + QLatin1Char('1');
}

void ProfileWindow::rangeClicked(float range)
{
    AppState &s = state();
    const float previous = s.*m_members.range;
    if (range == previous)
        return;
    const AppContext &context = m_window.context();
    const bool toOne = range == 1.0f;
    const bool wasOne = previous == 1.0f;
    setEnabled(false);
    if (s.UncorrectedReadings) {
        const Prompt uncorrected = warning(
            QStringLiteral("This operation will reset zero.\r\n") + m_members.rangeWarningLine,
            PromptAnswer::Cancel);
        if (context.prompter->ask(uncorrected) != PromptAnswer::Ok) {
            selectRange(previous);
            QString kept = rangeText(wasOne);
            if (!m_members.rangeKeptWithScreenSeparator)
                kept = wasOne ? QStringLiteral("x1.0") : QStringLiteral("x0.1");
            m_window.setInstructions(QStringLiteral("Range still ") + kept);
            setEnabled(true);
            return;
        }
    }
    const Prompt instruction
        = warning((toOne ? m_members.rangeInstruction10 : m_members.rangeInstruction01)
            + s.DecimalSeparatorScreen + (toOne ? QLatin1Char('0') : QLatin1Char('1'))
            + QStringLiteral("\r\nThen press OK.  Zero will be reset."));
    if (context.prompter->ask(instruction) == PromptAnswer::Ok) {
        s.*m_members.range = range;
        if (!zeroAndRestartBaseline(false))
            return;
        s.UncorrectedReadings = false;
        m_window.setInstructions(QStringLiteral("Range now set to ") + rangeText(toOne));
    } else {
        selectRange(previous);
        m_window.setInstructions(QStringLiteral("Range still ") + rangeText(wasOne));
    }
    setEnabled(true);
    m_placeBox->setFocus();
}

void ProfileWindow::tableClicked(int row)
{
    if (!isEnabled())
        return;
    const int count = state().MeasurementCount;
    if (row > count) {
        m_table->setCurrentGridRow(count);
        m_placeBox->clear();
        m_placeBox->setFocus();
        return;
    }
    m_table->setCurrentGridRow(row);
    m_placeBox->setText(m_table->text(row, 0));
}

void ProfileWindow::saveChartImage()
{
    const AppContext &context = m_window.context();
    const std::optional<QString> path = context.files->saveFileName(
        QStringLiteral("Save Chart as Image"), QStringLiteral("PNG Images (*.png)|*.png"), 0);
    if (!path)
        return;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // PNG whatever the name ends with: the name is used as typed.
    m_chart->image().save(&buffer, "PNG");
    if (const std::optional<QString> failure = writeFileSafely(*path, bytes)) {
        context.prompter->ask(error(
            QStringLiteral("File access error ") + *failure + QStringLiteral("\r\n\r\n") + *path));
        m_window.setInstructions(QStringLiteral("Chart image not saved"));
        return;
    }
    m_window.setInstructions(QStringLiteral("Chart saved as ") + *path);
}

void ProfileWindow::closeCommand()
{
    if (m_meterBusy)
        return;
    m_window.CloseAllWindows(this);
}

void ProfileWindow::reject()
{
    if (isEnabled() && m_closeButton->isEnabled())
        closeCommand();
}

void ProfileWindow::closeEvent(QCloseEvent *event)
{
    AppState &s = state();
    if (m_meterBusy) {
        // A meter command is in progress: the window stays, and the close loop
        // stops here.
        s.CloseCancelled = true;
        event->ignore();
        return;
    }
    if (event->spontaneous()) {
        // Closed by the window system: take the Close command's way, so the
        // hidden setup dialog closes too and the menus end in their start state.
        event->ignore();
        QMetaObject::invokeMethod(this, &ProfileWindow::closeCommand, Qt::QueuedConnection);
        return;
    }
    if (!m_window.confirmDiscardUnsavedData()) {
        event->ignore();
        return;
    }
    m_chart->setPoints(nullptr);
    chartData().clear();
    s.clearReadingTimes();
    m_window.EndDataSet();
    m_window.activateWindow();
    event->accept();
}

QString ProfileWindow::cellInNumberForm(int row, int column) const
{
    return m_table->numberForm(row, column);
}

void ProfileWindow::focusDataWindow()
{
    activateWindow();
    m_placeBox->setFocus();
}
