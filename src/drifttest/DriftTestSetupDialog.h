#pragma once

#include "app/SetupDialog.h"

class MainWindow;
struct DataFileContent;

// The drift test's setup dialog: the meter units and range of the test ("DTUnits"
// and "DTRange"). Its OK opens the test window and hides the dialog behind it;
// the dialog stays open, hidden, until the data set's windows are all closed.
class DriftTestSetupDialog : public SetupDialog {
    Q_OBJECT
public:
    explicit DriftTestSetupDialog(MainWindow &window);

    // The opening steps: selects the options from the settings (unless a file is
    // being opened: `content` not null) and locks the main window's menus for
    // the data set.
    void prepare(const DataFileContent *content = nullptr);

public Q_SLOTS:
    void confirm() override;

protected:
    void closeEvent(QCloseEvent *event) override;
};
