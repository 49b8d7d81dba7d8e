// The three profile setup dialogs: what they show, the options that take
// effect when clicked, the checks of OK with their messages, the last question
// and Cancel.

#include "app/AppState.h"
#include "app/MainWindow.h"
#include "profile/ProfileSetupDialog.h"
#include "profile/ProfileWindow.h"
#include "profile/QM5LSetupDialog.h"
#include "profile/QM5SSetupDialog.h"
#include "profile/QM5WSetupDialog.h"
#include "sample/DataGrid.h"
#include "support/ProfileBench.h"
#include "support/WindowChecks.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// The b.menus() text expected while no setup dialog is open, before a sensor menu is used and
// again after Cancel or Escape has closed the dialog.
const QString StartState = QStringLiteral("111100000");
const QString SetupState = QStringLiteral("000010000");

// Every test builds its own Bench, so each one starts with a new main window shown and new state,
// and no test depends on another.
struct Bench : ProfileBench {
    Bench()
    {
        state.Com = 3;
        makeWindow();
        window->show();
    }
    ~Bench()
    {
        // A test must leave no busy pointer pushed and must use up every answer it queued; a
        // leftover answer means a prompt the test expected never appeared.
        QCOMPARE(busy.depth, 0);
        QCOMPARE(prompter.pending(), 0);
    }
    void ok(ProfileSetupDialog *dialog) { in<QPushButton>(dialog, "Command5")->click(); }
    void set(ProfileSetupDialog *dialog, const char *box, const QString &text)
    {
        in<QLineEdit>(dialog, box)->setText(text);
    }
};

// Gives the text of the last warning before the meter is zeroed. Any code other than QM5L or QM5S
// gets the auger hole text, so QM5W takes the last branch. Lines inside the text are split with
// \r.
QString removalQuestion(const QString &sensor)
{
    if (sensor == QLatin1String("QM5L"))
        return QStringLiteral(
            "Please remove any core from the sensor\ras the meter will now be reset to zero.");
    if (sensor == QLatin1String("QM5S"))
        return QStringLiteral(
            "Please remove the sensor from the sample\ras the meter will now be reset to zero.");
    return QStringLiteral("Please insert the sensor into the auger hole for a few minutes to "
                          "thermally stabilise.\rThen remove the sensor from the auger hole, "
                          "clean the tip, hold in air and click OK to zero the meter.");
}

} // namespace

class ProfileSetupTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dialogShowsSettings_data();
    void dialogShowsSettings();
    void optionsTakeEffectWhenClicked();
    void intervalRefused_data();
    void intervalRefused();
    void driftLevelRefused();
    void diameters_data();
    void diameters();
    void referenceAndUnitsFilesCannotHold();
    void lastQuestionRefusedKeepsDialog_data();
    void lastQuestionRefusedKeepsDialog();
    void deletedDuringQuestion_data();
    void deletedDuringQuestion();
    void typedUnitsAreShown();
    void cancelEndsSetup();
};

// QM5L and QM5S share their labels; only QM5W shows the auger hole reference and a depth interval.
void ProfileSetupTest::dialogShowsSettings_data()
{
    QTest::addColumn<QString>("sensor");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("referenceLabel");
    QTest::addColumn<QString>("intervalLabel");
    QTest::newRow("QM5L") << "QM5L"
                          << "QM5L Sensor Setup"
                          << "Core Reference"
                          << "Measurement Interval";
    QTest::newRow("QM5S") << "QM5S"
                          << "QM5S Sensor Setup"
                          << "Core Reference"
                          << "Measurement Interval";
    QTest::newRow("QM5W") << "QM5W"
                          << "QM5W Sensor Setup"
                          << "Auger Hole Reference"
                          << "Depth Interval";
}

