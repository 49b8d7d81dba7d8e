#pragma once

#include "profile/ProfileSetupDialog.h"

// The QM5S surface-scanning setup: the shared profile setup with the scanning
// alignment, which is recorded with the data and not used in the measurements.
class QM5SSetupDialog : public ProfileSetupDialog {
    Q_OBJECT
public:
    explicit QM5SSetupDialog(MainWindow &window);

protected:
    QList<QGroupBox *> addOwnFrames(QVBoxLayout *layout) override;
    void showOwnSettings(AppState &state) override;
    bool confirmMeterReset(AppState &state) override;

private:
    QRadioButton *m_coreAxis = nullptr; // OptionA1
    QRadioButton *m_strata = nullptr; // OptionA2
};
