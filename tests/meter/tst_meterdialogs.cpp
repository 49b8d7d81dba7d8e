// The port setup dialog and the communications test, driven as a user would,
// over the protocol on a scripted port and a fake clock.

#include "MeterRig.h"

#include "app/MainWindow.h"
#include "app/Settings.h"
#include "meter/MeterWiring.h"
#include "meter/SerialSetupDialog.h"
#include "meter/SerialTestDialog.h"
#include "support/WindowChecks.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

namespace {
// Expected text of the prompt raised when 9600 baud is chosen, both on opening and by a click.
const QString Warning9600 = QStringLiteral(
    "The default baud rate for QM5 meters is 1200\n\n9600 is only available on meters where 9600 "
    "baud is specified in the Options panel on the rear of the meter.");

// Finds a control by object name anywhere under w, for example "Command1", and aborts the whole
// run when it is missing, so no later line follows a null pointer.
template <class T> T *child(QWidget &w, const char *name)
{
    T *found = w.findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

// The rig of the communications test: the meter's commands run as jobs from
// the event loop, on the timeline's alarms, as in the application.
struct TestRig : MeterRig {
    // Must be set before any dialog starts a command; runCommand below then advances the fake time
    // only by turning the event loop.
    TestRig() { timeline.runInEventLoop(true); }
    ~TestRig()
    {
        // No command waited through the Waiter, that is in an event loop of its
        // own inside the click.
        QVERIFY2(timeline.calls.isEmpty(), "a command waited in a nested event loop");
    }
};

// Lets the fake time pass, one turn of the event loop at a time, until the
// dialog's command has ended (the dialog is enabled again) and no further: the
// clock then reads the command's end.
void runCommand(QWidget &dialog)
{
    // Capped at 100000 turns, so a command that never ends fails the QVERIFY below instead of
    // hanging the test.
    for (int turn = 0; !dialog.isEnabled() && turn < 100000; ++turn)
        QCoreApplication::processEvents();
    QVERIFY(dialog.isEnabled());
}

// Two device choices: a by-id path and a tty path, both with the same description.
QList<PortChoice> somePorts()
{
    return { { QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R-if00-port0"),
                 QStringLiteral("FT232R USB UART (FTDI)") },
        { QStringLiteral("/dev/ttyUSB0"), QStringLiteral("FT232R USB UART (FTDI)") } };
}
} // namespace

// Slots named setup... drive SerialSetupDialog, those named test... drive SerialTestDialog, and
// the last ones go through the main window.
class MeterDialogsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void setupShowsItsTexts();
    void setupOpeningRunsTheOptionsActions();
    void setupOpeningAt9600Warns();
    void setupComChoiceSurvivesCancel();
    void setupBaudChoices();
    void setupDeviceOfEachPort();
    void setupEscapeSavesToo();
    void setupMarksDevicesWithoutPermission();

    void testShowsItsTexts();
    void testZeroBorrowsTheQM5DSlot();
    void testRangeChange_data();
    void testRangeChange();
    void testMeasureAtRange01();
    void testMeasureByF9InSystemNumberForm_data();
    void testMeasureByF9InSystemNumberForm();
    void testMeasureTimeOutShowsDashes();
    void testMeasureFailureShowsDashes_data();
    void testMeasureFailureShowsDashes();
    void testPermissionFailureSaysWhatToDo();
    void testZeroFailureShowsNoZero_data();
    void testZeroFailureShowsNoZero();
    void testCloseRefusedWhileCommandRuns();
    void testDeletedDuringCommand_data();
    void testDeletedDuringCommand();
    void testCloseClearsTheStatus();
    void testTitleShowsInFull();

    void dialogsFromTheMenuAreOwnedByTheMainWindow_data();
    void dialogsFromTheMenuAreOwnedByTheMainWindow();

    void installMeterGivesTheMainWindowAMeter();
};

// Checks captions, object names and flags.
void MeterDialogsTest::setupShowsItsTexts()
{
    MeterRig rig;
    SerialSetupDialog dialog(rig.context, somePorts());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Computer Serial Port Configuration"));
    QCOMPARE(child<QLabel>(dialog, "Label1")->text(),
        QStringLiteral("Select Baud rate and the serial port  to which the QM5 meter is "
                       "connected to"));
    QCOMPARE(child<QRadioButton>(dialog, "OptionBR1")->text(), QStringLiteral("1200"));
    QCOMPARE(child<QRadioButton>(dialog, "OptionBR2")->text(), QStringLiteral("9600"));
    for (int i = 1; i <= 4; ++i)
        QCOMPARE(dialog.findChild<QRadioButton *>(QStringLiteral("OptionCP%1").arg(i))->text(),
            QStringLiteral("COM%1").arg(i));
    QCOMPARE(child<QPushButton>(dialog, "Command1")->text(), QStringLiteral("OK"));
    QVERIFY(child<QPushButton>(dialog, "Command1")->isDefault());
    QCOMPARE(child<QPushButton>(dialog, "Command2")->text(), QStringLiteral("&Cancel"));
    QStringList frames;
    for (QGroupBox *box : dialog.findChildren<QGroupBox *>())
        frames.append(box->title());
    QCOMPARE(frames, QStringList({ "QM5 Baud Rate", "Computer Port" }));
    // Neither the system menu nor the close box is offered, so the dialog is left by its buttons
    // or by Escape.
    QVERIFY(!(dialog.windowFlags() & Qt::WindowSystemMenuHint));
    QVERIFY(!(dialog.windowFlags() & Qt::WindowCloseButtonHint));
}