void ProfileSetupTest::dialogShowsSettings()
{
    QFETCH(QString, sensor);
    QFETCH(QString, caption);
    QFETCH(QString, referenceLabel);
    QFETCH(QString, intervalLabel);
    // Each sensor's fields get the same values below, so every data row expects the same texts
    // whatever its sensor.
    Bench b;
    AppState &s = b.state;
    // With a comma on screen, stored 0.75 shows as "0,75", 2.5 as "2,5", 62.5 as "62,5" and the
    // range 0.1 as "0,1".
    s.DecimalSeparatorScreen = QStringLiteral(",");
    s.MeterZeroed = true;
    s.QM5LInterval = s.QM5SInterval = s.QM5WInterval = 2.5f;
    s.QM5LDriftLimit = s.QM5SDriftLimit = s.QM5WDriftLimit = 0.75f;
    s.QM5LIntervalUnits = s.QM5SIntervalUnits = s.QM5WIntervalUnits = QStringLiteral("inches");
    s.QM5LUnits = s.QM5SUnits = s.QM5WUnits = QStringLiteral("CGS");
    s.QM5LRange = s.QM5SRange = s.QM5WRange = 0.1f;
    s.CoreDiameter = 62.5f;

    // Cancel in the connect prompt opens nothing.
    b.prompter.answer(PromptAnswer::Cancel);
    // The action name is "mnu" plus the sensor code, for example "mnuQM5W".
    b.window->menuItem(QStringLiteral("mnu") + sensor)->trigger();
    QVERIFY(!b.setup());
    QCOMPARE(b.menus(), StartState);

    ProfileSetupDialog *d = b.newDataFile(sensor);
    QVERIFY(d);
    QVERIFY(d->isVisible());
    QCOMPARE(d->objectName(), QStringLiteral("frm%1Setup").arg(sensor));
    QCOMPARE(d->windowTitle(), caption);
    verifyDataSetWindow(*d, *b.window);
    QCOMPARE(b.window->openWindows(), QList<QWidget *> { d });
    QCOMPARE(b.menus(), SetupState);
    QCOMPARE(b.window->instructions(),
        QStringLiteral("Set to reflect the meter settings and other options as required"));
    // Opening the setup dialog counts the meter as not zeroed until setup is finished.
    QVERIFY(!s.MeterZeroed);
    QStringList labels;
    for (QLabel *label : d->findChildren<QLabel *>())
        labels << label->text();
    QVERIFY(labels.contains(referenceLabel));
    QVERIFY(labels.contains(intervalLabel));
    QCOMPARE(b.in<QLineEdit>(d, "Refer")->text(), QString());
    QCOMPARE(b.in<QLineEdit>(d, "Refer")->maxLength(), 50);
    QCOMPARE(b.in<QLineEdit>(d, "dwl")->text(), QStringLiteral("0,75"));
    QCOMPARE(b.in<QLineEdit>(d, "Text1")->text(), QStringLiteral("2,5"));
    QVERIFY(b.in<QLineEdit>(d, "Text1")->alignment() & Qt::AlignRight);
    auto *units = b.in<QComboBox>(d, "Combo2");
    QVERIFY(units->isEditable());
    QCOMPARE(units->count(), 3);
    QCOMPARE(units->itemText(0), QStringLiteral("mm"));
    QCOMPARE(units->itemText(1), QStringLiteral("cm"));
    QCOMPARE(units->itemText(2), QStringLiteral("inches"));
    QCOMPARE(units->currentText(), QStringLiteral("inches"));
    // OptionU2 matches the units "CGS" and OptionR1 matches the range 0.1 set above.
    QVERIFY(b.in<QRadioButton>(d, "OptionU2")->isChecked());
    QVERIFY(b.in<QRadioButton>(d, "OptionR1")->isChecked());
    QCOMPARE(b.in<QRadioButton>(d, "OptionR1")->text(), QStringLiteral("0,1"));
    QCOMPARE(b.in<QRadioButton>(d, "OptionR2")->text(), QStringLiteral("1,0"));
    // OK is not the default button; Escape answers Cancel.
    auto *ok = b.in<QPushButton>(d, "Command5");
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    QVERIFY(!ok->isDefault() && !ok->autoDefault());
    QCOMPARE(b.in<QPushButton>(d, "Command3")->text(), QStringLiteral("&Cancel"));
    // Return in the reference box must not close the dialog, because no button is the default.
    QTest::keyClick(b.in<QLineEdit>(d, "Refer"), Qt::Key_Return);
    QVERIFY(d->isVisible());
    // Only the QM5L dialog has the diameter boxes and the diameter correction options.
    if (sensor == QLatin1String("QM5L")) {
        QCOMPARE(b.in<QLineEdit>(d, "Text3")->text(), QStringLiteral("62,5"));
        QCOMPARE(b.in<QLineEdit>(d, "Text2")->text(), QStringLiteral("125"));
        QVERIFY(b.in<QRadioButton>(d, "OptionD1")->isChecked());
        QCOMPARE(b.in<QRadioButton>(d, "OptionD2")->text(),
            QStringLiteral("Automatic when corrections applied"));
    }
    if (sensor == QLatin1String("QM5S")) {
        // The first start shows "Strata", the default, not the first option.
        QVERIFY(b.in<QRadioButton>(d, "OptionA2")->isChecked());
        QCOMPARE(b.in<QRadioButton>(d, "OptionA1")->text(), QStringLiteral("Core axis"));
    }
    // Escape works like Cancel. deleteClosed() removes the closed dialog, so setup() then finds
    // none.
    QTest::keyClick(d, Qt::Key_Escape);
    b.deleteClosed();
    QVERIFY(!b.setup());
    QCOMPARE(b.menus(), StartState);
}

