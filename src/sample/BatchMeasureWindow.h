#pragma once

#include "app/DataSetDialog.h"
#include "dataset/DataSetModel.h"
#include "sample/AvgMeasureHeading.h"
#include "sample/BatchPhase.h"

#include <functional>
#include <optional>

class AveragedMeasurementDialog;
class DataGrid;
class MainWindow;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;
struct AppState;

// What a batch window needs to know of its sensor.
struct BatchSensor {
    // The window's objectName ("frmQM5TMeasure").
    QString windowName;
    // The window's caption before the batch reference ("QM5T Batch ").
    QString captionPrefix;
    // The sensor code: its entry in the sensor table gives the data table's
    // columns and headings (column 0 holds the sample reference) and the units
    // and range settings the window shows.
    QString code;
};

// The measurement window of a batch sensor (QM5T, QM5D, QM5F). Its table is the
// data set: one row per sample in the order of first measurement, the reference
// in column 0. A sample is measured by typing its reference and pressing Start
// Measurement (F9): the window finds or adds the sample's row and runs the
// averaged-measurement dialog, whose corrected value the sensor's window writes
// into the row.
//
// This class holds what the three windows do alike: the table and its growth,
// the reference box and the sample search, the zero offered after a file was
// opened, the overwrite question, the 1500-sample limit, the range options,
// the window's opening and Close with its unsaved-data question. Each sensor's
// window adds its own controls and supplies its rules through the virtual
// functions below.
class BatchMeasureWindow : public DataSetDialog {
    Q_OBJECT
public:
    // The opening steps, run once the window is shown: the table from
    // `content` when a file is being opened, otherwise (null) a new data set on
    // a freshly reset and zeroed meter (unless a container measurement has just
    // zeroed it); then the labels and the data menus. The reset and zero run as
    // a job: this returns once the job has started, and its end finishes the
    // opening.
    void openDataSet(const DataFileContent *content) override;

    // DataSetWindow
    const DataSetModel &model() const override { return *m_model; }
    void focusDataWindow() override;

    DataGrid *table() const { return m_table; }
    // True while a meter command or the averaged-measurement dialog runs.
    bool commandRunning() const { return meterBusy() || m_averaging; }
    BatchCommand::Phase phase() const { return m_phase; }

    // Called with the averaged-measurement dialog right before it runs modally.
    using AverageDialogHook = std::function<void(AveragedMeasurementDialog &)>;
    void setAverageDialogHook(AverageDialogHook hook) { m_averageDialogHook = std::move(hook); }

public Q_SLOTS:
    void startMeasurement();
    void closeCommand() override;
    // Escape answers Close.
    void reject() override;

protected:
    BatchMeasureWindow(MainWindow &window, const BatchSensor &sensor);

    // What a sensor's window checks before a sample is measured: the message
    // (title "Error") and the box that gets the focus.
    struct Refusal {
        QString text;
        QWidget *focus;
    };

    bool keepOpenForCommand() override;

    // --- the sensor's rules ---

    // Headings, settings lines and the sensor's own controls, from the state.
    virtual void showSensorSettings() = 0;
    // Heads the table's columns as the sensor table says; a column kept for
    // mass-specific data sets only stays unheaded in a volume-specific one.
    void showColumnHeadings();
    // "Drift warning level set to 5", with the sensor's level.
    QString driftLevelText() const;
    // The container correction line of a sensor that has one: the container's
    // susceptibility in the sensor's units, or that there is no correction.
    QString containerText() const;
    // Checks the sensor's own boxes once the reference is known to be there.
    virtual std::optional<Refusal> refuseSampleEntry() { return std::nullopt; }
    // The question asked before the sample in `row` is measured again, or none
    // when the row has no value the measurement would replace.
    virtual std::optional<QString> overwriteQuestion(int row, const QString &reference) const = 0;
    // Whether the table scrolls a sample already listed to its top before the
    // overwrite question.
    virtual bool scrollsToListedSample() const { return true; }
    // What the averaged-measurement dialog reads from this window's boxes.
    virtual AvgMeasureInput averageInput(const QString &reference) const;
    // Writes the value the averaged-measurement dialog saved into `row`, with
    // the spread of the readings it is the average of. Returns false when the
    // window went away meanwhile (a message box runs an event loop).
    virtual bool recordReading(int row, float value, const ReadingSpread &spread) = 0;
    // Empties the boxes once a value is taken.
    virtual void clearEntry();
    // A click on `row` (a sample row or the heading row) before its reference
    // is copied into the Reference box.
    virtual void rowClicked(int row) { Q_UNUSED(row) }
    // Every change of the Reference box, with the row whose reference it now
    // equals (the current row first), or 0.
    virtual void referenceMatched(int row) { Q_UNUSED(row) }

