#pragma once

#include "app/SetupDialog.h"

#include <functional>

class BatchMeasureWindow;
class MainWindow;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QRadioButton;
struct AppState;
struct DataFileContent;

// What a batch setup dialog needs to know of its sensor.
struct BatchSetupSensor {
    // The dialog's objectName ("frmQM5TSetup") and caption.
    QString dialogName;
    QString caption;
    // The sensor code set in ActiveSensor by OK; its entry in the sensor table
    // gives the drift level, units and range settings the dialog edits.
    QString code;
};

// The setup dialog of a batch sensor (QM5T, QM5D, QM5F): batch reference, drift
// warning level, meter units and range, and whatever options the sensor adds.
// Its OK stores them, runs the sensor's correction dialogs, and opens the
// measurement window, hiding itself behind it; it stays open, hidden, until the
// data set's windows are all closed. Options take effect the moment they are
// clicked; Cancel does not undo them.
class BatchSetupDialog : public SetupDialog {
    Q_OBJECT
public:
    // The opening steps: fills the controls from the settings (unless a file is
    // being opened: `content` not null) and locks the main window's menus for
    // the data set.
    void prepare(const DataFileContent *content = nullptr);
    // Opens the sensor's measurement window in front of this dialog and hides
    // the dialog: after OK (a new data set, `content` null), or (the dialog
    // never shown) for a data set read from a file.
    void showMeasureWindow(const DataFileContent *content);

    // Called with each correction dialog right before it runs modally.
    using CorrectionDialogHook = std::function<void(QDialog &)>;
    void setCorrectionDialogHook(CorrectionDialogHook hook) { m_hook = std::move(hook); }

public Q_SLOTS:
    void confirm() override;

protected:
    BatchSetupDialog(MainWindow &window, const BatchSetupSensor &sensor);

    // Selects the sensor's own options from the settings (a new data set only).
    virtual void showSensorOptions() { }
    // Runs the sensor's correction dialogs after OK has stored the batch
    // reference and drift level. False when this dialog went away meanwhile.
    virtual bool runCorrectionDialogs() { return true; }
    // The question before the meter is reset and zeroed.
    virtual QString removeSampleText() const;
    virtual BatchMeasureWindow *makeMeasureWindow() = 0;

    // Where the option frames stand, two to a row; Units and Range are placed
    // by each sensor.
    QGridLayout *frameGrid() const { return m_frames; }
    // Tab order: the batch reference, the drift level, the options of
    // `frames` (given as they stand, row by row), OK and Cancel. Each sensor's
    // dialog calls it once its frames are placed.
    void orderTabChain(const QList<QGroupBox *> &frames);
    // Runs a correction dialog modally and deletes it. False when this dialog
    // went away meanwhile.
    [[nodiscard]] bool runModal(QDialog *dialog);

private:
    BatchSetupSensor m_sensor;
    CorrectionDialogHook m_hook;
    QLineEdit *m_batchReference = nullptr; // Refer
    QLineEdit *m_driftLevelBox = nullptr; // dwl
    QGridLayout *m_frames = nullptr;
};