void ProfileSetupTest::optionsTakeEffectWhenClicked()
{
    // Each option is clicked and the dialog is then cancelled, so any value found in state
    // afterwards was written by the click itself and not by OK.
    Bench b;
    ProfileSetupDialog *d = b.newDataFile(QStringLiteral("QM5L"));
    b.in<QRadioButton>(d, "OptionU2")->click();
    b.in<QRadioButton>(d, "OptionR1")->click();
    b.in<QRadioButton>(d, "OptionD2")->click();
    b.in<QPushButton>(d, "Command3")->click();
    QCOMPARE(b.state.QM5LUnits, QStringLiteral("CGS"));
    QCOMPARE(b.state.QM5LRange, 0.1f);
    // OptionD2 ("Automatic when corrections applied") stores 1.
    QCOMPARE(b.state.DiameterCorrection, qint16(1));
    b.deleteClosed();

    d = b.newDataFile(QStringLiteral("QM5S"));
    b.in<QRadioButton>(d, "OptionA1")->click();
    b.in<QPushButton>(d, "Command3")->click();
    QCOMPARE(b.state.Alignment, QStringLiteral("Core axis"));
    b.deleteClosed();

    d = b.newDataFile(QStringLiteral("QM5W"));
    b.in<QRadioButton>(d, "OptionU2")->click();
    b.in<QPushButton>(d, "Command3")->click();
    QCOMPARE(b.state.QM5WUnits, QStringLiteral("CGS"));
    // Changing the QM5W units leaves the QM5S field at "SI", because each sensor keeps its own
    // units field.
    QCOMPARE(b.state.QM5SUnits, QStringLiteral("SI"));
}

void ProfileSetupTest::intervalRefused_data()
{
    QTest::addColumn<QString>("sensor");
    QTest::addColumn<QString>("interval");
    QTest::addColumn<QString>("message");
    const QString measurement = QStringLiteral("Measurement interval must be greater than zero");
    // A zero, a negative, an empty box and a non-number are tried for each of the three sensors,
    // which gives twelve rows.
    for (const char *interval : { "0", "-1", "", "abc" }) {
        QTest::addRow("QM5L \"%s\"", interval) << "QM5L" << interval << measurement;
        QTest::addRow("QM5S \"%s\"", interval) << "QM5S" << interval << measurement;
        QTest::addRow("QM5W \"%s\"", interval)
            << "QM5W" << interval << "Depth interval must be greater than zero";
    }
}

void ProfileSetupTest::intervalRefused()
{
    QFETCH(QString, sensor);
    QFETCH(QString, interval);
    QFETCH(QString, message);
    Bench b;
    ProfileSetupDialog *d = b.newDataFile(sensor);
    // The reference and drift level are valid, so the interval is the only box that can be
    // refused.
    b.set(d, "Refer", QStringLiteral("R9"));
    b.set(d, "dwl", QStringLiteral("3"));
    b.set(d, "Text1", interval);
    b.prompter.answer(PromptAnswer::Ok, [&message](const Prompt &p) {
        QCOMPARE(p.title, QStringLiteral("Error"));
        QCOMPARE(p.text, message);
    });
    b.ok(d);
    QVERIFY(d->isVisible());
    QVERIFY(!b.profile());
    QCOMPARE(d->focusWidget(), b.in<QLineEdit>(d, "Text1"));
    // What was taken before the refused box stays.
    QCOMPARE(b.state.BatchReference, QStringLiteral("R9"));
    QCOMPARE(b.state.QM5LDriftLimit + b.state.QM5SDriftLimit + b.state.QM5WDriftLimit, 13.0f);
    // Each interval keeps 25, so 25 × 3 = 75, which shows that the refused interval wrote nothing.
    QCOMPARE(b.state.QM5LInterval + b.state.QM5SInterval + b.state.QM5WInterval, 75.0f);
    // The active sensor is set only once setup finishes, and a refused box stops it first.
    QVERIFY(b.state.ActiveSensor.isEmpty());
}

