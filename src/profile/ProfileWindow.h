#pragma once

#include "app/DataSetDialog.h"
#include "profile/ProfileMath.h"
#include "profile/ProfilePhase.h"

#include <QHash>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class BusyGuard;
class DataGrid;
class MainWindow;
class MeterJob;
class ProfileChart;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
struct AppState;
struct MeterResult;
struct ProfileMembers;

// The measurement window of the three profile sensors (QM5L, QM5S, QM5W), set
// apart by their members. Its table is the data set: one row per place, the
// place as typed in column 0 and the reading in column 1, each reading marked
// uncorrected (pale red) until a correction pass or a zero makes it final
// (white); rows read from a file carry no mark, and readings restored after
// the program ended before their correction are marked uncorrectable (amber). The chart beside it
// plots the readings against their places.
//
// The data set's model holds each row's place, reading, mark and reading time;
// the chart table of the state record is kept in step with it. Rows are found
// by their place through an index, so a reading costs the same at row 1500 as
// at row 1.
//
// Its meter commands run as jobs: a command sets the phase, starts the meter
// job and returns; the job's finished() carries the command on. No event loop
// runs inside the window for a meter command (its message boxes are modal).
class ProfileWindow : public DataSetDialog {
    Q_OBJECT
public:
    ProfileWindow(MainWindow &window, const ProfileMembers &members);
    ~ProfileWindow() override;

    // The opening steps, run once the window is shown: the table from
    // `content` when a file is being opened, otherwise (null) a new data set on
    // a freshly reset and zeroed meter; then the labels and the data menus. The
    // reset and zero run as a job: the data menus follow its end.
    void openDataSet(const DataFileContent *content) override;

    // DataSetWindow
    const DataSetModel &model() const override { return *m_model; }
    void focusDataWindow() override;
    QList<QPointF> chartPoints() const override { return m_chartData; }
    QList<int> uncorrectedRows() const override;
    void markUncorrectable(const QList<int> &rows) override;

