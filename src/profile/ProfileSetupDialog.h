#pragma once

#include "app/SetupDialog.h"

class MainWindow;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QVBoxLayout;
struct AppState;
struct DataFileContent;
struct ProfileMembers;

// What the three profile setup dialogs share: the reference, drift warning level
// and interval boxes with the interval units, the meter's units and range, OK
// and Cancel. OK checks the boxes in turn (values taken before a refused box
// stay in the state), runs the sensor's own checks and its last question, then
// opens the profile window and hides the dialog behind it; the dialog stays
// open, hidden, until the data set's windows are all closed.
class ProfileSetupDialog : public SetupDialog {
    Q_OBJECT
public:
    // The opening steps: the controls show the settings, the main window's menus
    // are locked for the data set. While a file is being opened (`content` not
    // null) the meter's zero state is left alone.
    void prepare(const DataFileContent *content = nullptr);

public Q_SLOTS:
    void confirm() override;

protected:
    // The dialog's own texts.
    struct Texts {
        QString objectName; // frmQM5LSetup
        QString caption;
        QString referenceLabel;
        QString intervalLabel;
        QString intervalRefused;
    };
    ProfileSetupDialog(MainWindow &window, const ProfileMembers &members, const Texts &texts);

    // Builds the controls; a sensor's own rows and frames are added by its
    // dialog through the two hooks below, before the buttons. Each hook returns
    // what it added, in the order Tab visits it: the boxes as they are filled,
    // the frames from top to bottom.
    void build();
    virtual QList<QWidget *> addOwnRows(class QFormLayout *) { return {}; }
    virtual QList<QGroupBox *> addOwnFrames(QVBoxLayout *) { return {}; }
    // Shows the sensor's own settings when the dialog opens.
    virtual void showOwnSettings(AppState &) { }
    // Takes and checks the sensor's own boxes at OK; false stops the OK.
    virtual bool takeOwnSettings(AppState &) { return true; }
    // The sensor's last question before the meter is reset; false stops the OK.
    virtual bool confirmMeterReset(AppState &) = 0;

    // Shows an "Error" message and puts the focus in `box` (if still there).
    void refuse(const QString &text, QLineEdit *box);
    // An OK and Cancel question titled "Warning"; true for OK, false also when
    // the dialog went away while it was asked.
    bool askWarning(const QString &text);
    // A right-aligned number box.
    QLineEdit *numberBox(const QString &name);

    const ProfileMembers &m_members;
    const Texts m_texts;

private:
    QLineEdit *m_reference = nullptr; // Refer
    QLineEdit *m_driftLevelBox = nullptr; // dwl
    QLineEdit *m_intervalBox = nullptr; // Text1
    QComboBox *m_intervalUnits = nullptr; // Combo2
};