void ProfileSetupTest::driftLevelRefused()
{
    Bench b;
    ProfileSetupDialog *d = b.newDataFile(QStringLiteral("QM5S"));
    // A drift level that is not a number is refused, and the stored limit keeps its value of 5.
    b.set(d, "dwl", QStringLiteral("five"));
    b.prompter.answer(PromptAnswer::Ok, [](const Prompt &p) {
        QCOMPARE(p.text, QStringLiteral("The Drift Warning Level must be a number."));
    });
    b.ok(d);
    QVERIFY(d->isVisible());
    QCOMPARE(d->focusWidget(), b.in<QLineEdit>(d, "dwl"));
    QCOMPARE(b.state.QM5SDriftLimit, 5.0f);
}

// The sensor diameter must be larger than the core diameter and both must be non-zero. Empty or
// non-numeric text is refused the same way.
void ProfileSetupTest::diameters_data()
{
    QTest::addColumn<QString>("core");
    QTest::addColumn<QString>("sensor");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("equal") << "125"
                           << "125" << false;
    QTest::newRow("core 0") << "0"
                            << "125" << false;
    QTest::newRow("core larger") << "130"
                                 << "125" << false;
    QTest::newRow("sensor 0") << "-3"
                              << "0" << false;
    QTest::newRow("core no number") << ""
                                    << "125" << false;
    QTest::newRow("sensor no number") << "100"
                                      << "wide" << false;
    QTest::newRow("124.9 in 125") << "124.9"
                                  << "125" << true;
}

void ProfileSetupTest::diameters()
{
    QFETCH(QString, core);
    QFETCH(QString, sensor);
    QFETCH(bool, accepted);
    Bench b;
    ProfileSetupDialog *d = b.newDataFile(QStringLiteral("QM5L"));
    b.set(d, "Text3", core);
    b.set(d, "Text2", sensor);
    // Every refused pair gives one message and puts the focus on the core box Text3, even when the
    // sensor box is the one at fault.
    if (!accepted) {
        b.prompter.answer(PromptAnswer::Ok, [](const Prompt &p) {
            QCOMPARE(p.title, QStringLiteral("Error"));
            QCOMPARE(p.text,
                QStringLiteral("Sensor diameter must be greater than core diameter and both "
                               "non-zero"));
        });
        b.ok(d);
        QVERIFY(d->isVisible());
        QCOMPARE(d->focusWidget(), b.in<QLineEdit>(d, "Text3"));
        return;
    }
    // An accepted pair goes on to the removal question; answering OK opens the profile window.
    b.prompter.answer(PromptAnswer::Ok,
        [](const Prompt &p) { QCOMPARE(p.text, removalQuestion(QStringLiteral("QM5L"))); });
    b.ok(d);
    QVERIFY(b.profile());
    QCOMPARE(b.state.CoreDiameter, 124.9f);
    QCOMPARE(b.state.SensorDiameter, 125.0f);
    // The status line set by the setup dialog is cleared once the profile window opens.
    QCOMPARE(b.window->instructions(), QString());
    QCOMPARE(b.state.ActiveSensor, QStringLiteral("QM5L"));
}

void ProfileSetupTest::referenceAndUnitsFilesCannotHold()
{
    Bench b;
    ProfileSetupDialog *d = b.newDataFile(QStringLiteral("QM5W"));
    // A reference holding double quotes is refused before anything is taken, so BatchReference
    // stays empty.
    b.set(d, "Refer", QStringLiteral("BH \"3\""));
    b.prompter.answer(PromptAnswer::Ok, [](const Prompt &p) {
        QVERIFY(p.text.startsWith(QStringLiteral("The auger hole reference cannot contain")));
    });
    b.ok(d);
    QVERIFY(b.state.BatchReference.isEmpty());
    b.set(d, "Refer", QStringLiteral("BH3"));
    // U+2033 (double prime) is typed as the interval unit; the dialog refuses it.
    b.in<QComboBox>(d, "Combo2")->setEditText(QStringLiteral("f\u2033"));
    b.prompter.answer(PromptAnswer::Ok, [](const Prompt &p) {
        QVERIFY(p.text.startsWith(QStringLiteral("The interval unit holds the character")));
    });
    b.ok(d);
    QVERIFY(d->isVisible());
    QVERIFY(!b.profile());
    // The reference was taken before the unit was refused.
    QCOMPARE(b.state.BatchReference, QStringLiteral("BH3"));
}

