#pragma once

#include "app/AppContext.h"
#include "sample/AvgMeasureHeading.h"

#include <QDialog>

#include <functional>
#include <optional>

class DataGrid;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

// The averaged air–sample–air measurement of one sample (or, in ContainerMode,
// of the empty container). Each cycle reads the air, the sample and the air
// again, subtracts the air value interpolated at the moment of the sample
// reading, applies the sensor's corrections and, once accepted, lists the value.
// Save hands the average of the listed values back in AvgResult; Cancel hands
// back NoAverage. Opened modally by the batch measurement windows and the
// container dialogs.
class AveragedMeasurementDialog : public QDialog {
    Q_OBJECT
public:
    AveragedMeasurementDialog(
        const AppContext &context, const AvgMeasureInput &input, QWidget *parent = nullptr);

    // Called with the dialog right before it runs modally.
    using Hook = std::function<void(AveragedMeasurementDialog &)>;
    // Runs a dialog modally over `parent` with `busy` true meanwhile (after
    // `hook`, when set), and deletes it. False when `parent` went away
    // meanwhile: `busy`, one of its members, is then left alone.
    [[nodiscard]] static bool runOver(QWidget *parent, const AppContext &context,
        const AvgMeasureInput &input, const Hook &hook, bool &busy);

    int sampleCount() const { return m_sampleCount; }
    double sampleAverage() const { return m_sampleAverage; }
    double sampleStdDev() const { return m_sampleStdDev; }
    float fillFactor() const { return m_fillFactor; }
    // True while a meter command runs (the dialog is disabled meanwhile).
    bool meterBusy() const { return m_meterBusy; }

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
    // Reads the meter with the dialog disabled. False when the dialog was deleted
    // meanwhile: the caller returns at once and touches nothing. Otherwise
    // `reading` holds the reading with the clock time right after it, or is
    // empty when the reading failed (the meter has told the user).
    [[nodiscard]] bool readMeter(std::optional<Reading> &reading);
    // Zeroes the meter with the dialog disabled. False when the dialog was
    // deleted meanwhile; otherwise `zeroed` tells whether the zero worked.
    [[nodiscard]] bool zeroMeter(bool &zeroed);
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
    void finish(float result);
    QString reading(float value) const;
    QString removeWhat() const;
    void status(const QString &text);

    AppContext m_context;
    AvgMeasureInput m_input;
    int m_sampleCount = 0;
    double m_sampleAverage;
    double m_sampleStdDev = 0;
    float m_fillFactor = 1.0f;
    bool m_meterBusy = false;
    bool m_finishing = false;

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
