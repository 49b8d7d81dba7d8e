// The correction dialogs of the laboratory sensors, each on its own: the
// volume-specific and mass-specific dialogs of the QM5D and the container
// susceptibility dialogs of the QM5D and QM5F, with a scripted meter, prompts
// and clock.

#include "app/AppState.h"
#include "app/StatusLine.h"
#include "sample/AveragedMeasurementDialog.h"
#include "sample/MassCorrectionDialog.h"
#include "sample/QM5DContainerDialog.h"
#include "sample/QM5FContainerDialog.h"
#include "sample/VolumeCorrectionDialog.h"
#include "support/FakeMeter.h"
#include "support/FakePlatform.h"
#include "support/WindowChecks.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// The fakes, a status line and an owner for the dialog under test.
struct Bench : FakePlatform {
    // Every case reads instructions() from this after a step to check the text the dialog under
    // test last put on the status line.
    RecordingStatusLine status;
    // The fake meter runs on the bench's own clock, so a clock.set(200) before a zero shows up
    // later as a BaselineTime of 200.
    FakeMeter meter { &clock };
    // Each dialog is built with this widget as its parent, and verifyOwnedDialog checks the dialog
    // against it.
    QWidget owner;

    Bench()
    {
        // This is set before any dialog reads the state, and no case below turns it back on.
        state.AvgConfirm = false;
        // The owner is on screen before any dialog is built, so each case's dialog opens over a
        // visible window.
        owner.show();
        // The dialogs run their meter commands as jobs, never in a nested
        // event loop.
        meter.blockingCallsFail = true;
    }
    // Every answer scripted with prompter.answer must have been used by a prompt by the end of the
    // case. A leftover answer means a prompt the case expected never came, and the case fails when
    // the bench goes out of scope.
    ~Bench() { QCOMPARE(prompter.pending(), 0); }

    // This starts from the FakePlatform context and points its status line and meter at this
    // bench's fakes. A dialog built with the result therefore writes where the case reads.
    AppContext context()
    {
        AppContext c = appContext();
        c.status = &status;
        c.meter = &meter;
        return c;
    }

    // This looks up a descendant by object name and type, recursively. It returns null when no
    // child of that type has that name.
    template <typename T> T *in(QWidget *w, const char *name) const
    {
        return w->findChild<T *>(QString::fromLatin1(name));
    }

    // The five standard options and the hidden one, checked or not, as 1 and 0.
    QString options(QWidget *dialog) const
    {
        QString s;
        // The options are Option1 to Option6 in turn, giving one character each. For example,
        // "001000" means only Option3 is checked, and "000001" means the hidden Option6 is
        // checked.
        for (int i = 1; i <= 6; ++i)
            s += in<QRadioButton>(dialog, qPrintable(QStringLiteral("Option%1").arg(i)))
                     ->isChecked()
                ? QLatin1Char('1')
                : QLatin1Char('0');
        return s;
    }
};

// This left-clicks 4 pixels in from the left edge at half the box's height, a point inside any box
// of usual size.
void clickIn(QWidget *box)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
}

} // namespace

// Each _data slot supplies the rows for the slot of the same name, and each Bench is local to one
// case or one loop pass.
class CorrectionsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void volumeDialogOpens_data();
    void volumeDialogOpens();
    void volumeDialogChoices();
    void volumeDialogChecks_data();
    void volumeDialogChecks();
    void massDialogChecks_data();
    void massDialogChecks();
    void containerDialogProposes_data();
    void containerDialogProposes();
    void containerDialogStores_data();
    void containerDialogStores();
    void containerMeasurement_data();
    void containerMeasurement();
    void containerMeasurementStartedByKeys();
    void failedZeroMeasuresNoContainer();
    void containerZeroRunsAsJob_data();
    void containerZeroRunsAsJob();
};

