#include "drifttest/DriftTestWindow.h"

#include "app/AppState.h"
#include "app/ChartAxis.h"
#include "app/MainWindow.h"
#include "app/NumberText.h"
#include "app/SensorInfo.h"
#include "app/Settings.h"
#include "app/WindowPlacement.h"
#include "drifttest/SegmentedLineSeries.h"
#include "meter/Meter.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "printing/OpenedTable.h"
#include "sample/DataGrid.h"

#include <QAction>
#include <QChart>
#include <QChartView>
#include <QCloseEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QValueAxis>

#include <cmath>

using DriftTest::Phase;

namespace {

// The chart is handed new points at most this often (ms): handing over all
// points costs time in their number, and the eye does not need more.
constexpr int ChartRefreshInterval = 100;
// The shortest time between two writes of the recovery file during a run, ms.
constexpr int RecoveryInterval = 1000;

// Keeps the table from taking clicks, keys and scrolling while the window is
// locked, without disabling it: a disabled table would grey out the readings
// as they come in, and Qt shows no pointer of its own over a disabled widget.
class InputLock : public QObject {
public:
    InputLock(const bool &locked, QObject *parent)
        : QObject(parent)
        , m_locked(locked)
    { }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_locked) {
            switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove:
            case QEvent::Wheel:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::ContextMenu:
                return true;
            default:
                break;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    const bool &m_locked;
};

// The number form of the screen: the screen separator, no grouping.
QLocale screenLocale(const AppState &state)
{
    QLocale locale = state.DecimalSeparatorScreen == QLatin1String(",")
        ? QLocale(QLocale::German, QLocale::Germany)
        : QLocale::c();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

} // namespace

DriftTestWindow::DriftTestWindow(MainWindow &window)
    : DataSetDialog(window, QStringLiteral("frmDriftTest"))
{
    setWindowTitle(QStringLiteral("Drift Test"));
    buildWindow();
    centreOnFirstShow(this);

    const AppContext &context = mainWindow().context();
    m_run = new DriftTestRun(*context.state, *context.meter, *context.clock, this);
    connect(m_run, &DriftTestRun::readingBegun, this, &DriftTestWindow::readingBegun);
    connect(m_run, &DriftTestRun::readingTaken, this, &DriftTestWindow::readingTaken);
    connect(m_run, &DriftTestRun::ended, this, &DriftTestWindow::runFinished);

    m_chartRefresh.setSingleShot(true);
    m_chartRefresh.setInterval(ChartRefreshInterval);
    connect(&m_chartRefresh, &QTimer::timeout, this, &DriftTestWindow::refreshChart);
    m_recoveryInterval.setSingleShot(true);
    m_recoveryInterval.setInterval(RecoveryInterval);
    connect(&m_recoveryInterval, &QTimer::timeout, this, &DriftTestWindow::recoveryIntervalEnded);
}

// Out of line, where the series the window owns is a complete type.
DriftTestWindow::~DriftTestWindow() = default;

void DriftTestWindow::buildWindow()
{
    const SensorInfo &info = sensorInfo(DataSection::DriftTest);
    m_model = new DataSetModel(info.columnCount(), this);
    // A failed reading colours its Value cell.
    m_model->setMarkedColumn(info.readingColumns().front());
    m_table = new DataGrid(*m_model, 7, this);
    m_table->setObjectName(QStringLiteral("DataTable"));
    m_table->setFixedWidth(m_table->fontMetrics().averageCharWidth() * 40);
    for (int c = 0; c < info.columnCount(); ++c)
        m_table->setText(0, c, info.columns[size_t(c)].heading);
    auto *lock = new InputLock(m_tableLocked, this);
    m_table->installEventFilter(lock);
    m_table->viewport()->installEventFilter(lock);
    m_table->verticalScrollBar()->installEventFilter(lock);
    m_table->horizontalHeader()->viewport()->installEventFilter(lock);
    connect(m_table, &DataGrid::rowClicked, this, [this](int) { stopRun(); });

    m_chart = new QChart;
    m_chart->legend()->hide();
    m_chart->setMargins(QMargins(4, 4, 8, 4));
    m_chart->setBackgroundRoundness(0);
    m_timeAxis = new QValueAxis;
    m_timeAxis->setTitleText(QStringLiteral("Time (s)"));
    m_valueAxis = new QValueAxis;
    m_valueAxis->setTitleText(QStringLiteral("Value"));
    m_chart->addAxis(m_timeAxis, Qt::AlignBottom);
    m_chart->addAxis(m_valueAxis, Qt::AlignLeft);
    QPen pen(QColor(0, 70, 160));
    pen.setWidthF(1.5);
    m_line = std::make_unique<SegmentedLineSeries>(m_chart, m_timeAxis, m_valueAxis, pen);
    m_chart->setLocalizeNumbers(true);
    m_chartView = new QChartView(m_chart, this);
    m_chartView->setObjectName(QStringLiteral("MSChart1"));
    m_chartView->setRenderHint(QPainter::Antialiasing);
    setTimeAxisMax(DriftTest::InitialTimeAxisMax);
    setVerticalLimit(DriftTest::InitialVerticalLimit);

    m_startButton = new QPushButton(QStringLiteral("Start"), this);
    m_startButton->setObjectName(QStringLiteral("Command2"));
    m_startButton->setDefault(true);
    m_stopButton = new QPushButton(QStringLiteral("Stop"), this);
    m_stopButton->setObjectName(QStringLiteral("Command1"));
    m_stopButton->setAutoDefault(false);
    m_stopButton->setEnabled(false);
    m_closeButton = new QPushButton(QStringLiteral("&Close"), this);
    m_closeButton->setObjectName(QStringLiteral("Command3"));
    m_closeButton->setAutoDefault(false);
    connect(m_startButton, &QPushButton::clicked, this, &DriftTestWindow::startRun);
    connect(m_stopButton, &QPushButton::clicked, this, &DriftTestWindow::stopRun);
    connect(m_closeButton, &QPushButton::clicked, this, &DriftTestWindow::closeCommand);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_startButton);
    buttons->addWidget(m_stopButton);
    buttons->addStretch(1);
    buttons->addWidget(m_closeButton);

