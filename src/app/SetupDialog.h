#pragma once

#include <QDialog>

class DataSetDialog;
class MainWindow;
class QCloseEvent;
class QGroupBox;
class QHBoxLayout;
class QPushButton;
class QRadioButton;
struct AppState;
struct DataFileContent;

// What the setup dialogs of a data set (the batch, profile and drift-test
// setups) do alike: a modeless data-set window owned by the main window and
// deleted on close; the meter's units and range options, stored the moment they
// are clicked (Cancel does not undo them); OK and Cancel; and the opening of
// the data set's window, behind which the dialog waits hidden until the data
// set's windows are all closed. Each dialog keeps its own boxes and rules.
class SetupDialog : public QDialog {
    Q_OBJECT
public Q_SLOTS:
    virtual void confirm() = 0;
    void cancelSetup();
    // Escape answers Cancel.
    void reject() override;

protected:
    // `name` is the dialog's objectName, `caption` its title.
    SetupDialog(MainWindow &window, const QString &name, const QString &caption);

    AppState &state() const;
    MainWindow &mainWindow() const { return m_window; }

    // A frame of two exclusive options named and captioned as given; `first`
    // and `second` receive them.
    QGroupBox *makeOptionFrame(const QString &title, const QString &firstName,
        const QString &firstCaption, const QString &secondName, const QString &secondCaption,
        QRadioButton **first, QRadioButton **second);
    // The "QM5 Meter Units" (OptionU1 SI, OptionU2 CGS) and "QM5 Meter Range"
    // (OptionR1 0.1, OptionR2 1.0) frames; a click on an option stores it in
    // the state's `units` or `range`.
    void makeMeterOptions(QString AppState::*units, float AppState::*range);
    QGroupBox *unitsFrame() const { return m_unitsFrame; }
    QGroupBox *rangeFrame() const { return m_rangeFrame; }
    // Selects the options that stand for `units` and `range` (neither for a
    // value no option stands for) and captions the range options with the
    // screen separator.
    void showMeterOptions(const QString &units, float range);

    // How Enter acts on the buttons. OkDefault: OK is the default button, so
    // Enter in a box confirms; otherwise OK takes Enter only when it has the
    // focus. CancelAutoDefault: Cancel takes Enter when it has the focus.
    enum ButtonOption { OkDefault = 0x1, CancelAutoDefault = 0x2 };
    // OK (Command5) and Cancel (Command3) at the right of a row; OK runs
    // confirm, Cancel cancelSetup.
    QHBoxLayout *makeOkCancelRow(int options);
    // Tab order: the boxes `fields`, the options of each of `frames`, OK and
    // Cancel. Called once the dialog's controls are all made.
    void orderTabChain(const QList<QWidget *> &fields, const QList<QGroupBox *> &frames);

    // Locks the main window's menus for the data set and asks for the settings.
    void lockMenusForSetup();
    // Opens the data set's window in front of this dialog and hides the dialog;
    // the window is filled from `content`, or starts a new data set when null.
    void openDataSetWindow(DataSetDialog *window, const DataFileContent *content);

    // Ends the setup; the main window gets the focus back.
    void closeEvent(QCloseEvent *event) override;

private:
    MainWindow &m_window;
    QGroupBox *m_unitsFrame = nullptr;
    QGroupBox *m_rangeFrame = nullptr;
    QRadioButton *m_unitsSI = nullptr; // OptionU1
    QRadioButton *m_unitsCGS = nullptr; // OptionU2
    QRadioButton *m_range01 = nullptr; // OptionR1
    QRadioButton *m_range10 = nullptr; // OptionR2
    QPushButton *m_ok = nullptr; // Command5
    QPushButton *m_cancel = nullptr; // Command3
};