// The options column is the six-character string from Bench::options. The shown column is the
// box's text with the screen's decimal separator.
void CorrectionsTest::volumeDialogOpens_data()
{
    QTest::addColumn<float>("volume");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("shown");
    // 12.16 is the preset of Option3.
    QTest::newRow("1 inch cube") << 12.16f << "."
                                 << "001000"
                                 << "12.16";
    // 11 matches no preset, so the hidden Option6 is the one checked.
    QTest::newRow("typed before") << 11.0f << "."
                                  << "000001"
                                  << "11";
    // 7.18 is the preset of Option2; on a comma screen it is shown as 7,18.
    QTest::newRow("23 mm box, comma screen") << 7.18f << ","
                                             << "010000"
                                             << "7,18";
    // 20 is the preset of Option5.
    QTest::newRow("20 ml bottle") << 20.0f << "."
                                  << "000010"
                                  << "20";
}

void CorrectionsTest::volumeDialogOpens()
{
    QFETCH(float, volume);
    QFETCH(QString, screen);
    QFETCH(QString, options);
    QFETCH(QString, shown);
    Bench b;
    // Both values go into the state before the dialog is built, since the box must show them as
    // soon as it opens.
    b.state.ContainerVolume = volume;
    b.state.DecimalSeparatorScreen = screen;
    VolumeCorrectionDialog d(b.context(), &b.owner);
    d.show();
    verifyOwnedDialog(d, b.owner);
    QCOMPARE(d.objectName(), QStringLiteral("frmQM5DVolume"));
    QCOMPARE(d.windowTitle(), QStringLiteral("QM5D Volume Specific Correction"));
    QCOMPARE(b.status.instructions(), QStringLiteral("Select the type of container"));
    QCOMPARE(b.options(&d), options);
    // This holds even in the "typed before" row, where Option6 is the checked one.
    QVERIFY(!b.in<QRadioButton>(&d, "Option6")->isVisible());
    auto *box = b.in<QLineEdit>(&d, "Volume");
    QCOMPARE(box->text(), shown);
    // The whole value is selected on opening, so the first keys typed replace it.
    QCOMPARE(box->selectedText(), shown);
    QVERIFY(box->alignment() & Qt::AlignRight);
    QCOMPARE(b.in<QRadioButton>(&d, "Option4")->text(),
        QStringLiteral("1 inch length x 1 inch diameter core"));
    // The volumes and accuracies with the screen separator.
    const QString sep = screen;
    // The fixed volume and accuracy labels follow the screen separator, e.g. "7,18" and "1,5%" on
    // a comma screen.
    QCOMPARE(b.in<QLabel>(&d, "VolumeLabel2")->text(), QStringLiteral("7") + sep + "18");
    QCOMPARE(b.in<QLabel>(&d, "AccuracyLabel5")->text(), QStringLiteral("1") + sep + "5%");
    // No Cancel: neither Escape nor the frame's close takes the dialog away.
    QTest::keyClick(&d, Qt::Key_Escape);
    d.close();
    // The dialog must still be open and the stored volume unchanged after both Escape and close().
    QVERIFY(d.isVisible());
    QCOMPARE(b.state.ContainerVolume, volume);
}

void CorrectionsTest::volumeDialogChoices()
{
    Bench b;
    b.state.ContainerVolume = 11;
    VolumeCorrectionDialog d(b.context(), &b.owner);
    d.show();
    auto *box = b.in<QLineEdit>(&d, "Volume");

    // Picking a preset writes its volume into the box and names the choice on the status line.
    b.in<QRadioButton>(&d, "Option3")->click();
    QCOMPARE(box->text(), QStringLiteral("12.16"));
    QCOMPARE(b.status.instructions(), QStringLiteral("1 inch cube selected"));
    b.in<QRadioButton>(&d, "Option4")->click();
    QCOMPARE(box->text(), QStringLiteral("12.27"));
    QCOMPARE(b.status.instructions(), QStringLiteral("1 inch length x 1 inch diameter selected"));
    // chosenContainer() is the option number less one: Option4 gives 3.
    QCOMPARE(d.chosenContainer(), 3);

    // A click in the box stands for a volume of one's own.
    clickIn(box);
    // Only a click in the box was made, no radio click, yet Option6 is now the checked one.
    QCOMPARE(b.options(&d), QStringLiteral("000001"));
    QCOMPARE(b.status.instructions(), QStringLiteral("User defined sample volume"));
    // The user-defined choice reports -1 rather than the index 5 of Option6.
    QCOMPARE(d.chosenContainer(), -1);

    // So does typing into it, with the focus brought there by the keyboard.
    b.in<QRadioButton>(&d, "Option1")->click();
    QCOMPARE(box->text(), QStringLiteral("10"));
    // Everything is selected first so the typed keys replace "10" instead of being added to it.
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("9.5"));
    QCOMPARE(b.options(&d), QStringLiteral("000001"));
    QCOMPARE(b.status.instructions(), QStringLiteral("User defined sample volume"));

    // Command1 is the OK button: it closes with Accepted and stores the typed volume.
    b.in<QPushButton>(&d, "Command1")->click();
    QVERIFY(!d.isVisible());
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(b.state.ContainerVolume, 9.5f);
    QCOMPARE(b.status.instructions(), QStringLiteral("Container volume set to 9.5 ml"));
}

