#pragma once

#include "app/DataSetDialog.h"
#include "drifttest/DriftTestRules.h"
#include "drifttest/DriftTestRun.h"

#include <QList>
#include <QPointF>
#include <QTimer>

#include <functional>
#include <memory>

class DataGrid;
class MainWindow;
class QChart;
class QChartView;
class SegmentedLineSeries;
class QPushButton;
class QValueAxis;
struct AppState;

// The drift-test window. Its table is the data set: one row per reading with
// its number, the seconds elapsed since the start of the run and the reading.
// Beside it the chart plots the readings against time as the run goes on.
// The window keeps the plotted points in table order (chartPoints): one per
// reading with a value (a reading that failed has none).
class DriftTestWindow : public DataSetDialog {
    Q_OBJECT
public:
    explicit DriftTestWindow(MainWindow &window);
    ~DriftTestWindow() override;

    // The opening steps, run once the window is shown: the table from
    // `content` when a file is being opened, otherwise (null) a new test on a
    // freshly reset and zeroed meter; then the data menus.
    void openDataSet(const DataFileContent *content) override;

    // DataSetWindow
    const DataSetModel &model() const override { return *m_model; }
    void focusDataWindow() override;
    QList<QPointF> chartPoints() const override { return m_chartData; }

    DriftTest::Phase phase() const { return m_phase; }
    DataGrid *table() const { return m_table; }
    // False while the table is locked against clicks (during a run, and after a
    // completed run until Stop).
    bool tableTakesInput() const;
    QValueAxis *timeAxis() const { return m_timeAxis; }
    QValueAxis *valueAxis() const { return m_valueAxis; }
    // The points the chart has been handed (chartPoints once it is up to
    // date): new points reach it at most ten times a second while a run goes
    // on, and at once when a run ends.
    QList<QPointF> plottedPoints() const;

public Q_SLOTS:
    void startRun(); // Command2
    void stopRun(); // Command1, and a click on the table
    void closeCommand() override; // Command3
    // Escape answers Close.
    void reject() override;

Q_SIGNALS:
    // A run has ended (after its last reading, after Stop, or at a failing
    // meter) and the window shows its end state.
    void runEnded();

protected:
    // Closes as the other data-set windows do, but a close from the window
    // system takes the Close command's way only while Close is available, and
    // a run stops before the unsaved-data question.
    void closeEvent(QCloseEvent *event) override;
    bool keepOpenForCommand() override;

private:
    void buildWindow();
    void applyPhase(DriftTest::Phase phase);
    void setTableLocked(bool locked, bool noDropPointer);
    // Starts the reset and then the zero, in the phase Zeroing; the zero's end
    // goes on in zeroEnded. Returns at once: the meter's commands run as jobs
    // from the event loop, and a window deleted meanwhile is not called back.
    void resetAndZero();
    void zeroEnded(bool zeroed);
    // The end of the opening once the meter is reset and zeroed.
    void finishOpening();
    void resetTable();
    void fillFromFile(const DataFileContent &content);
    // Writes a number cell from its number form (LocaleSeparator), shown with
    // the screen separator and kept in number form for the file and printouts.
    void setNumberCell(int row, int column, const QString &numberForm);
    void plot(const QPointF &point);
    void markMissingReading(int row);
    void readingBegun(int number, double elapsed);
    void readingTaken(int number, std::optional<double> value);
    void runFinished(DriftTestRun::End end);
    // The axes' ranges, ticks and number form.
    void setTimeAxisMax(double max);
    void setVerticalLimit(double limit);
    void applyChartLocale();
    void scheduleChartRefresh();
    void refreshChart();
    // Reports a change of the data set to the main window (for its recovery
    // file), at most once a second during a run.
    void dataSetChanged();
    void recoveryIntervalEnded();

    DriftTestRun *m_run = nullptr;
    DriftTest::Phase m_phase = DriftTest::Phase::Ready;
    // The phase the window returns to when the zero asked for by Start ends.
    DriftTest::Phase m_phaseBeforeZero = DriftTest::Phase::Ready;
    // The reset and zero under way are those of the opening.
    bool m_opening = false;
    // The zero offer's message box is up: an Enter that reaches Start through
    // its event loop does nothing.
    bool m_offerShown = false;
    bool m_closed = false;
    bool m_tableLocked = false;

    DataSetModel *m_model = nullptr;
    DataGrid *m_table = nullptr; // DataTable, a view of m_model
    QChartView *m_chartView = nullptr; // MSChart1
    QChart *m_chart = nullptr;
    std::unique_ptr<SegmentedLineSeries> m_line;
    QValueAxis *m_timeAxis = nullptr;
    QValueAxis *m_valueAxis = nullptr;
    QPushButton *m_startButton = nullptr; // Command2
    QPushButton *m_stopButton = nullptr; // Command1
    QPushButton *m_closeButton = nullptr; // Command3

    // The plotted points in table order, one per reading with a value.
    QList<QPointF> m_chartData;
    // New points of the line (those of m_chartData that have both numbers)
    // reach the chart when this fires.
    QTimer m_chartRefresh;
    // A run takes a reading every few tens of milliseconds, and writing the
    // whole data set after each would cost more than the reading: while this
    // runs, changes wait for it to end.
    QTimer m_recoveryInterval;
    bool m_changeWaiting = false;
    double m_timeAxisMax = DriftTest::InitialTimeAxisMax;
    double m_verticalLimit = DriftTest::InitialVerticalLimit;
};
