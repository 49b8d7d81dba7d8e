#pragma once

#include <QDialog>

class MainWindow;
class QRadioButton;

// The drift test's setup dialog: the meter units and range of the test ("DTUnits"
// and "DTRange"). Its OK opens the test window and hides the dialog behind it;
// the dialog stays open, hidden, until the data set's windows are all closed.
class DriftTestSetupDialog : public QDialog {
    Q_OBJECT
public:
    explicit DriftTestSetupDialog(MainWindow &window);

    // The opening steps: selects the options from the settings (unless a file is
    // being opened) and locks the main window's menus for the data set.
    void prepare();

public Q_SLOTS:
    void confirm();
    void cancelSetup();
    // Escape answers Cancel.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    MainWindow &m_window;
    QRadioButton *m_unitsSI = nullptr; // OptionU1
    QRadioButton *m_unitsCGS = nullptr; // OptionU2
    QRadioButton *m_range01 = nullptr; // OptionR1
    QRadioButton *m_range10 = nullptr; // OptionR2
};