// A stored value of 0 marks a refused row. 0 is itself refused, so no accepted row can need to
// store 0.
void CorrectionsTest::volumeDialogChecks_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<float>("stored"); // 0: refused
    QTest::addColumn<QString>("status");
    QTest::newRow("0") << "."
                       << "0" << 0.0f << "";
    QTest::newRow("-3") << "."
                        << "-3" << 0.0f << "";
    QTest::newRow("empty") << "."
                           << "" << 0.0f << "";
    // A number followed by other text is refused as a whole, not read up to the space.
    QTest::newRow("not a number") << "."
                                  << "7 ml" << 0.0f << "";
    QTest::newRow("7.5") << "."
                         << "7.5" << 7.5f << "Container volume set to 7.5 ml";
    // On a comma screen the status line repeats the volume with a comma, e.g. "7,5 ml".
    QTest::newRow("7,5 on a comma screen") << ","
                                           << "7,5" << 7.5f << "Container volume set to 7,5 ml";
    // The locale's own form reads too (the screen separator is only swapped in).
    QTest::newRow("7.5 on a comma screen") << ","
                                           << "7.5" << 7.5f << "Container volume set to 7,5 ml";
}

void CorrectionsTest::volumeDialogChecks()
{
    QFETCH(QString, screen);
    QFETCH(QString, typed);
    QFETCH(float, stored);
    QFETCH(QString, status);
    Bench b;
    b.state.DecimalSeparatorScreen = screen;
    // Starting at 10 lets a refused row show that the stored value stayed the same.
    b.state.ContainerVolume = 10;
    VolumeCorrectionDialog d(b.context(), &b.owner);
    d.show();
    auto *box = b.in<QLineEdit>(&d, "Volume");
    // setText puts the text in without key events.
    box->setText(typed);
    // The answer is scripted before the click because the prompt comes up during the click. The
    // callback checks the prompt's title, text and buttons.
    if (stored == 0)
        b.prompter.answer(PromptAnswer::Ok, [](const Prompt &p) {
            QCOMPARE(p.title, QStringLiteral("Error"));
            QCOMPARE(p.text, QStringLiteral("Please enter a valid container volume"));
            QCOMPARE(p.buttons, PromptButtons::Ok);
        });
    b.in<QPushButton>(&d, "Command1")->click();
    if (stored == 0) {
        // On refusal the dialog stays open, the focus goes back to the box, and the status line
        // keeps its opening text.
        QVERIFY(d.isVisible());
        QCOMPARE(b.state.ContainerVolume, 10.0f);
        QCOMPARE(d.focusWidget(), box);
        QCOMPARE(b.status.instructions(), QStringLiteral("Select the type of container"));
    } else {
        QVERIFY(!d.isVisible());
        QCOMPARE(b.state.ContainerVolume, stored);
        QCOMPARE(b.status.instructions(), status);
    }
}