    // The messages whose line breaks differ between the sensors.
    virtual QString zeroOfferText() const;
    virtual QString maximumText() const;
    // A range constant ("1.0") as the range question and status line show it.
    virtual QString rangeText(const QString &constant) const;

    // --- building blocks for the sensors' windows ---

    QLineEdit *referenceBox() const { return m_reference; }
    // The data set, for what the table does not write: spreads and notes.
    DataSetModel &dataModel() const { return *m_model; }
    // The "QM5 Meter" frame's grid: row 0 units, row 1 range; a sensor adds
    // rows below.
    QGridLayout *meterGrid() const { return m_meterGrid; }
    // A labelled box under the reference box in the "Measurement Control"
    // frame, with a unit label after it; `labels`, when given, receives the
    // caption and the unit label.
    QLineEdit *addEntryRow(
        const QString &label, const QString &boxName, const QString &unit, QLabel **labels);
    // A line of the "Settings and Adjustments" frame.
    QLabel *addSettingsLine(const QString &name);
    // A widget under the table, as wide as the table.
    void addBelowTable(QWidget *widget);
    // Tab order in reading order: the table; the range options, then
    // `meterOptions`; the reference box, then `entryBoxes` in the order they are
    // filled; Start Measurement; Close. A sensor's window calls it once it has
    // added its controls.
    void orderTabChain(const QList<QWidget *> &meterOptions, const QList<QWidget *> &entryBoxes);

    // The opening's last step, once the table is filled and any opening zero
    // has ended: what a sensor's window adds to the opened data set.
    virtual void dataSetOpened() { }

    // Zeroes the meter in `phase` (a zero phase, the window disabled) and
    // resets it first when `reset`, through startZeroWithBaseline: only a zero
    // that worked sets the zero baseline at the current time and MeterZeroed; a
    // failed one (reported by the meter) leaves MeterZeroed false, so the next
    // Start Measurement offers the zero again. The job's end brings the window
    // back to Idle (enabled) and calls `then` with whether the zero worked. It
    // may end before this returns, and a window deleted meanwhile is not called
    // back: a caller does nothing after it.
    void zeroMeter(BatchCommand::Phase phase, bool reset, std::function<void(bool zeroed)> then);

private:
    void buildWindow();
    // Units, range options and the sensor's settings, from the state.
    void showSettings();
    void tableClicked(int row);
    void referenceChanged(const QString &text);
    void rangeClicked(float range);
    void finishStart(bool focusReference);
    // The opening steps after the table is filled (and the opening zero, which
    // `zeroFailed` tells about, has ended).
    void finishOpening(bool zeroFailed);
    // Enters `phase`: the window disabled while the meter works, enabled when
    // back to Idle.
    void setPhase(BatchCommand::Phase phase);
    bool meterBusy() const { return BatchCommand::controlsFor(m_phase).meterBusy; }
    // The 1500-sample message, then Start Measurement stays off.
    // Whether a reading column of the row holds a value.
    bool rowHasReading(int row) const;
    void reachMaximum();
    void refuse(const Refusal &refusal);

    BatchSensor m_sensor;
    BatchCommand::Phase m_phase = BatchCommand::Phase::Idle;
    bool m_averaging = false;
    AverageDialogHook m_averageDialogHook;

    DataSetModel *m_model = nullptr;
    DataGrid *m_table = nullptr; // a view of m_model
    QLabel *m_unitsLabel = nullptr;
    QRadioButton *m_range01 = nullptr;
    QRadioButton *m_range10 = nullptr;
    QLineEdit *m_reference = nullptr;
    QPushButton *m_startButton = nullptr; // Command2
    QPushButton *m_closeButton = nullptr; // Command3
    QGridLayout *m_meterGrid = nullptr;
    QGridLayout *m_entryGrid = nullptr;
    QVBoxLayout *m_settingsLines = nullptr;
    QVBoxLayout *m_left = nullptr;
};
