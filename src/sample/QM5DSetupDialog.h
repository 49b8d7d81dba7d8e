#pragma once

#include "sample/BatchSetupDialog.h"

// The QM5D setup dialog: besides the batch settings, the measurement type
// (volume- or mass-specific) and the container correction. Its OK asks for the
// sample volume or the container mass, then the container susceptibility when
// the container correction is chosen.
class QM5DSetupDialog : public BatchSetupDialog {
    Q_OBJECT
public:
    explicit QM5DSetupDialog(MainWindow &window);

protected:
    void showSensorOptions() override;
    bool runCorrectionDialogs() override;
    BatchMeasureWindow *makeMeasureWindow() override;

private:
    QRadioButton *m_volumeSpecific = nullptr; // OptionW1
    QRadioButton *m_massSpecific = nullptr; // OptionW2
    QRadioButton *m_noContainer = nullptr; // OptionC1
    QRadioButton *m_container = nullptr; // OptionC2
};