// Unlike the volume dialog, a negative mass such as -2 is accepted. Only 0, empty and non-numeric
// text are refused, and then the starting 5.5 stays.
void CorrectionsTest::massDialogChecks_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<float>("stored");
    QTest::newRow("0") << "0" << false << 5.5f;
    QTest::newRow("empty") << "" << false << 5.5f;
    QTest::newRow("not a number") << "x" << false << 5.5f;
    // -2 is stored as it is.
    QTest::newRow("-2") << "-2" << true << -2.0f;
    QTest::newRow("3.25") << "3.25" << true << 3.25f;
}

void CorrectionsTest::massDialogChecks()
{
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QFETCH(float, stored);
    Bench b;
    // 5.5 is shown as "5.5" in the box on opening.
    b.state.ContainerWeight = 5.5f;
    MassCorrectionDialog d(b.context(), &b.owner);
    d.show();
    verifyOwnedDialog(d, b.owner);
    QCOMPARE(d.objectName(), QStringLiteral("frmQM5DWeight"));
    QCOMPARE(d.windowTitle(), QStringLiteral("QM5D Mass Specific Correction"));
    QCOMPARE(b.status.instructions(), QStringLiteral("Enter a value for the container mass"));
    auto *box = b.in<QLineEdit>(&d, "Emptyweight");
    QCOMPARE(box->text(), QStringLiteral("5.5"));
    QCOMPARE(box->selectedText(), QStringLiteral("5.5"));
    QVERIFY(box->alignment() & Qt::AlignRight);
    // A click empties the box for a new mass.
    clickIn(box);
    QCOMPARE(box->text(), QString());
    // Escape does not close the mass dialog either.
    QTest::keyClick(&d, Qt::Key_Escape);
    QVERIFY(d.isVisible());

    QTest::keyClicks(box, typed);
    // The mass dialog's refusal prompt is titled Warning, where the volume dialog's is titled
    // Error.
    if (!accepted)
        b.prompter.answer(PromptAnswer::Ok, [](const Prompt &p) {
            QCOMPARE(p.title, QStringLiteral("Warning"));
            QCOMPARE(p.text, QStringLiteral("Enter a valid container mass please"));
        });
    // Return in the box runs the same check as OK.
    QTest::keyClick(box, Qt::Key_Return);
    // The dialog is still shown exactly when the typed value was refused.
    QCOMPARE(d.isVisible(), !accepted);
    QCOMPARE(b.state.ContainerWeight, stored);
    if (accepted)
        QCOMPARE(b.status.instructions(), QStringLiteral("Container mass set to ") + typed);
}

void CorrectionsTest::containerDialogProposes_data()
{
    QTest::addColumn<QString>("sensor");
    QTest::addColumn<QString>("units");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("unitsLabel");
    // Stored: QM5D 1.256 SI / 1 CGS; QM5F 2.512 SI / 2 CGS.
    QTest::newRow("QM5D SI: the stored value") << "QM5D"
                                               << "SI"
                                               << "."
                                               << "1.256"
                                               << "(SI units)";
    QTest::newRow("QM5D CGS, comma screen") << "QM5D"
                                            << "CGS"
                                            << ","
                                            << "1"
                                            << "(CGS units)";
    QTest::newRow("QM5F SI: the preset") << "QM5F"
                                         << "SI"
                                         << "."
                                         << "-0.69"
                                         << "(SI units)";
    QTest::newRow("QM5F CGS, comma screen") << "QM5F"
                                            << "CGS"
                                            << ","
                                            << "-0,55"
                                            << "(CGS units)";
    QTest::newRow("QM5D, other units") << "QM5D"
                                       << "mSI"
                                       << "."
                                       << ""
                                       << "";
}

