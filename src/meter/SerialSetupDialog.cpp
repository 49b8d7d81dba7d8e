/*
 * A dialog that writes each choice straight into the shared AppState reached through m_context,
 * and reports it on the status line. The baud options store "Baud", warning first for 9600. The
 * port options store "Com" and show that number's device in an editable combo box. Editing the box
 * stores the device path into the ComDevice field of the current number. Item texts may carry a
 * permission mark, while item data holds the bare path, and devicePath maps one to the other.
 * m_showingDevice keeps the dialog's own edits from being stored back, and done saves every
 * setting however the dialog closes.
 */
#include "meter/SerialSetupDialog.h"

#include "app/AppState.h"
#include "app/Settings.h"
#include "app/StatusLine.h"
#include "app/WindowKind.h"
#include "meter/MeterRules.h"
#include "platform/Prompter.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// A pointer into state so an edit writes that port's own device field. It is null for numbers
// outside 1 to 4, which deviceEdited then skips.
QString *deviceField(AppState &state, int com)
{
    switch (com) {
    case 1:
        return &state.ComDevice1;
    case 2:
        return &state.ComDevice2;
    case 3:
        return &state.ComDevice3;
    case 4:
        return &state.ComDevice4;
    default:
        return nullptr;
    }
}
} // namespace