    const ProfileMembers &members() const { return m_members; }
    DataGrid *table() const { return m_table; }
    ProfileChart *chart() const { return m_chart; }
    ProfileMath::RowMark rowMark(int row) const;
    ProfileMath::AxisLimits axisLimits() const { return m_limits; }
    ProfileCommand::Phase phase() const { return m_phase; }
    // True while a meter command runs.
    bool commandRunning() const { return ProfileCommand::controlsFor(m_phase).meterBusy; }
    // True while a command of the window runs (its prompts and meter commands
    // included): the controls that start or feed a command are disabled.
    bool commandsBlocked() const { return !ProfileCommand::controlsFor(m_phase).commandsEnabled; }

public Q_SLOTS:
    void measure(); // Command2, F9
    void applyCorrections(); // Command4, F10
    void resetZero(); // Command1
    void closeCommand() override; // Command3
    // Saves the chart as a PNG image, asking for the file name.
    void saveChartImage();
    // Escape answers Close.
    void reject() override;

protected:
    bool keepOpenForCommand() override;
    void dataSetEnding() override;

private:
    void buildWindow();
    void tableClicked(int row);
    void rangeClicked(float range);
    void selectRange(float range);
    // The titles, labels, interval, settings lines, caption and range option of
    // the data set, from the state record.
    void showSettings();
    void openFromFile(const DataFileContent &content);
    // The new data set's opening steps up to its reset and zero, whose end
    // finishes the opening.
    void openNewDataSet();
    // The opening steps after the table is filled (and the opening zero, which
    // `zeroFailed` tells about, has ended).
    void dataSetOpened(bool fromFile, bool zeroFailed);
    // Enters `phase`. Leaving Idle disables the controls that start or feed a
    // command: Measure, Apply Corrections, Reset Zero, Close, the range
    // options, the place and interval boxes and the chart's Save Chart as
    // Image; coming back to Idle enables them as they are available. The table
    // and the chart stay as they are, so a reading repaints only what it
    // changes. On unblocking, the focus goes back where it was unless the
    // caller moves it.
    void setPhase(ProfileCommand::Phase phase);
    // A command's steps with the controls disabled (Asking), or its end (Idle).
    void blockCommands(bool blocked);
    void setMeasureAvailable(bool available);
    void setApplyAvailable(bool available);
    // Apply Corrections is available while a row awaits correction.
    void updateApplyAvailable();
    // With the commands blocked: when `uncorrected`, the warning that a zero
    // makes readings awaiting correction final. True to go on; false when
    // declined (the commands unblocked); none when the window has gone.
    std::optional<bool> confirmZeroOver(bool uncorrected);
    // Starts `job` in `phase` (a meter phase); its finished() puts the window
    // back in Asking, the commands still blocked, and calls `then`. No job (no
    // meter) ends at once, not ok. The job may finish before this returns (the
    // window may even be gone by then): a caller does nothing after it.
    void runMeterJob(ProfileCommand::Phase phase, MeterJob *job,
        std::function<void(const MeterResult &result)> then);
    using ReadingStep = std::function<void(std::optional<double> reading)>;
    // A reading in `phase`: `then` gets it, or none after a failure the meter
    // has reported.
    void readMeter(ProfileCommand::Phase phase, ReadingStep then);
    // The zero (after the reset when `reset`) in `phase`, through
    // startZeroWithBaseline; `then` learns whether it worked. Only a zero that
    // worked restarts the baseline at air 0 at the time it completed and makes
    // every row final. After a failure (reported by the meter) the rows and the
    // baseline stay as they were and the meter counts as not zeroed, so the
    // next Measure offers the zero again. A failed reset is not followed by the
    // zero.
    void zeroAndRestartBaseline(
        bool reset, ProfileCommand::Phase phase, std::function<void(bool zeroed)> then);
    void markAllCorrected();
    // Writes a number cell of a reading taken here: the number text
    // (LocaleSeparator) kept as the cell's number form, shown with the screen's
    // separator. The cells of a data set read from a file come from openedTable.
    void writeCell(int row, int column, const QString &numberText);
    // Adds a row for a new place (its text in number form); returns its number.
    int addRow(const QString &placeKey);
    // Writes the value cell, its mark and the row's chart point.
    void setValueCell(int row, std::optional<double> value, ProfileMath::RowMark mark);
    // Measure's steps once the meter has read (or failed to read) the place.
    void measured(int row, const QString &placeKey, double place, std::optional<double> reading);
    void finishMeasure(bool focusPlace);
    // The correction pass once its air reading has ended.
    void correctionAirRead(std::optional<double> air);
    void anotherAirRead(std::optional<double> air);
    // What the correction pass divides each drift-corrected value by, if anything.
    std::optional<double> rowDivisor() const;
    // Records the air drift of `air` from the baseline; true when it is beyond
    // the drift warning level.
    bool driftBeyondLimit(double air);
    Prompt driftMessage(const QString &lastLine) const;
    // Corrects every row awaiting correction with the air taken at `airTime`.
    void applyPass(double air, double airTime);
    void writeAdjustmentLines();
    QString rangeText(bool one) const; // "x1.0" or "x0.1" with the screen separator

    const ProfileMembers &m_members;
    ProfileCommand::Phase m_phase = ProfileCommand::Phase::Idle;
    // The busy pointer of Measure, from the place's checks to the reading's end.
    std::unique_ptr<BusyGuard> m_measureBusy;
    // Measure is unavailable once the data set holds 1500 readings; Apply
    // Corrections while no reading awaits correction. A control is enabled when
    // it is available and the commands are not blocked.
    bool m_measureAvailable = true;
    bool m_applyAvailable = false;
    QPointer<QWidget> m_focusBeforeBlock;
    QHash<QString, int> m_rowOfPlace; // first row of each place key
    ProfileMath::AxisLimits m_limits;
    // The chart table the window keeps in step with its rows (index i − 1
    // holds row i); the chart draws it and the plot printout reads it.
    QList<QPointF> m_chartData;

    DataSetModel *m_model = nullptr; // rows 1 to MeasurementCount hold readings
    DataGrid *m_table = nullptr; // DataTable, a view of m_model
    ProfileChart *m_chart = nullptr; // MSChart1
    QLabel *m_placeLabel = nullptr;
    QLineEdit *m_placeBox = nullptr; // Reference
    QLabel *m_placeUnits = nullptr;
    QLineEdit *m_intervalBox = nullptr; // IntBox
    QLabel *m_intervalUnits = nullptr;
    QPushButton *m_measureButton = nullptr; // Command2
    QPushButton *m_applyButton = nullptr; // Command4
    QPushButton *m_zeroButton = nullptr; // Command1
    QPushButton *m_closeButton = nullptr; // Command3
    QLabel *m_unitsLabel = nullptr;
    QRadioButton *m_range01 = nullptr; // OptionR1
    QRadioButton *m_range10 = nullptr; // OptionR2
    QLabel *m_adjustmentLine = nullptr;
    QLabel *m_driftLevelLine = nullptr;
};