void CorrectionsTest::containerDialogProposes()
{
    QFETCH(QString, sensor);
    QFETCH(QString, units);
    QFETCH(QString, screen);
    QFETCH(QString, shown);
    QFETCH(QString, unitsLabel);
    Bench b;
    b.state.DecimalSeparatorScreen = screen;
    b.state.QM5DUnits = units;
    b.state.QM5FUnits = units;
    // The QM5D pair has no suffix, and the QM5F pair ends in G, as the checks in
    // containerDialogStores show.
    b.state.ContainerMSSI = 1.256f;
    b.state.ContainerMSCGS = 1;
    b.state.ContainerMSSIG = 2.512f;
    b.state.ContainerMSCGSG = 2;
    // This starts as true so the check below can see that opening the dialog clears it.
    b.state.MeterZeroed = true;
    // Both sensor dialogs are held through the ContainerCorrectionDialog base, so the same checks
    // serve both.
    std::unique_ptr<ContainerCorrectionDialog> d;
    if (sensor == SensorCode::QM5D)
        d = std::make_unique<QM5DContainerDialog>(b.context(), &b.owner);
    else
        d = std::make_unique<QM5FContainerDialog>(b.context(), &b.owner);
    d->show();
    verifyOwnedDialog(*d, b.owner);
    QCOMPARE(d->objectName(), QStringLiteral("frm") + sensor + QStringLiteral("Container"));
    QCOMPARE(d->windowTitle(), sensor + QStringLiteral(" Container Susceptibility Correction"));
    QCOMPARE(b.status.instructions(),
        QStringLiteral("Enter a value for the container susceptibility or click on measure to "
                       "use the meter and sensor"));
    // Opening either container dialog sets ContainerMode and marks the meter as not zeroed.
    QVERIFY(b.state.ContainerMode);
    QVERIFY(!b.state.MeterZeroed);
    auto *box = b.in<QLineEdit>(d.get(), "Container");
    QCOMPARE(box->text(), shown);
    QCOMPARE(box->selectedText(), shown);
    QVERIFY(box->alignment() & Qt::AlignRight);
    QCOMPARE(b.in<QLabel>(d.get(), "Label2")->text(), unitsLabel);
    QCOMPARE(
        b.in<QPushButton>(d.get(), "Command2")->text(), QStringLiteral("Start &Measurement (F9)"));
    QCOMPARE(b.in<QPushButton>(d.get(), "Command5")->text(), QStringLiteral("OK"));
    // A click empties the box for a value of one's own.
    clickIn(box);
    QCOMPARE(box->text(), QString());
    QCOMPARE(d->focusWidget(), box);
}

void CorrectionsTest::containerDialogStores_data()
{
    QTest::addColumn<QString>("sensor");
    QTest::addColumn<QString>("units");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<float>("si");
    QTest::addColumn<float>("cgs");
    QTest::addColumn<QString>("status");
    QTest::newRow("QM5F -0.69 SI") << "QM5F"
                                   << "SI"
                                   << "-0.69" << true << -0.69f << float(-0.69 / 1.256)
                                   << "Container susceptibility set to -0.69 (SI units)";
    QTest::newRow("QM5D -0.55 CGS") << "QM5D"
                                    << "CGS"
                                    << "-0.55" << true << float(-0.55 * 1.256) << -0.55f
                                    << "Container susceptibility set to -0.55 (CGS units)";
    // The text "0" is accepted and stores 0 in both units.
    QTest::newRow("QM5D 0") << "QM5D"
                            << "SI"
                            << "0" << true << 0.0f << 0.0f
                            << "Container susceptibility set to 0 (SI units)";
    // "0.0" is refused even though the text "0" is accepted.
    QTest::newRow("QM5D 0.0") << "QM5D"
                              << "SI"
                              << "0.0" << false << 9.0f << 9.0f << "";
    QTest::newRow("QM5F empty") << "QM5F"
                                << "CGS"
                                << "" << false << 9.0f << 9.0f << "";
    // An inner space makes the text refused.
    QTest::newRow("QM5F not a number") << "QM5F"
                                       << "SI"
                                       << "-0.6 9" << false << 9.0f << 9.0f << "";
}

