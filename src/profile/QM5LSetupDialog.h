#pragma once

#include "profile/ProfileSetupDialog.h"

// The QM5L core-logging setup: the shared profile setup with the core and sensor
// diameters and the choice of the automatic diameter correction. Its OK refuses
// diameters for which the correction has no meaning, and always asks for the
// core to be taken out before the meter is reset.
class QM5LSetupDialog : public ProfileSetupDialog {
    Q_OBJECT
public:
    explicit QM5LSetupDialog(MainWindow &window);

protected:
    QList<QWidget *> addOwnRows(QFormLayout *fields) override;
    QList<QGroupBox *> addOwnFrames(QVBoxLayout *layout) override;
    void showOwnSettings(AppState &state) override;
    bool takeOwnSettings(AppState &state) override;
    bool confirmMeterReset(AppState &state) override;

private:
    QLineEdit *m_coreDiameter = nullptr; // Text3
    QLineEdit *m_sensorDiameter = nullptr; // Text2
    QRadioButton *m_noCorrection = nullptr; // OptionD1
    QRadioButton *m_automaticCorrection = nullptr; // OptionD2
};
