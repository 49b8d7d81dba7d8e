#pragma once

#include "app/AppContext.h"
#include "meter/PortList.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

// The serial port setup: the meter's baud rate, the computer's port COM1 to
// COM4 and the device each port number stands for. Every choice is stored the
// moment it is made; closing the dialog, by OK or Cancel, saves all settings.
class SerialSetupDialog : public QDialog {
    Q_OBJECT
public:
    // Selects the options of "Baud" and "Com", which runs their actions (the
    // 9600 warning among them) before the dialog shows. `ports` are the serial
    // ports offered for the device of the selected number.
    SerialSetupDialog(
        const AppContext &context, const QList<PortChoice> &ports, QWidget *parent = nullptr);

    void done(int result) override;

private:
    void baudChosen(int option);
    void portChosen(int com);
    void itemChosen(int item);
    void deviceEdited(const QString &text);
    // The device a text of the field stands for: an item's path, or the text.
    QString devicePath(const QString &text) const;
    void showDeviceInfo();

    AppContext m_context;
    QList<PortChoice> m_ports;
    QRadioButton *m_baud[2];
    QRadioButton *m_com[4];
    QLabel *m_deviceLabel;
    QComboBox *m_device;
    QLabel *m_deviceInfo;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    bool m_showingDevice = false;
};
