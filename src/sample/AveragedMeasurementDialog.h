#pragma once

#include "app/AppContext.h"
#include "dataset/DataSetModel.h"
#include "sample/AvgMeasureHeading.h"
#include "sample/AvgMeasurePhase.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

class BusyGuard;
class MeterJob;
struct MeterResult;

class DataGrid;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

// The averaged air–sample–air measurement of one sample (or, in ContainerMode,
// of the empty container). Each cycle reads the air, the sample and the air
// again, subtracts the air value interpolated at the moment of the sample
// reading, applies the sensor's corrections and, once accepted, lists the value.
// Save hands back the average of the listed values; Cancel hands back none.
// Opened modally by the batch measurement windows and the container dialogs.
//
// Its meter commands run as jobs: a button sets the phase, starts the command
// and returns; the command's end carries the step on. No event loop runs
// inside the dialog for a meter command (its message boxes are modal).
class AveragedMeasurementDialog : public QDialog {
    Q_OBJECT
public:
    AveragedMeasurementDialog(
        const AppContext &context, const AvgMeasureInput &input, QWidget *parent = nullptr);
    ~AveragedMeasurementDialog() override;

    // Called with the dialog right before it runs modally.
    using Hook = std::function<void(AveragedMeasurementDialog &)>;
    // What one run of the dialog hands back to the window that opened it.
    struct Outcome {
        // False when the calling window went away while the dialog ran: the
        // caller must then touch none of its members.
        bool callerAlive = false;
        // The value saved, or none when the measurement was cancelled (or the
        // dialog went away without an answer).
        std::optional<float> value;
        // The count and standard deviation of the values behind `value`.
        ReadingSpread spread;
    };
    // Runs a dialog modally over `parent` with `busy` true meanwhile (after
    // `hook`, when set), and deletes it. When `parent` went away meanwhile,
    // `busy`, one of its members, is left alone.
    [[nodiscard]] static Outcome runOver(QWidget *parent, const AppContext &context,
        const AvgMeasureInput &input, const Hook &hook, bool &busy);

    int sampleCount() const { return m_sampleCount; }
    // The average of the values listed, or none while the list is empty.
    std::optional<double> sampleAverage() const { return m_sampleAverage; }
    double sampleStdDev() const { return m_sampleStdDev; }
    float fillFactor() const { return m_fillFactor; }
    // True while a meter command runs (the dialog is disabled meanwhile).
    bool meterBusy() const { return m_phase != AvgMeasure::Phase::Idle; }
    AvgMeasure::Phase phase() const { return m_phase; }
    // The value of the cycle under way: the sample reading, and once the last
    // air has corrected it, the value offered for the list.
    float cycleValue() const { return m_cycleValue; }
    // What Save handed back; none before the dialog ends and after Cancel.
    std::optional<float> savedValue() const { return m_savedValue; }

public Q_SLOTS:
    void firstAir();
    void measureSample();
    void lastAir();
    void saveValue();
    void cancelMeasurement();
    void resetZero();
    void clearAll();

    // Escape answers Cancel.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    struct Reading {
        double value;
        double time;
    };
    using ReadingStep = void (AveragedMeasurementDialog::*)(std::optional<Reading> reading);
    using ZeroStep = void (AveragedMeasurementDialog::*)(bool zeroed);
    // What a step changes before its meter reading: the enabled state of the
    // cycle's buttons and the sample value shown.
    struct CycleControls {
        bool firstAir;
        bool sample;
        bool lastAir;
        bool save;
        bool resetZero;
        bool clearAll;
        QString sampleValue;
    };

    void buildWindow();
    void fillHeading();
    void setPhase(AvgMeasure::Phase phase);
    // Starts a reading in `phase`; `then` gets it with the clock time right
    // after it, or nothing when the reading failed (the meter has told the
    // user), once the dialog is back in Idle.
    void readMeter(AvgMeasure::Phase phase, ReadingStep then);
    // Starts a zero in `phase`; `then` learns whether it worked.
    void zeroMeter(AvgMeasure::Phase phase, ZeroStep then);
    void runJob(AvgMeasure::Phase phase, MeterJob *job,
        std::function<void(const MeterResult &result)> then);
    void firstAirRead(std::optional<Reading> air);
    void sampleRead(std::optional<Reading> sample);
    // The last air reading taken: NewAir, its time and AirDrift.
    void takeNewAir(const Reading &air);
    void lastAirRead(std::optional<Reading> air);
    void anotherAirRead(std::optional<Reading> air);
    // Neither a failed reading nor an air reading the user rejected enters the
    // drift correction.
    void lastAirNotTaken();
    // True when the air drift is beyond the sensor's drift warning level.
    bool driftBeyondLevel() const;
    // The drift warning; true when the user keeps the air reading.
    bool driftAccepted(const QString &rejectText);
    // Corrects the sample reading with the last air and offers the value.
    void correctWithLastAir();
    void resetZeroDone(bool zeroed);
    void clearAllZeroed(bool zeroed);
    CycleControls cycleControls() const;
    // A step whose reading failed is not taken: the dialog is enabled with its
    // controls as `before` and the focus on the step's `button`, to try again.
    void restoreCycle(const CycleControls &before, QPushButton *button);
    // The corrected value is not taken: the last air becomes the new baseline
    // and the cycle may start again.
    void dropValue();
    void acceptValue();
    void showStatistics();
    void setZeroBaseline();
    void finish(std::optional<float> result);
    QString reading(float value) const;
    QString removeWhat() const;
    void status(const QString &text);

    AppContext m_context;
    AvgMeasureInput m_input;
    int m_sampleCount = 0;
    std::optional<double> m_sampleAverage;
    float m_cycleValue = 0;
    std::optional<float> m_savedValue;
    double m_sampleStdDev = 0;
    float m_fillFactor = 1.0f;
    AvgMeasure::Phase m_phase = AvgMeasure::Phase::Idle;
    std::unique_ptr<BusyGuard> m_busyPointer;
    bool m_finishing = false;
    // The step in progress: its controls before it, and the last air's.
    CycleControls m_before {};
    float m_newAirBefore = 0;
    float m_airDriftBefore = 0;
    float m_driftLevel = 0;
    double m_airTime = 0;

    QPushButton *m_firstAir = nullptr; // Command6
    QPushButton *m_sample = nullptr; // Command2
    QPushButton *m_lastAir = nullptr; // Command4
    QPushButton *m_save = nullptr; // Command3
    QPushButton *m_resetZero = nullptr; // Command1
    QPushButton *m_clearAll = nullptr; // Command5
    QPushButton *m_cancel = nullptr; // Command7
    QLabel *m_firstAirValue = nullptr;
    QLabel *m_sampleValue = nullptr;
    QLabel *m_lastAirValue = nullptr;
    QCheckBox *m_confirm = nullptr;
    DataGrid *m_table = nullptr;
    QLabel *m_measurementsLabel = nullptr;
    QLabel *m_noMeasurements = nullptr;
    QLabel *m_valueLabel = nullptr;
    QLabel *m_average = nullptr;
    QLabel *m_stdDevLabel = nullptr;
    QLabel *m_stdDev = nullptr;
    QLabel *m_unitsRangeValue = nullptr;
    QLabel *m_referenceValue = nullptr;
    QLabel *m_thirdCaption = nullptr;
    QLabel *m_thirdValue = nullptr;
    QLabel *m_settingLine1 = nullptr;
    QLabel *m_settingLine2 = nullptr;
    QLabel *m_settingLine3 = nullptr;
};