SerialSetupDialog::SerialSetupDialog(
    const AppContext &context, const QList<PortChoice> &ports, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , m_ports(ports)
{
    setObjectName(QStringLiteral("frmSerialSetup"));
    setWindowTitle(QStringLiteral("Computer Serial Port Configuration"));
    // No window-menu box, no close button; a dialog has no task-bar entry.
    makeFixedDialog(*this);

    auto *label = new QLabel(QStringLiteral("Select Baud rate and the serial port  to which the "
                                            "QM5 meter is connected to"),
        this);
    label->setObjectName(QStringLiteral("Label1"));
    label->setWordWrap(true);

    auto *baudFrame = new QGroupBox(QStringLiteral("QM5 Baud Rate"), this);
    auto *baudLayout = new QVBoxLayout(baudFrame);
    const char *baudTexts[] = { "1200", "9600" };
    // toggled fires both when a button turns on and when it turns off; only turning on counts.
    // Option 0 is 1200 and option 1 is 9600.
    for (int i = 0; i < 2; ++i) {
        m_baud[i] = new QRadioButton(QString::fromLatin1(baudTexts[i]), baudFrame);
        m_baud[i]->setObjectName(QStringLiteral("OptionBR%1").arg(i + 1));
        baudLayout->addWidget(m_baud[i]);
        connect(m_baud[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                baudChosen(i);
        });
    }
    baudLayout->addStretch(1);

    auto *portFrame = new QGroupBox(QStringLiteral("Computer Port"), this);
    auto *portLayout = new QGridLayout(portFrame);
    for (int i = 0; i < 4; ++i) {
        m_com[i] = new QRadioButton(QStringLiteral("COM%1").arg(i + 1), portFrame);
        m_com[i]->setObjectName(QStringLiteral("OptionCP%1").arg(i + 1));
        // Lays the four ports out two to a row: COM1 and COM2 on row 0, COM3 and COM4 on row 1.
        portLayout->addWidget(m_com[i], i / 2, i % 2);
        connect(m_com[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                portChosen(i + 1);
        });
    }
    m_deviceLabel = new QLabel(portFrame);
    m_deviceLabel->setObjectName(QStringLiteral("DeviceLabel"));
    m_device = new QComboBox(portFrame);
    m_device->setObjectName(QStringLiteral("PortDevice"));
    // The box is editable so any device path can be typed. NoInsert keeps typed text out of the
    // item list.
    m_device->setEditable(true);
    m_device->setInsertPolicy(QComboBox::NoInsert);
    m_device->setMinimumContentsLength(28);
    m_device->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_deviceLabel->setBuddy(m_device);
    // An item shows its path and whether the user may open it; the path alone
    // goes into the field and into the settings.
    for (const PortChoice &port : m_ports) {
        m_device->addItem(portChoiceText(port), port.path);
        m_device->setItemData(m_device->count() - 1, port.description, Qt::ToolTipRole);
    }
    m_deviceInfo = new QLabel(portFrame);
    m_deviceInfo->setObjectName(QStringLiteral("PortInfo"));
    m_deviceInfo->setWordWrap(true);
    QFont small = m_deviceInfo->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    m_deviceInfo->setFont(small);
    portLayout->addWidget(m_deviceLabel, 2, 0, 1, 2);
    portLayout->addWidget(m_device, 3, 0, 1, 2);
    portLayout->addWidget(m_deviceInfo, 4, 0, 1, 2);
    // currentIndexChanged and activated both lead to itemChosen. activated also fires when the
    // item already shown is picked again, so the marked text still gives way to the bare path.
    connect(m_device, &QComboBox::currentTextChanged, this, &SerialSetupDialog::deviceEdited);
    connect(m_device, &QComboBox::currentIndexChanged, this, &SerialSetupDialog::itemChosen);
    connect(m_device, &QComboBox::activated, this, &SerialSetupDialog::itemChosen);

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("Command1"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("Command2"));
    m_cancel->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    // Escape rejects a QDialog: it answers Cancel.
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    auto *frames = new QHBoxLayout;
    frames->addWidget(baudFrame);
    frames->addWidget(portFrame, 1);
    frames->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addLayout(frames);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Opening selects the options of the settings, and runs their actions.
    const AppState &state = *m_context.state;
    // Checking a button here emits toggled and runs baudChosen. A "Baud" other than the two values
    // leaves neither option checked and the state as it was.
    if (state.Baud == QLatin1String("1200"))
        m_baud[0]->setChecked(true);
    else if (state.Baud == QLatin1String("9600"))
        m_baud[1]->setChecked(true);
    // No button is checked yet, so checking one emits toggled and runs portChosen. An out-of-range
    // "Com" calls portChosen(0) directly, which disables the field and leaves "Com" unchanged.
    if (state.Com >= 1 && state.Com <= 4)
        m_com[state.Com - 1]->setChecked(true);
    else
        portChosen(0);
}

void SerialSetupDialog::baudChosen(int option)
{
    AppState &state = *m_context.state;
    if (option == 0) {
        state.Baud = QStringLiteral("1200");
        m_context.status->setInstructions(QStringLiteral("Baud rate set to 1200"));
        return;
    }
    // The warning is shown before the baud rate is stored, and its answer is not used.
    m_context.prompter->ask(Prompt { QStringLiteral("Warning"),
        QStringLiteral("The default baud rate for QM5 meters is 1200\n\n9600 is only available on "
                       "meters where 9600 baud is specified in the Options panel on the rear of "
                       "the meter."),
        PromptButtons::Ok, PromptAnswer::Ok });
    state.Baud = QStringLiteral("9600");
    m_context.status->setInstructions(QStringLiteral("Baud rate set to 9600"));
}

void SerialSetupDialog::portChosen(int com)
{
    AppState &state = *m_context.state;
    const bool valid = com >= 1 && com <= 4;
    if (valid) {
        state.Com = qint16(com);
        m_context.status->setInstructions(QStringLiteral("Com Port %1 selected").arg(com));
    }
    // Show the device of the chosen number without storing it back.
    m_showingDevice = true;
    m_deviceLabel->setText(
        valid ? QStringLiteral("&Device for COM%1:").arg(com) : QStringLiteral("&Device:"));
    m_device->setEnabled(valid);
    m_device->setEditText(valid ? MeterRules::portDevice(state, com) : QString());
    m_showingDevice = false;
    showDeviceInfo();
}

// The trimmed text is matched against the item texts exactly. For example, "/dev/ttyUSB0 (no
// permission)" gives "/dev/ttyUSB0", and text that matches no item comes back trimmed.
QString SerialSetupDialog::devicePath(const QString &text) const
{
    const QString trimmed = text.trimmed();
    const int item = m_device->findText(trimmed, Qt::MatchExactly);
    return item >= 0 ? m_device->itemData(item).toString() : trimmed;
}

// The comparison skips a replacement that would change nothing. When it does replace, setEditText
// emits currentTextChanged, and deviceEdited stores the bare path.
void SerialSetupDialog::itemChosen(int item)
{
    // The combo box puts the item's text, mark and all, into the field.
    if (item >= 0 && m_device->currentText() != m_device->itemData(item).toString())
        m_device->setEditText(m_device->itemData(item).toString());
}

void SerialSetupDialog::deviceEdited(const QString &text)
{
    if (m_showingDevice)
        return;
    // The device is stored under the number now chosen in state.Com; nothing is stored while that
    // number is outside 1 to 4.
    if (QString *field = deviceField(*m_context.state, m_context.state->Com))
        *field = devicePath(text);
    showDeviceInfo();
}

void SerialSetupDialog::showDeviceInfo()
{
    // The info text comes from the port list first. Failing that, an empty path reads "No device
    // chosen", and a missing file whose path does not start with "COM" reads "Not present now". A
    // missing permission is then marked on top of either.
    const QString path = devicePath(m_device->currentText());
    QString info = describePort(m_ports, path);
    if (info.isEmpty()) {
        if (path.isEmpty())
            info = QStringLiteral("No device chosen");
        else if (!QFileInfo::exists(path) && !path.startsWith(QLatin1String("COM")))
            info = QStringLiteral("Not present now");
    }
    if (portNoPermission(m_ports, path))
        info = info.isEmpty() ? QStringLiteral("No permission")
                              : info + QStringLiteral(" (no permission)");
    m_deviceInfo->setText(info);
}

// Runs on every close. Settings are saved before the dialog closes, and the parent window is
// activated afterwards.
void SerialSetupDialog::done(int result)
{
    // Closing, by OK, Cancel or Escape, keeps every choice already made.
    SaveAllSettings(*m_context.state, *m_context.settings, m_context.busy);
    m_context.status->setInstructions(QString());
    QDialog::done(result);
    if (QWidget *main = parentWidget())
        main->activateWindow();
}