    // The buttons under the table, the chart beside both; a larger window gives
    // the chart the room.
    auto *left = new QVBoxLayout;
    left->addWidget(m_table);
    left->addSpacing(6);
    left->addLayout(buttons);
    left->addStretch(1);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addSpacing(6);
    layout->addWidget(m_chartView, 1);
    m_chartView->setMinimumSize(600, 330);
}

bool DriftTestWindow::tableTakesInput() const
{
    return !m_tableLocked;
}

void DriftTestWindow::setTableLocked(bool locked, bool noDropPointer)
{
    m_tableLocked = locked;
    m_table->setFocusPolicy(locked ? Qt::NoFocus : Qt::StrongFocus);
    if (noDropPointer)
        m_table->viewport()->setCursor(Qt::ForbiddenCursor);
    else
        m_table->viewport()->unsetCursor();
}

void DriftTestWindow::applyPhase(Phase phase)
{
    m_phase = phase;
    const DriftTest::Controls controls = DriftTest::controlsFor(phase);
    setEnabled(controls.window);
    m_startButton->setEnabled(controls.start);
    m_stopButton->setEnabled(controls.stop);
    m_closeButton->setEnabled(controls.close);
    setTableLocked(!controls.tableTakesInput, controls.noDropPointer);
    if (controls.dataMenus)
        mainWindow().holdDataSetForRun(!*controls.dataMenus);
}

void DriftTestWindow::resetAndZero()
{
    if (m_phase != Phase::Zeroing)
        m_phaseBeforeZero = m_phase;
    applyPhase(Phase::Zeroing);
    Meter *meter = mainWindow().context().meter;
    MeterJob *reset = meter->startReset();
    // Connected to the window: one deleted meanwhile is not called back.
    connect(reset, &MeterJob::finished, this, [this, meter] {
        // Zeroed even after a failed reset (which has told the user): the zero
        // is what the readings are measured from.
        MeterJob *zero = meter->startZero();
        connect(zero, &MeterJob::finished, this,
            [this](const MeterResult &result) { zeroEnded(result.ok); });
        zero->start();
    });
    // Either job may end before start() returns: nothing follows the call.
    reset->start();
}

void DriftTestWindow::zeroEnded(bool zeroed)
{
    // A zero that failed leaves the meter unzeroed: the next Start offers it.
    state().MeterZeroed = zeroed;
    if (m_opening) {
        m_opening = false;
        finishOpening();
        return;
    }
    // Zeroed, not started: the user presses Start again.
    applyPhase(m_phaseBeforeZero);
}

void DriftTestWindow::resetTable()
{
    m_model->clear();
    m_table->setRows(8);
    m_table->setTopRow(1);
}

void DriftTestWindow::openDataSet(const DataFileContent *content)
{
    AppState &s = state();
    s.DataSaved = true;
    m_chartData.clear();
    mainWindow().setDataSetWindow(this);
    applyChartLocale();
    if (content) {
        fillFromFile(*content);
    } else {
        SaveAllSettings(s, *mainWindow().context().settings, mainWindow().context().busy);
        s.MeasurementCount = 0;
        resetTable();
        s.BatchReference = QStringLiteral("Standard Drift Test");
        // The opening ends once the meter is reset and zeroed.
        m_opening = true;
        m_phaseBeforeZero = Phase::Ready;
        resetAndZero();
        return;
    }
    finishOpening();
}