// Opening runs the action of each checked option, so both messages enter the status history, baud
// first. The device box then shows COM3's device from the rig's state.
void MeterDialogsTest::setupOpeningRunsTheOptionsActions()
{
    MeterRig rig;
    SerialSetupDialog dialog(rig.context, somePorts());
    QVERIFY(child<QRadioButton>(dialog, "OptionBR1")->isChecked());
    QVERIFY(child<QRadioButton>(dialog, "OptionCP3")->isChecked());
    QCOMPARE(rig.status.history, QStringList({ "Baud rate set to 1200", "Com Port 3 selected" }));
    QCOMPARE(
        child<QComboBox>(dialog, "PortDevice")->currentText(), QStringLiteral("/dev/ttyTEST3"));
}

void MeterDialogsTest::setupOpeningAt9600Warns()
{
    MeterRig rig;
    // A stored 9600 checks OptionBR2 on opening, and this raises the warning once before the
    // constructor returns. That is why the answer is queued before the dialog exists.
    rig.state.Baud = QStringLiteral("9600");
    rig.prompter.answer(PromptAnswer::Ok, [](const Prompt &p) {
        QCOMPARE(p.title, QStringLiteral("Warning"));
        QCOMPARE(p.text, Warning9600);
        QCOMPARE(p.buttons, PromptButtons::Ok);
    });
    SerialSetupDialog dialog(rig.context, {});
    QCOMPARE(rig.prompter.asked.size(), 1);
    QVERIFY(child<QRadioButton>(dialog, "OptionBR2")->isChecked());
    // Answering OK keeps 9600.
    QCOMPARE(rig.state.Baud, QStringLiteral("9600"));
    QCOMPARE(rig.status.history.first(), QStringLiteral("Baud rate set to 9600"));
}

