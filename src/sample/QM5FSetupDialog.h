#pragma once

#include "sample/BatchSetupDialog.h"

// The QM5F setup dialog: besides the batch settings, the container correction.
// Its OK asks for the container susceptibility when the correction is chosen.
class QM5FSetupDialog : public BatchSetupDialog {
    Q_OBJECT
public:
    explicit QM5FSetupDialog(MainWindow &window);

protected:
    void showSensorOptions() override;
    bool runCorrectionDialogs() override;
    BatchMeasureWindow *makeMeasureWindow() override;

private:
    QRadioButton *m_noContainer = nullptr; // OptionC1
    QRadioButton *m_container = nullptr; // OptionC2
};