void DriftTestWindow::finishOpening()
{
    mainWindow().EnableDataMenus();
    mainWindow().setInstructions(QString());
    applyPhase(Phase::Ready);
    m_startButton->setFocus();
}

void DriftTestWindow::fillFromFile(const DataFileContent &content)
{
    AppState &s = state();
    const OpenedTable opened = openedTable(content, s);
    const int count = int(opened.rows.size());
    s.MeasurementCount = qint16(count);
    m_model->clear();
    m_table->setRows(qMax(8, count + 1));
    double largestTime = 0;
    for (int row = 1; row <= count; ++row) {
        m_table->setText(row, 0, opened.shownText(row, 0));
        setNumberCell(row, 1, opened.numberForm(row, 1));
        if (opened.numberForm(row, 2).isEmpty())
            markMissingReading(row);
        else
            setNumberCell(row, 2, opened.numberForm(row, 2));
        const double time = DriftTest::chartNumber(s, m_table->text(row, 1));
        if (std::isfinite(time))
            largestTime = qMax(largestTime, std::abs(time));
    }
    double verticalLimit = DriftTest::InitialVerticalLimit;
    for (const QPointF &point : opened.chartPoints) {
        // A row without a time or a value (a failed reading) has no point:
        // the chart table holds only readings that have a value.
        if (!std::isfinite(point.x()) || !std::isfinite(point.y()))
            continue;
        plot(point);
        verticalLimit = DriftTest::widenedVerticalLimit(verticalLimit, point.y());
    }
    setVerticalLimit(verticalLimit);
    // With no time above 0 the axis keeps its first range rather than none.
    setTimeAxisMax(largestTime > 0 ? largestTime : DriftTest::InitialTimeAxisMax);
    refreshChart();
    s.MeterZeroed = false;
}

void DriftTestWindow::setNumberCell(int row, int column, const QString &numberForm)
{
    m_table->setNumber(row, column, numberForm, ToScreenText(state(), numberForm));
}

void DriftTestWindow::plot(const QPointF &point)
{
    m_chartData.append(point);
    m_line->append(point);
}

void DriftTestWindow::markMissingReading(int row)
{
    // The cell stays empty (the data file writes an empty field, which reads
    // back empty); its colour tells it from a reading still under way.
    m_table->setText(row, 2, QString());
    m_model->setMark(row, RowMark::NoReading);
}

void DriftTestWindow::startRun()
{
    // A held Enter repeats: while a command or the zero offer is under way,
    // Start does nothing.
    if (!DriftTest::controlsFor(m_phase).start || m_offerShown || m_run->inProgress())
        return;
    AppState &s = state();
    if (!s.MeterZeroed) {
        const Prompt offer { QStringLiteral("Warning"),
            QStringLiteral("The meter should be reset to zero before taking further "
                           "measurements.\r\rPlease remove any sample and select OK to zero the "
                           "meter\r\ror Cancel to continue without resetting zero."),
            PromptButtons::OkCancel, PromptAnswer::Ok };
        // The message box runs an event loop, which may close and delete the
        // window.
        QPointer<DriftTestWindow> self(this);
        m_offerShown = true;
        const PromptAnswer answer = mainWindow().context().prompter->ask(offer);
        s.MeterZeroed = true;
        if (!self || m_closed)
            return;
        m_offerShown = false;
        if (answer == PromptAnswer::Ok) {
            // Zeroed, not started: the user presses Start again.
            resetAndZero();
            return;
        }
    }

    applyPhase(Phase::Running);
    applyChartLocale();
    setVerticalLimit(DriftTest::InitialVerticalLimit);
    setTimeAxisMax(DriftTest::InitialTimeAxisMax);
    m_chartData.clear();
    m_line->clear();
    resetTable();
    m_stopButton->setFocus();
    m_run->start();
}

void DriftTestWindow::readingBegun(int number, double elapsed)
{
    AppState &s = state();
    m_table->setText(number, 0, QString::number(number));
    if (number > 6) {
        m_table->setRows(DriftTest::tableRowsFor(number));
        m_table->setTopRow(DriftTest::topRowFor(number));
    }
    setNumberCell(number, 1, DriftTest::elapsedTimeNumberText(s, elapsed));
    const double timeMax = DriftTest::widenedTimeAxisMax(m_timeAxisMax, elapsed);
    if (timeMax != m_timeAxisMax)
        setTimeAxisMax(timeMax);
}