// Choosing COM3 changes the state at once. Cancel then closes with Rejected, yet keeps the choice
// and saves every setting.
void MeterDialogsTest::setupComChoiceSurvivesCancel()
{
    MeterRig rig;
    rig.state.Com = 1;
    SerialSetupDialog dialog(rig.context, {});
    dialog.show();
    child<QRadioButton>(dialog, "OptionCP3")->click();
    // qint16 matches the type QCOMPARE sees for Com; an int literal would not compare.
    QCOMPARE(rig.state.Com, qint16(3));
    QCOMPARE(rig.status.instructions(), QStringLiteral("Com Port 3 selected"));
    QTest::mouseClick(child<QPushButton>(dialog, "Command2"), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(rig.state.Com, qint16(3));
    // The settings hold the port number as text.
    QCOMPARE(rig.settings.values.value(QStringLiteral("Com")), QStringLiteral("3"));
    // All settings are saved, not only the one changed.
    QCOMPARE(rig.settings.values.size(), int(settingKeys().size() + portDeviceKeys().size()));
    // Closing clears the status line.
    QCOMPARE(rig.status.instructions(), QString());
}

void MeterDialogsTest::setupBaudChoices()
{
    MeterRig rig;
    SerialSetupDialog dialog(rig.context, {});
    dialog.show();
    // Only the click on 9600 raises the prompt; the click back to 1200 raises none, as the asked
    // count of 1 confirms.
    rig.prompter.answer(PromptAnswer::Ok, [](const Prompt &p) { QCOMPARE(p.text, Warning9600); });
    child<QRadioButton>(dialog, "OptionBR2")->click();
    QCOMPARE(rig.state.Baud, QStringLiteral("9600"));
    QCOMPARE(rig.status.instructions(), QStringLiteral("Baud rate set to 9600"));
    child<QRadioButton>(dialog, "OptionBR1")->click();
    QCOMPARE(rig.state.Baud, QStringLiteral("1200"));
    QCOMPARE(rig.status.instructions(), QStringLiteral("Baud rate set to 1200"));
    QTest::mouseClick(child<QPushButton>(dialog, "Command1"), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // OK saves the baud as it stands in the state.
    QCOMPARE(rig.settings.values.value(QStringLiteral("Baud")), QStringLiteral("1200"));
    QCOMPARE(rig.prompter.asked.size(), 1);
}

// Each COM port keeps its own device. Picking from the list or typing changes only the checked
// port's device, and OK saves them all.
void MeterDialogsTest::setupDeviceOfEachPort()
{
    MeterRig rig;
    rig.state.ComDevice2 = QStringLiteral("/dev/ttyS1");
    SerialSetupDialog dialog(rig.context, somePorts());
    dialog.show();
    auto *device = child<QComboBox>(dialog, "PortDevice");
    // Both choices of somePorts(), in the given order.
    QCOMPARE(device->count(), 2);
    QCOMPARE(device->itemText(0), QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R-if00-port0"));

    // A port of the list for COM3.
    device->setCurrentIndex(1);
    QCOMPARE(rig.state.ComDevice3, QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(child<QLabel>(dialog, "PortInfo")->text(), QStringLiteral("FT232R USB UART (FTDI)"));
    // COM2 shows its own device, and a typed path is taken as it is.
    child<QRadioButton>(dialog, "OptionCP2")->click();
    QCOMPARE(device->currentText(), QStringLiteral("/dev/ttyS1"));
    QCOMPARE(rig.state.ComDevice3, QStringLiteral("/dev/ttyUSB0"));
    // The text is selected first so the typed path replaces it; each keystroke updates ComDevice2,
    // so it ends equal to the whole path.
    device->lineEdit()->selectAll();
    QTest::keyClicks(device->lineEdit(), QStringLiteral("/dev/pts/7"));
    QCOMPARE(rig.state.ComDevice2, QStringLiteral("/dev/pts/7"));
    QCOMPARE(rig.state.Com, qint16(2));
    QTest::mouseClick(child<QPushButton>(dialog, "Command1"), Qt::LeftButton);
    QCOMPARE(rig.settings.values.value(QStringLiteral("ComDevice2")), QStringLiteral("/dev/pts/7"));
    QCOMPARE(
        rig.settings.values.value(QStringLiteral("ComDevice3")), QStringLiteral("/dev/ttyUSB0"));
}

// Escape rejects the dialog as Cancel does, and the settings are saved all the same.
void MeterDialogsTest::setupEscapeSavesToo()
{
    MeterRig rig;
    SerialSetupDialog dialog(rig.context, {});
    dialog.show();
    child<QRadioButton>(dialog, "OptionCP4")->click();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(rig.settings.values.value(QStringLiteral("Com")), QStringLiteral("4"));
}

// Choices without permission carry " (no permission)" in the list and in the info label, but only
// the bare path reaches the field and the state.
void MeterDialogsTest::setupMarksDevicesWithoutPermission()
{
    MeterRig rig;
    QList<PortChoice> ports = somePorts();
    ports[0].noPermission = true;
    ports[1].noPermission = true;
    // A third choice with an empty description.
    ports.append({ QStringLiteral("/dev/ttyACM0"), QString() });
    SerialSetupDialog dialog(rig.context, ports);
    dialog.show();
    auto *device = child<QComboBox>(dialog, "PortDevice");
    auto *info = child<QLabel>(dialog, "PortInfo");
    QCOMPARE(device->itemText(0),
        QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R-if00-port0 (no permission)"));
    QCOMPARE(device->itemText(1), QStringLiteral("/dev/ttyUSB0 (no permission)"));
    QCOMPARE(device->itemText(2), QStringLiteral("/dev/ttyACM0"));

    // Chosen from the list, the path alone goes into the field and the settings.
    device->setCurrentIndex(1);
    QCOMPARE(device->currentText(), QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(rig.state.ComDevice3, QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(info->text(), QStringLiteral("FT232R USB UART (FTDI) (no permission)"));
    device->setCurrentIndex(2);
    QCOMPARE(rig.state.ComDevice3, QStringLiteral("/dev/ttyACM0"));
    QVERIFY2(!info->text().contains(QLatin1String("permission")), qPrintable(info->text()));

    // Chosen again from the open list while the field holds another path: the
    // combo box puts the item's text back into the field.
    device->setEditText(QStringLiteral("/dev/pts/3"));
    // Text typed in the field is stored at once.
    QCOMPARE(rig.state.ComDevice3, QStringLiteral("/dev/pts/3"));
    // Index 1 is made current first, so choosing the same item from the popup is no change of
    // index; what is checked is that the field still gets the item's bare path back.
    device->setCurrentIndex(1);
    device->setEditText(QStringLiteral("/dev/pts/3"));
    device->showPopup();
    QAbstractItemView *list = device->view();
    // Clicks the centre of row 1 in the popup's view.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
        list->visualRect(list->model()->index(1, 0)).center());
    // The popup does not close at once, so this polls until it is hidden.
    QTRY_VERIFY(!list->isVisible());
    QCOMPARE(device->currentText(), QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(rig.state.ComDevice3, QStringLiteral("/dev/ttyUSB0"));
}

// The reading starts as dashes in 24-point bold, range 1.0 is checked, and testRange() agrees with
// it.
void MeterDialogsTest::testShowsItsTexts()
{
    TestRig rig;
    SerialTestDialog dialog(rig.context, *rig.meter);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Serial Port Communications Test"));
    auto *reading = child<QLabel>(dialog, "Reading");
    QCOMPARE(reading->text(), QStringLiteral("----"));
    QCOMPARE(reading->font().pointSize(), 24);
    QVERIFY(reading->font().bold());
    QCOMPARE(child<QRadioButton>(dialog, "OptionR1")->text(), QStringLiteral("0.1"));
    QCOMPARE(child<QRadioButton>(dialog, "OptionR2")->text(), QStringLiteral("1.0"));
    QVERIFY(child<QRadioButton>(dialog, "OptionR2")->isChecked());
    QCOMPARE(child<QPushButton>(dialog, "Command1")->text(), QStringLiteral("&Zero"));
    QVERIFY(child<QPushButton>(dialog, "Command1")->isDefault());
    QCOMPARE(child<QPushButton>(dialog, "Command2")->text(), QStringLiteral("&Measure (F9)"));
    QCOMPARE(child<QPushButton>(dialog, "Command3")->text(), QStringLiteral("&Close"));
    // testRange() returns float, so the literal is 1.0f to give QCOMPARE one type.
    QCOMPARE(dialog.testRange(), 1.0f);
}

// Zero borrows the QM5D slot at SI and range 1.0 for as long as it runs, whatever the stored CGS
// and 0.1. Afterwards it puts those back and empties ActiveSensor.
void MeterDialogsTest::testZeroBorrowsTheQM5DSlot()
{
    TestRig rig;
    rig.state.QM5DUnits = QStringLiteral("CGS");
    rig.state.QM5DRange = 0.1f;
    SerialTestDialog dialog(rig.context, *rig.meter);
    dialog.show();
    // What the protocol sees while the commands wait.
    QStringList seen;
    // Runs while a command waits, so seen records the slot, the reading and the enabled flag
    // mid-command; removeDuplicates below leaves one entry when none of them changed.
    rig.timeline.onUserEvents = [&] {
        seen.append(QStringLiteral("%1 %2 %3 %4 %5")
                        .arg(rig.state.ActiveSensor, rig.state.QM5DUnits)
                        .arg(rig.state.QM5DRange)
                        .arg(child<QLabel>(dialog, "Reading")->text())
                        .arg(dialog.isEnabled()));
    };
    const double start = rig.clock.now();
    QTest::mouseClick(child<QPushButton>(dialog, "Command1"), Qt::LeftButton);
    runCommand(dialog);

    QCOMPARE(rig.port.writes, QList<QByteArray>({ "TR", "ZR" }));
    QVERIFY(!seen.isEmpty());
    seen.removeDuplicates();
    // During the wait the slot is QM5D in SI at range 1, the reading shows ":", and the dialog is
    // disabled (its flag prints as 0).
    QCOMPARE(seen, QStringList({ "QM5D SI 1 : 0" }));
    // QM5D in SI at range 1.0: 1.5072 s + 1 s for each command.
    QCOMPARE(rig.clock.now() - start, 2 * 2.5072);
    QCOMPARE(child<QLabel>(dialog, "Reading")->text(), QStringLiteral("0000"));
    // The stored CGS and 0.1 come back once the command ends.
    QCOMPARE(rig.state.QM5DUnits, QStringLiteral("CGS"));
    QCOMPARE(rig.state.QM5DRange, 0.1f);
    QCOMPARE(rig.state.ActiveSensor, QString());
    QVERIFY(dialog.isEnabled());
    QCOMPARE(rig.status.instructions(), QStringLiteral("Check QM5 meter is set to zero"));
}

void MeterDialogsTest::testRangeChange_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
}

void MeterDialogsTest::testRangeChange()
{
    QFETCH(bool, confirm);
    TestRig rig;
    const QString unitsBefore = rig.state.QM5DUnits;
    const float rangeBefore = rig.state.QM5DRange;
    SerialTestDialog dialog(rig.context, *rig.meter);
    dialog.show();
    // A click on the range in use does nothing.
    child<QRadioButton>(dialog, "OptionR2")->click();
    QVERIFY(rig.prompter.asked.isEmpty());

    // OK runs a reset and a zero at the new range. Cancel sends nothing and leaves the buttons as
    // they were.
    rig.prompter.answer(confirm ? PromptAnswer::Ok : PromptAnswer::Cancel, [](const Prompt &p) {
        QCOMPARE(p.title, QStringLiteral("Warning"));
        QCOMPARE(p.buttons, PromptButtons::OkCancel);
        QCOMPARE(p.text,
            QStringLiteral("Remove sample from sensor and set Range switch on meter "
                           "to 0.1\r\nThen press OK.  Zero will be reset."));
    });
    const double start = rig.clock.now();
    child<QRadioButton>(dialog, "OptionR1")->click();
    runCommand(dialog);
    if (confirm) {
        QCOMPARE(dialog.testRange(), 0.1f);
        QVERIFY(child<QRadioButton>(dialog, "OptionR1")->isChecked());
        QCOMPARE(rig.port.writes, QList<QByteArray>({ "TR", "ZR" }));
        // QM5D in SI at range 0.1: 15.072 s + 1 s for each command.
        QCOMPARE(rig.clock.now() - start, 2 * 16.072);
        QCOMPARE(child<QLabel>(dialog, "Reading")->text(), QStringLiteral("000.0"));
        QCOMPARE(rig.status.instructions(), QStringLiteral("Range now set to x0.1"));
        // The 15.072 s wait is shown rounded to one decimal.
        QVERIFY(
            rig.status.history.contains(QStringLiteral("Waiting 15.1 s for QM5 meter to zero")));
    } else {
        QCOMPARE(dialog.testRange(), 1.0f);
        QVERIFY(child<QRadioButton>(dialog, "OptionR2")->isChecked());
        QVERIFY(!child<QRadioButton>(dialog, "OptionR1")->isChecked());
        // Cancel writes nothing to the port.
        QVERIFY(rig.port.writes.isEmpty());
        QCOMPARE(rig.status.instructions(), QStringLiteral("Range still x1.0"));
    }
    // In both cases the stored QM5D units and range are untouched; the test range lives in the
    // dialog only.
    QCOMPARE(rig.state.QM5DUnits, unitsBefore);
    QCOMPARE(rig.state.QM5DRange, rangeBefore);

    if (confirm) {
        // And back to 1.0.
        rig.prompter.answer(PromptAnswer::Cancel, [](const Prompt &p) {
            QVERIFY(p.text.contains(QLatin1String("on meter to 1.0\r\n")));
        });
        // Cancelling the change back to 1.0 keeps 0.1 checked.
        child<QRadioButton>(dialog, "OptionR2")->click();
        QVERIFY(child<QRadioButton>(dialog, "OptionR1")->isChecked());
        QCOMPARE(rig.status.instructions(), QStringLiteral("Range still x0.1"));
    }
}

// Range 0.1 is confirmed first, then a measure runs; the meter's raw 1234 is shown as 123.4 at
// that range.
void MeterDialogsTest::testMeasureAtRange01()
{
    TestRig rig;
    rig.state.QM5DRange = 1.0f;
    rig.state.QM5DUnits = QStringLiteral("CGS");
    SerialTestDialog dialog(rig.context, *rig.meter);
    dialog.show();
    // The range prompt is answered OK without checks.
    rig.prompter.answer(PromptAnswer::Ok);
    child<QRadioButton>(dialog, "OptionR1")->click();
    runCommand(dialog);
    // The reply the meter gives to the measure.
    rig.answer("  1234\r\n");
    QString shownMeanwhile;
    rig.timeline.onUserEvents = [&] { shownMeanwhile = child<QLabel>(dialog, "Reading")->text(); };
    QTest::mouseClick(child<QPushButton>(dialog, "Command2"), Qt::LeftButton);
    runCommand(dialog);
    QCOMPARE(shownMeanwhile, QStringLiteral("  : . "));
    QCOMPARE(child<QLabel>(dialog, "Reading")->text(), QStringLiteral("123.4"));
    QCOMPARE(rig.status.instructions(),
        QStringLiteral("Check measurements on meter and displayed above agree"));
    QCOMPARE(rig.state.QM5DRange, 1.0f);
    QCOMPARE(rig.state.QM5DUnits, QStringLiteral("CGS"));
    QCOMPARE(rig.state.ActiveSensor, QString());
}

// Rows cross the system's decimal separator with the screen's. Captions follow the screen one and
// the reading the system one, so -2.5 is shown as -2,5 under a system comma.
void MeterDialogsTest::testMeasureByF9InSystemNumberForm_data()
{
    QTest::addColumn<QString>("localeSeparator");
    QTest::addColumn<QString>("screenSeparator");
    QTest::addColumn<QString>("captions");
    QTest::addColumn<QString>("shown");
    // The range captions follow the screen separator; the reading is written as
    // the operating system writes a number.
    QTest::newRow("system period, screen comma") << "."
                                                 << ","
                                                 << "0,1 1,0"
                                                 << "-2.5";
    QTest::newRow("system comma, screen period") << ","
                                                 << "."
                                                 << "0.1 1.0"
                                                 << "-2,5";
    QTest::newRow("both comma") << ","
                                << ","
                                << "0,1 1,0"
                                << "-2,5";
}

void MeterDialogsTest::testMeasureByF9InSystemNumberForm()
{
    QFETCH(QString, localeSeparator);
    QFETCH(QString, screenSeparator);
    QFETCH(QString, captions);
    QFETCH(QString, shown);
    TestRig rig;
    rig.state.LocaleSeparator = localeSeparator;
    rig.state.DecimalSeparatorScreen = screenSeparator;
    SerialTestDialog dialog(rig.context, *rig.meter);
    dialog.show();
    QCOMPARE(child<QRadioButton>(dialog, "OptionR1")->text() + " "
            + child<QRadioButton>(dialog, "OptionR2")->text(),
        captions);
    // The dialog is made active before F9 is sent, and the key goes to a radio button, not to the
    // measure button.
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    rig.answer("  -2.5\r\n");
    QString shownMeanwhile;
    rig.timeline.onUserEvents = [&] { shownMeanwhile = child<QLabel>(dialog, "Reading")->text(); };
    QTest::keyClick(child<QRadioButton>(dialog, "OptionR2"), Qt::Key_F9);
    runCommand(dialog);
    // A measure at range 1.0 writes T then MR, unlike the TR and ZR of a zero.
    QCOMPARE(rig.port.writes, QList<QByteArray>({ "T", "MR" }));
    QCOMPARE(shownMeanwhile, QStringLiteral(":"));
    QCOMPARE(child<QLabel>(dialog, "Reading")->text(), shown);
}

// With no reply queued, the measure gets no answer. While the error prompt is up the reading is
// already dashes.
void MeterDialogsTest::testMeasureTimeOutShowsDashes()
{
    TestRig rig;
    SerialTestDialog dialog(rig.context, *rig.meter);
    dialog.show();
    rig.prompter.answer(PromptAnswer::Ok, [&](const Prompt &p) {
        QCOMPARE(p.title, QStringLiteral("Communications Error"));
        QCOMPARE(child<QLabel>(dialog, "Reading")->text(), QStringLiteral("----"));
    });
    QTest::mouseClick(child<QPushButton>(dialog, "Command2"), Qt::LeftButton);
    runCommand(dialog);
    QCOMPARE(rig.prompter.asked.size(), 1);
    QCOMPARE(child<QLabel>(dialog, "Reading")->text(), QStringLiteral("----"));
    // The status line keeps the failure.
    QCOMPARE(rig.status.instructions(), QStringLiteral("No response from meter"));
    QVERIFY(dialog.isEnabled());
    QCOMPARE(rig.state.QM5DRange, 1.0f);
    QCOMPARE(rig.state.QM5DUnits, QStringLiteral("SI"));
}

void MeterDialogsTest::testMeasureFailureShowsDashes_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("status");
    QTest::newRow("port error") << "open"
                                << "Communications error";
    QTest::newRow("reply without a number") << "abcdef"
                                            << "No number in reply from meter";
}

void MeterDialogsTest::testMeasureFailureShowsDashes()
{
    QFETCH(QString, fault);
    QFETCH(QString, status);
    TestRig rig;
    // "open" makes the port fail to open; any other fault text is given as the meter's reply.
    if (fault == QLatin1String("open"))
        rig.port.failOpen(2, QStringLiteral("Permission denied"));
    else
        rig.answer(fault.toLatin1());
    SerialTestDialog dialog(rig.context, *rig.meter);
    dialog.show();
    // A reading shown before must not survive a failed one.
    child<QLabel>(dialog, "Reading")->setText(QStringLiteral("12.3"));
    rig.prompter.answer(PromptAnswer::Ok);
    QTest::mouseClick(child<QPushButton>(dialog, "Command2"), Qt::LeftButton);
    runCommand(dialog);
    QCOMPARE(rig.prompter.asked.size(), 1);
    // Both faults raise a prompt titled Error, unlike the Communications Error of a measure with
    // no reply.
    QCOMPARE(rig.prompter.asked.first().title, QStringLiteral("Error"));
    QCOMPARE(child<QLabel>(dialog, "Reading")->text(), QStringLiteral("----"));
    QCOMPARE(rig.status.instructions(), status);
    QVERIFY(dialog.isEnabled());
    QCOMPARE(rig.state.ActiveSensor, QString());
}

void MeterDialogsTest::testPermissionFailureSaysWhatToDo()
{
    TestRig rig;
    // The prompt joins its lines with CR LF, where the command line's message uses LF.
    rig.port.failOpenDenied({ QStringLiteral("alice"), QStringLiteral("dialout"), true, false });
    SerialTestDialog dialog(rig.context, *rig.meter);
    dialog.show();
    rig.prompter.answer(PromptAnswer::Ok);
    QTest::mouseClick(child<QPushButton>(dialog, "Command2"), Qt::LeftButton);
    runCommand(dialog);
    QCOMPARE(rig.prompter.texts(),
        QStringList({ QStringLiteral(
            "Communications error [No 2 Permission denied] on port /dev/ttyTEST3\r\n/dev/ttyTEST3: "
            "permission denied. Add your user to the 'dialout' group (sudo usermod -aG dialout "
            "alice) and log in again.\r\n\r\nCheck connections and port settings, then "
            "re-try.  You may have selected a port which is not available.") }));
    QCOMPARE(child<QLabel>(dialog, "Reading")->text(), QStringLiteral("----"));
}

void MeterDialogsTest::testZeroFailureShowsNoZero_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("messages");
    // A bad port: a message for the reset and one for the zero.
    QTest::newRow("bad port") << "open" << 2;
    QTest::newRow("unplugged during the zero") << "unplug" << 1;
}

void MeterDialogsTest::testZeroFailureShowsNoZero()
{
    QFETCH(QString, fault);
    QFETCH(int, messages);
    TestRig rig;
    if (fault == QLatin1String("open"))
        rig.port.failOpen(2, QStringLiteral("Permission denied"));
    else
        rig.port.unplugAfter("ZR", 0.5);
    SerialTestDialog dialog(rig.context, *rig.meter);
    dialog.show();
    // One OK answer is queued for each prompt expected; the asked count below shows that no more
    // came.
    for (int i = 0; i < messages; ++i)
        rig.prompter.answer(PromptAnswer::Ok);
    QTest::mouseClick(child<QPushButton>(dialog, "Command1"), Qt::LeftButton);
    runCommand(dialog);
    QCOMPARE(rig.prompter.asked.size(), messages);
    QCOMPARE(child<QLabel>(dialog, "Reading")->text(), QStringLiteral("----"));
    QCOMPARE(rig.status.instructions(), QStringLiteral("Communications error"));
    QVERIFY(dialog.isEnabled());
    QCOMPARE(rig.state.ActiveSensor, QString());
    QCOMPARE(rig.state.QM5DRange, 1.0f);
}

// A running measure keeps the dialog disabled, and close() and reject() both leave it shown until
// the measure ends.
void MeterDialogsTest::testCloseRefusedWhileCommandRuns()
{
    TestRig rig;
    rig.answer("  12.3\r\n");
    SerialTestDialog dialog(rig.context, *rig.meter);
    dialog.show();
    QTest::mouseClick(child<QPushButton>(dialog, "Command2"), Qt::LeftButton);
    // The measure runs on: the window's close box and Escape change nothing.
    QVERIFY(!dialog.isEnabled());
    // close() returns false because the close is refused.
    QVERIFY(!dialog.close());
    dialog.reject();
    QVERIFY(dialog.isVisible());
    runCommand(dialog);
    QCOMPARE(child<QLabel>(dialog, "Reading")->text(), QStringLiteral("12.3"));
    // Once the command has ended, close() succeeds.
    QVERIFY(dialog.close());
}

void MeterDialogsTest::testDeletedDuringCommand_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QList<QByteArray>>("writes");
    QTest::addColumn<QString>("ownStatus");
    // Deleted during the reset's wait: the zero that would follow it is never
    // sent.
    QTest::newRow("zero") << "Command1" << QList<QByteArray>({ "TR" })
                          << "Check QM5 meter is set to zero";
    QTest::newRow("measure") << "Command2" << QList<QByteArray>({ "T", "MR" })
                             << "Check measurements on meter and displayed above agree";
}

void MeterDialogsTest::testDeletedDuringCommand()
{
    QFETCH(QString, button);
    QFETCH(QList<QByteArray>, writes);
    QFETCH(QString, ownStatus);
    TestRig rig;
    rig.state.QM5DUnits = QStringLiteral("CGS");
    rig.state.QM5DRange = 0.1f;
    rig.answer("  12.3\r\n", 1.0);
    // Made on the heap and watched by QPointer, which turns null on deletion, so the lambda and
    // QTRY_VERIFY can tell when the dialog is gone.
    QPointer<SerialTestDialog> dialog = new SerialTestDialog(rig.context, *rig.meter);
    dialog->show();
    // Deleted (the application quitting) while the meter has the command: in the
    // reset's wait, or while the measure waits for its reply.
    QString slotAfterDelete;
    rig.timeline.onUserEvents = [&] {
        // Deletes the dialog the first time the writes so far equal the row's, which is during the
        // wait of the row's command. The slot is read straight after the deletion.
        if (dialog && rig.port.writes == writes) {
            delete dialog.data();
            slotAfterDelete = QStringLiteral("[%1] %2 %3")
                                  .arg(rig.state.ActiveSensor, rig.state.QM5DUnits)
                                  .arg(rig.state.QM5DRange);
        }
    };
    QTest::mouseClick(child<QPushButton>(*dialog, qPrintable(button)), Qt::LeftButton);
    // Straight after the click, the command holds the QM5D slot.
    QCOMPARE(rig.state.ActiveSensor, QStringLiteral("QM5D"));
    QTRY_VERIFY(!dialog);
    // Empty sensor and the stored CGS 0.1: the slot was given back as the dialog was deleted,
    // before the command itself ended.
    QCOMPARE(slotAfterDelete, QStringLiteral("[] CGS 0.1"));

    // The command ends without the dialog, and nothing follows it.
    QTRY_VERIFY(!rig.port.isOpen());
    // Runs the fake time 60 s on, so any step still queued would have written by now.
    rig.timeline.runUntil(rig.clock.now() + 60);
    QCOMPARE(rig.port.writes, writes);
    // The status that the dialog sets after its own command never appears.
    QVERIFY(!rig.status.history.contains(ownStatus));
    QCOMPARE(rig.state.ActiveSensor, QString());
    QCOMPARE(rig.state.QM5DUnits, QStringLiteral("CGS"));
    QCOMPARE(rig.state.QM5DRange, 0.1f);
}

// Escape closes the idle dialog and clears the status line.
void MeterDialogsTest::testCloseClearsTheStatus()
{
    TestRig rig;
    SerialTestDialog dialog(rig.context, *rig.meter);
    dialog.show();
    rig.status.setInstructions(QStringLiteral("something"));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(rig.status.instructions(), QString());
}

// installMeter gives the context a meter. With COM2 holding no device, a measure fails and returns
// no value, and it reports through both the main window's status line and a prompt.
void MeterDialogsTest::installMeterGivesTheMainWindowAMeter()
{
    MeterRig rig;
    FakeFileDialogs files;
    rig.context.files = &files;
    MainWindow window(rig.context);
    QVERIFY(!window.context().meter);
    installMeter(window);
    QVERIFY(window.context().meter);
    // The protocol reports through the main window's status line.
    rig.state.ComDevice2 = QString();
    rig.state.Com = 2;
    rig.prompter.answer(PromptAnswer::Ok);
    // An empty optional is the result of a failed measure.
    QCOMPARE(window.context().meter->MeasureMeter(), std::nullopt);
    QCOMPARE(window.instructions(), QStringLiteral("Communications error"));
    QVERIFY(rig.prompter.asked.first().text.startsWith(
        QLatin1String("Communications error [No 1 No device is set for this port]")));
}

void MeterDialogsTest::testTitleShowsInFull()
{
    TestRig rig;
    SerialTestDialog dialog(rig.context, *rig.meter);
    dialog.show();
    // Room for the title in bold type beside a title bar's icon and three
    // buttons, so that a window manager does not shorten it.
    QFont bold = dialog.font();
    bold.setBold(true);
    QVERIFY(dialog.width()
        >= QFontMetrics(bold).horizontalAdvance(QStringLiteral("Serial Port Communications Test"))
            + 4 * 20);
}

// Each row names a menu item, the object name of the modal dialog it opens, and whether a prompt
// answer is queued for that dialog.
void MeterDialogsTest::dialogsFromTheMenuAreOwnedByTheMainWindow_data()
{
    QTest::addColumn<QString>("menuItem");
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<bool>("connectPrompt");
    QTest::newRow("setup") << QStringLiteral("mnuSerialSetup") << QStringLiteral("frmSerialSetup")
                           << false;
    QTest::newRow("test") << QStringLiteral("mnuSerialTest") << QStringLiteral("frmSerialTest")
                          << true;
}

void MeterDialogsTest::dialogsFromTheMenuAreOwnedByTheMainWindow()
{
    QFETCH(QString, menuItem);
    QFETCH(QString, dialog);
    QFETCH(bool, connectPrompt);
    MeterRig rig;
    FakeFileDialogs files;
    rig.context.files = &files;
    MainWindow window(rig.context);
    installMeter(window);
    window.show();
    if (connectPrompt)
        rig.prompter.answer(PromptAnswer::Ok);
    bool seen = false;
    // The dialogs are modal, so trigger() blocks in their event loop. This zero-delay timer fires
    // inside that loop, checks the dialog, and rejects it so that trigger() returns.
    QTimer::singleShot(0, &window, [&] {
        auto *shown = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY(shown);
        QCOMPARE(shown->objectName(), dialog);
        verifyOwnedDialog(*shown, window);
        seen = true;
        shown->reject();
    });
    window.menuItem(menuItem)->trigger();
    // seen stays false when trigger() returned without a modal loop, since the timer has not fired
    // by then.
    QVERIFY(seen);
}

QTEST_MAIN(MeterDialogsTest)
#include "tst_meterdialogs.moc"