void CorrectionsTest::containerDialogStores()
{
    QFETCH(QString, sensor);
    QFETCH(QString, units);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QFETCH(float, si);
    QFETCH(float, cgs);
    QFETCH(QString, status);
    Bench b;
    b.state.QM5DUnits = units;
    b.state.QM5FUnits = units;
    // All four fields start at 9, so a write to either sensor's pair shows up.
    for (float *field : { &b.state.ContainerMSSI, &b.state.ContainerMSCGS, &b.state.ContainerMSSIG,
             &b.state.ContainerMSCGSG })
        *field = 9;
    const bool qm5d = sensor == SensorCode::QM5D;
    std::unique_ptr<ContainerCorrectionDialog> d;
    if (qm5d)
        d = std::make_unique<QM5DContainerDialog>(b.context(), &b.owner);
    else
        d = std::make_unique<QM5FContainerDialog>(b.context(), &b.owner);
    d->show();
    b.in<QLineEdit>(d.get(), "Container")->setText(typed);
    if (!accepted)
        b.prompter.answer(PromptAnswer::Ok, [](const Prompt &p) {
            QCOMPARE(p.title, QStringLiteral("Warning"));
            QCOMPARE(p.text, QStringLiteral("Enter a valid container susceptibility please"));
        });
    // Command5 is the OK button of the container dialogs.
    b.in<QPushButton>(d.get(), "Command5")->click();
    QCOMPARE(d->isVisible(), !accepted);
    // This checks the pair of the dialog's own sensor only.
    QCOMPARE(qm5d ? b.state.ContainerMSSI : b.state.ContainerMSSIG, si);
    QCOMPARE(qm5d ? b.state.ContainerMSCGS : b.state.ContainerMSCGSG, cgs);
    // The other sensor's values are not touched.
    QCOMPARE(qm5d ? b.state.ContainerMSSIG : b.state.ContainerMSSI, 9.0f);
    if (accepted)
        QCOMPARE(b.status.instructions(), status);
    // Accepting a typed value sends nothing to the meter.
    QVERIFY(b.meter.calls.isEmpty());
}

// The saved column chooses between saving the averaged measurement and cancelling it.
void CorrectionsTest::containerMeasurement_data()
{
    QTest::addColumn<QString>("sensor");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<bool>("saved");
    QTest::newRow("QM5D measured") << "QM5D"
                                   << "." << true;
    QTest::newRow("QM5F measured, comma screen") << "QM5F"
                                                 << "," << true;
    QTest::newRow("QM5D cancelled") << "QM5D"
                                    << "." << false;
}

