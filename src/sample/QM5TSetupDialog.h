#pragma once

#include <QDialog>

class MainWindow;
class QLineEdit;
class QRadioButton;

// The QM5T setup dialog: batch reference, drift warning level, meter units and
// range. Its OK opens the measurement window and hides the dialog behind it;
// the dialog stays open, hidden, until the data set's windows are all closed.
class QM5TSetupDialog : public QDialog {
    Q_OBJECT
public:
    explicit QM5TSetupDialog(MainWindow &window);

    // The opening steps: fills the controls from the settings (unless a file is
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
    void selectRange(float range);

    MainWindow &m_window;
    QLineEdit *m_batchReference = nullptr;
    QLineEdit *m_driftLevelBox = nullptr;
    QRadioButton *m_unitsSI = nullptr;
    QRadioButton *m_unitsCGS = nullptr;
    QRadioButton *m_range01 = nullptr;
    QRadioButton *m_range10 = nullptr;
};