void ProfileSetupTest::lastQuestionRefusedKeepsDialog_data()
{
    QTest::addColumn<QString>("sensor");
    QTest::newRow("QM5L") << "QM5L";
    QTest::newRow("QM5S") << "QM5S";
    QTest::newRow("QM5W") << "QM5W";
}

void ProfileSetupTest::lastQuestionRefusedKeepsDialog()
{
    QFETCH(QString, sensor);
    Bench b;
    ProfileSetupDialog *d = b.newDataFile(sensor);
    // The same check is used for both answers, so the Cancel case and the OK case see the same
    // Warning text and buttons.
    const auto question = [&sensor](const Prompt &p) {
        QCOMPARE(p.title, QStringLiteral("Warning"));
        QCOMPARE(p.text, removalQuestion(sensor));
        QCOMPARE(p.buttons, PromptButtons::OkCancel);
    };
    b.prompter.answer(PromptAnswer::Cancel, question);
    b.ok(d);
    QVERIFY(d->isVisible() && d->isEnabled());
    QVERIFY(!b.profile());
    // After Cancel the meter gets no call at all.
    QVERIFY(b.meter.calls.isEmpty());
    QVERIFY(b.state.ActiveSensor.isEmpty());

    b.prompter.answer(PromptAnswer::Ok, question);
    b.ok(d);
    QVERIFY(b.profile());
    QVERIFY(!d->isVisible());
    QCOMPARE(b.state.ActiveSensor, sensor);
    // After OK the meter is reset and then zeroed, in that order.
    QCOMPARE(b.meter.calls, QStringList({ "reset", "zero" }));
    // The settings were saved as the window opened.
    QCOMPARE(b.settings.values.value(sensor + QStringLiteral("Interval")), QStringLiteral("25"));
}

void ProfileSetupTest::deletedDuringQuestion_data()
{
    QTest::addColumn<QString>("driftLevel");
    // "x" stops OK at the drift level's Error message, while "5" passes every check and reaches
    // the last question; in both cases the dialog is deleted while the prompt is answered.
    QTest::newRow("refused box") << "x";
    QTest::newRow("last question") << "5";
}

void ProfileSetupTest::deletedDuringQuestion()
{
    // A message box runs an event loop in which the dialog may be deleted; OK
    // then ends without touching it (the sanitizer build sees a touch).
    QFETCH(QString, driftLevel);
    Bench b;
    QPointer<ProfileSetupDialog> d = b.newDataFile(QStringLiteral("QM5W"));
    b.set(d, "dwl", driftLevel);
    b.prompter.answer(PromptAnswer::Ok, [&d](const Prompt &) { delete d.data(); });
    b.ok(d);
    QVERIFY(!d);
    QVERIFY(!b.profile());
    QVERIFY(b.meter.calls.isEmpty());
}

void ProfileSetupTest::typedUnitsAreShown()
{
    Bench b;
    ProfileSetupDialog *d = b.newDataFile(QStringLiteral("QM5L"));
    // A unit typed into the editable box, and not in its list, is kept as typed.
    b.in<QComboBox>(d, "Combo2")->setEditText(QStringLiteral("ft"));
    b.prompter.answer(PromptAnswer::Ok);
    b.ok(d);
    ProfileWindow *w = b.profile();
    QVERIFY(w);
    QCOMPARE(b.state.QM5LIntervalUnits, QStringLiteral("ft"));
    // The typed unit appears both beside the place box and beside the interval box.
    QCOMPARE(b.in<QLabel>(w, "placeUnits")->text(), QStringLiteral("ft"));
    QCOMPARE(b.in<QLabel>(w, "intervalUnits")->text(), QStringLiteral("ft"));
}

void ProfileSetupTest::cancelEndsSetup()
{
    Bench b;
    b.state.ActiveSensor = QStringLiteral("QM5S");
    ProfileSetupDialog *d = b.newDataFile(QStringLiteral("QM5S"));
    b.in<QPushButton>(d, "Command3")->click();
    b.deleteClosed();
    QVERIFY(!b.setup());
    QCOMPARE(b.menus(), StartState);
    QVERIFY(b.state.ActiveSensor.isEmpty());
    QVERIFY(b.window->openWindows().isEmpty());
}

// QTEST_MAIN creates the application and runs each private slot in turn. The moc include is needed
// because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(ProfileSetupTest)
#include "tst_profilesetup.moc"