void CorrectionsTest::containerMeasurement()
{
    QFETCH(QString, sensor);
    QFETCH(QString, screen);
    QFETCH(bool, saved);
    Bench b;
    b.state.ActiveSensor = sensor;
    b.state.DecimalSeparatorScreen = screen;
    // A nonzero baseline lets the case see the zero reset it to 0.
    b.state.BaselineAir = 3;
    // With the clock at 200, the zero is expected to record a BaselineTime of 200.
    b.clock.set(200);
    std::unique_ptr<ContainerCorrectionDialog> d;
    if (sensor == SensorCode::QM5D)
        d = std::make_unique<QM5DContainerDialog>(b.context(), &b.owner);
    else
        d = std::make_unique<QM5FContainerDialog>(b.context(), &b.owner);
    d->show();
    auto *box = b.in<QLineEdit>(d.get(), "Container");
    // The proposed text is kept so the cancelled run can show it comes back unchanged.
    const QString proposed = box->text();
    auto *measure = b.in<QPushButton>(d.get(), "Command2");

    // Cancel in the prompt: nothing happens.
    b.prompter.answer(PromptAnswer::Cancel, [&](const Prompt &p) {
        QCOMPARE(p.title, QStringLiteral("Warning"));
        QCOMPARE(p.text, QStringLiteral(" With sensor empty press OK to zero the meter."));
        QCOMPARE(p.buttons, PromptButtons::OkCancel);
        QVERIFY(!d->isEnabled());
    });
    measure->click();
    // After a Cancel the dialog is enabled again, no meter command was sent, and the meter is not
    // zeroed.
    QVERIFY(d->isEnabled());
    QVERIFY(b.meter.calls.isEmpty());
    QVERIFY(!b.state.MeterZeroed);

    // OK resets and zeroes the meter, then measures the empty container.
    bool measured = false;
    // The hook receives the averaged measurement dialog. The checks are queued with singleShot on
    // that dialog, so they run from the event loop once it is up and are dropped if it is
    // destroyed first.
    d->setAverageDialogHook([&](AveragedMeasurementDialog &a) {
        QTimer::singleShot(0, &a, [&] {
            measured = true;
            // By the time the averaged dialog runs, the reset and the zero have both been sent, in
            // that order.
            QCOMPARE(b.meter.calls, (QStringList { "reset", "zero" }));
            QVERIFY(b.state.MeterZeroed);
            QCOMPARE(b.state.BaselineAir, 0.0f);
            QCOMPARE(b.state.BaselineTime, 200.0);
            QVERIFY(!measure->isEnabled());
            QCOMPARE(a.windowTitle(), QStringLiteral("Measurement for Container"));
            QCOMPARE(b.in<QPushButton>(&a, "Command2")->text(), QStringLiteral("Container (F9)"));
            if (saved) {
                // No correction of any kind is applied to the container.
                b.meter.queue(-0.66);
                b.meter.queue(0.0);
                a.measureSample();
                a.lastAir();
                QCOMPARE(b.status.instructions(),
                    QStringLiteral("Air reading completed and drift correction applied"));
                a.saveValue();
            } else {
                a.cancelMeasurement();
            }
        });
    });
    // A second Ok answer is scripted for the second click's prompt.
    b.prompter.answer(PromptAnswer::Ok);
    measure->click();
    // This proves the hook ran, and with it the queued checks.
    QVERIFY(measured);
    QVERIFY(d->isEnabled());
    QVERIFY(measure->isEnabled());
    QVERIFY(b.state.MeterZeroed);
    if (saved) {
        // The measured value is written with the screen separator, giving "-0.7" or "-0,7".
        QCOMPARE(box->text(), QStringLiteral("-0") + screen + QStringLiteral("7"));
        QCOMPARE(
            b.status.instructions(), QStringLiteral("Container magnetic susceptibility measured"));
        // After a save the focus goes to OK; after a cancel it goes back to the box.
        QCOMPARE(d->focusWidget(), b.in<QPushButton>(d.get(), "Command5"));
    } else {
        QCOMPARE(box->text(), proposed);
        QCOMPARE(b.status.instructions(), QStringLiteral("Container measurement cancelled"));
        QCOMPARE(d->focusWidget(), box);
    }
    // OK stores what the box shows.
    b.in<QPushButton>(d.get(), "Command5")->click();
    QVERIFY(!d->isVisible());
    if (saved)
        QCOMPARE(
            sensor == SensorCode::QM5D ? b.state.ContainerMSSI : b.state.ContainerMSSIG, -0.7f);
}

void CorrectionsTest::containerMeasurementStartedByKeys()
{
    // Escape is the dialog's cancel button, which starts a measurement; F9
    // starts one in the QM5D dialog only.
    for (const QString &sensor : { SensorCode::QM5D, SensorCode::QM5F }) {
        for (Qt::Key key : { Qt::Key_Escape, Qt::Key_F9 }) {
            Bench b;
            std::unique_ptr<ContainerCorrectionDialog> d;
            if (sensor == SensorCode::QM5D)
                d = std::make_unique<QM5DContainerDialog>(b.context(), &b.owner);
            else
                d = std::make_unique<QM5FContainerDialog>(b.context(), &b.owner);
            d->show();
            // Escape starts a measurement in both dialogs, while F9 starts one only in the QM5D
            // dialog.
            const bool starts = key == Qt::Key_Escape || sensor == SensorCode::QM5D;
            if (starts)
                b.prompter.answer(PromptAnswer::Cancel, [](const Prompt &p) {
                    QCOMPARE(
                        p.text, QStringLiteral(" With sensor empty press OK to zero the meter."));
                });
            // The key is sent to the box, not to the dialog, to show it works with the focus in
            // the box.
            QTest::keyClick(b.in<QLineEdit>(d.get(), "Container"), key);
            QVERIFY2(d->isVisible(), qPrintable(sensor));
            // The QM5F dialog with F9 asks nothing; every other pass asks exactly once.
            QCOMPARE(b.prompter.asked.size(), starts ? 1 : 0);
            // The frame's close does not take it away either.
            d->close();
            QVERIFY(d->isVisible());
        }
    }
}