void DriftTestWindow::readingTaken(int number, std::optional<double> value)
{
    AppState &s = state();
    if (!value) {
        // No value: not a 0 in the table, the chart or the file.
        markMissingReading(number);
        dataSetChanged();
        return;
    }
    setNumberCell(number, 2, DriftTest::readingNumberText(s, float(*value)));
    // The chart takes the numbers the cells show.
    const QPointF point(DriftTest::chartNumber(s, m_table->text(number, 1)),
        DriftTest::chartNumber(s, m_table->text(number, 2)));
    plot(point);
    scheduleChartRefresh();
    const double limit = DriftTest::widenedVerticalLimit(m_verticalLimit, point.y());
    if (limit != m_verticalLimit)
        setVerticalLimit(limit);
    dataSetChanged();
}

void DriftTestWindow::dataSetChanged()
{
    if (m_recoveryInterval.isActive()) {
        m_changeWaiting = true;
        return;
    }
    mainWindow().dataSetChanged();
    m_recoveryInterval.start();
}

void DriftTestWindow::recoveryIntervalEnded()
{
    if (!m_changeWaiting)
        return;
    m_changeWaiting = false;
    mainWindow().dataSetChanged();
    m_recoveryInterval.start();
}

void DriftTestWindow::runFinished(DriftTestRun::End end)
{
    AppState &s = state();
    s.MeasurementCount = qint16(m_run->readingsTaken());
    refreshChart();
    // The whole run is in the recovery file once it has ended.
    m_recoveryInterval.stop();
    m_changeWaiting = false;
    mainWindow().dataSetChanged();
    if (end == DriftTestRun::End::MeterFailed) {
        mainWindow().setInstructions(
            QStringLiteral("Drift test stopped after two failed readings"));
        applyPhase(Phase::Stopped);
    } else {
        mainWindow().setInstructions(QStringLiteral("Drift test completed"));
        // Stop pressed during the run: Stopped. Otherwise the run reached its
        // last reading and Stop stays enabled, the table locked, until Stop.
        applyPhase(m_phase == Phase::Stopping ? Phase::Stopped : Phase::Completed);
    }
    m_startButton->setFocus();
    Q_EMIT runEnded();
}

void DriftTestWindow::stopRun()
{
    m_run->stop();
    if (m_phase == Phase::Running)
        applyPhase(Phase::Stopping);
    else if (m_phase == Phase::Completed)
        applyPhase(Phase::Stopped);
}

void DriftTestWindow::setTimeAxisMax(double max)
{
    m_timeAxisMax = max;
    setAxisScale(*m_timeAxis, AxisScaling::scaleFor(0, max));
}

void DriftTestWindow::setVerticalLimit(double limit)
{
    m_verticalLimit = limit;
    setAxisScale(*m_valueAxis, AxisScaling::scaleFor(-limit, limit));
}

void DriftTestWindow::applyChartLocale()
{
    m_chart->setLocale(screenLocale(state()));
}

void DriftTestWindow::scheduleChartRefresh()
{
    if (!m_chartRefresh.isActive())
        m_chartRefresh.start();
}

void DriftTestWindow::refreshChart()
{
    m_chartRefresh.stop();
    m_line->flush();
}

QList<QPointF> DriftTestWindow::plottedPoints() const
{
    return m_line->plottedPoints();
}

void DriftTestWindow::closeCommand()
{
    if (!DriftTest::controlsFor(m_phase).close)
        return;
    mainWindow().CloseAllWindows(this);
}

void DriftTestWindow::reject()
{
    if (isEnabled() && m_closeButton->isEnabled())
        closeCommand();
}

bool DriftTestWindow::keepOpenForCommand()
{
    if (DriftTest::controlsFor(m_phase).window)
        return false;
    // A reset or zero is in progress: the window stays, and the close loop
    // stops here (saying why, while the meter works). A run is different: it
    // stops after its reading under way (closeEvent).
    mainWindow().refuseCloseDuringMeterCommand();
    return true;
}

void DriftTestWindow::closeEvent(QCloseEvent *event)
{
    if (keepOpenForCommand()) {
        event->ignore();
        return;
    }
    if (event->spontaneous()) {
        // Asked by the window system: only the Close button closes the window,
        // so the request takes its way when Close is available.
        event->ignore();
        if (isEnabled() && m_closeButton->isEnabled())
            QMetaObject::invokeMethod(this, &DriftTestWindow::closeCommand, Qt::QueuedConnection);
        return;
    }
    AppState &s = state();
    // A run ends before the question; if the answer keeps the window, the run
    // has stopped after its reading under way.
    if (m_run->inProgress())
        stopRun();
    if (!mainWindow().confirmDiscardUnsavedData()) {
        event->ignore();
        return;
    }
    m_closed = true;
    m_run->abandon();
    m_chartRefresh.stop();
    m_recoveryInterval.stop();
    m_chartData.clear();
    s.clearReadingTimes();
    endDataSet(event);
}

void DriftTestWindow::focusDataWindow()
{
    activateWindow();
    if (m_startButton->isEnabled())
        m_startButton->setFocus();
}
