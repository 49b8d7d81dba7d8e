#pragma once

#include "app/AppContext.h"

#include <QDialog>

#include <functional>

class AveragedMeasurementDialog;
class QLabel;
class QLineEdit;
class QPushButton;
struct AppState;

// What a container dialog needs to know of its sensor.
struct ContainerSensor {
    // The dialog's objectName ("frmQM5DContainer") and caption.
    QString dialogName;
    QString caption;
    // The sensor code: its entry in the sensor table gives its units setting
    // and where the container susceptibility is kept in each unit system.
    QString code;
    // Whether F9 presses Start Measurement.
    bool f9Measures;
};

// The container susceptibility correction of a laboratory sensor: the
// susceptibility of the empty sample container, typed or measured with the
// averaged-measurement dialog in ContainerMode, is stored in both unit systems.
// The dialog closes only through OK; Escape starts a measurement.
class ContainerCorrectionDialog : public QDialog {
    Q_OBJECT
public:
    // Called with the averaged-measurement dialog right before it runs modally.
    using AverageDialogHook = std::function<void(AveragedMeasurementDialog &)>;
    void setAverageDialogHook(AverageDialogHook hook) { m_averageDialogHook = std::move(hook); }

public Q_SLOTS:
    void startMeasurement();
    void confirm();
    // Escape presses Start Measurement, the dialog's cancel button.
    void reject() override;

protected:
    ContainerCorrectionDialog(
        const AppContext &context, const ContainerSensor &sensor, QWidget *parent);

    // The value the box proposes when the dialog opens, in the sensor's units
    // ("SI" or "CGS").
    virtual QString proposedValue(bool cgs) const = 0;
    // The opening steps; the sensor's dialog runs them once it is built.
    void fillOnOpening();

    const AppContext &context() const { return m_context; }

    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void status(const QString &text);
    // Start Measurement once the meter's reset and zero have ended: the
    // averaged measurement of the empty container, on a meter that was zeroed.
    void measureContainer(bool zeroed);

    AppContext m_context;
    ContainerSensor m_sensor;
    AverageDialogHook m_averageDialogHook;
    QLineEdit *m_container = nullptr; // Container
    QLabel *m_unitsLabel = nullptr; // Label2
    QPushButton *m_measure = nullptr; // Command2
    QPushButton *m_ok = nullptr; // Command5
    bool m_busy = false;
    bool m_finishing = false;
};