void CorrectionsTest::failedZeroMeasuresNoContainer()
{
    // A container measured on a meter whose zero failed would put a wrong
    // correction on every sample.
    for (bool resetFails : { true, false }) {
        Bench b;
        // Both baseline values must stay as set, since no zero completed.
        b.state.BaselineAir = 3;
        b.state.BaselineTime = 50;
        b.meter.resetFails = resetFails;
        b.meter.zeroFails = !resetFails;
        QM5DContainerDialog d(b.context(), &b.owner);
        d.show();
        // The hook fails the case if an averaged measurement is opened after a failed zero.
        d.setAverageDialogHook(
            [](AveragedMeasurementDialog &) { QFAIL("no measurement expected"); });
        b.prompter.answer(PromptAnswer::Ok);
        b.in<QPushButton>(&d, "Command2")->click();
        const QStringList calls
            = resetFails ? QStringList { "reset" } : QStringList { "reset", "zero" };
        QCOMPARE(b.meter.calls, calls);
        QVERIFY(!b.state.MeterZeroed);
        QCOMPARE(b.state.BaselineAir, 3.0f);
        QCOMPARE(b.state.BaselineTime, 50.0);
        // After the failure the dialog and its Start Measurement button are usable again.
        QVERIFY(d.isEnabled());
        QVERIFY(b.in<QPushButton>(&d, "Command2")->isEnabled());
    }
}

void CorrectionsTest::containerZeroRunsAsJob_data()
{
    QTest::addColumn<bool>("deleted");
    QTest::newRow("the zero ends") << false;
    QTest::newRow("the dialog goes first") << true;
}

void CorrectionsTest::containerZeroRunsAsJob()
{
    // Start Measurement starts the reset and zero and returns; meanwhile the
    // dialog takes no input and OK stores nothing. A dialog deleted before the
    // zero ends is not called back (the sanitizer build sees a touch).
    QFETCH(bool, deleted);
    Bench b;
    // With holdJobs on, each meter job waits until finishJob() runs it.
    b.meter.holdJobs = true;
    auto d = std::make_unique<QM5DContainerDialog>(b.context(), &b.owner);
    d->show();
    bool measured = false;
    d->setAverageDialogHook([&](AveragedMeasurementDialog &a) {
        measured = true;
        QTimer::singleShot(0, &a, [&a] { a.cancelMeasurement(); });
    });
    b.prompter.answer(PromptAnswer::Ok);
    b.in<QPushButton>(d.get(), "Command2")->click();
    // The click has returned, but nothing is sent yet: only the reset is queued as one held job.
    QVERIFY(b.meter.calls.isEmpty());
    QCOMPARE(b.meter.heldJobs(), 1);
    QVERIFY(!d->isEnabled());
    // confirm() while the zero is pending leaves the dialog open.
    d->confirm();
    QVERIFY(d->isVisible());
    if (deleted)
        d.reset();
    // Finishing the reset queues the zero, so one job is held again.
    b.meter.finishJob(); // the reset
    QCOMPARE(b.meter.heldJobs(), 1);
    b.meter.finishJob(); // the zero
    QCOMPARE(b.meter.calls, (QStringList { "reset", "zero" }));
    // The meter is zeroed whether or not the dialog still exists.
    QVERIFY(b.state.MeterZeroed);
    // The averaged measurement is opened only when the dialog lived through the zero.
    QCOMPARE(measured, !deleted);
    if (!deleted) {
        QVERIFY(d->isEnabled());
        // The hook's queued cancel gives this status text.
        QCOMPARE(b.status.instructions(), QStringLiteral("Container measurement cancelled"));
    }
}

// QTEST_MAIN makes the application object and runs every private slot of CorrectionsTest.
QTEST_MAIN(CorrectionsTest)
#include "tst_corrections.moc"
