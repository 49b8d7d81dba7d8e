// The QM5D dual-frequency sensor from New Data File on: its setup dialog, the
// correction dialogs it opens, the measurement window at LF and HF with the
// frequency dependence, mass- and volume-specific data sets, and Save, Close and
// Open of a data set through the real windows.

#include "app/AppState.h"
#include "app/MainWindow.h"
#include "dataset/DataSetModel.h"
#include "sample/AveragedMeasurementDialog.h"
#include "sample/BatchMeasureWindow.h"
#include "sample/BatchSetupDialog.h"
#include "sample/ContainerCorrectionDialog.h"
#include "sample/DataGrid.h"
#include "support/BatchBench.h"
#include "support/FileContent.h"

#include <QAction>
#include <QBrush>
#include <QDialog>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Expected results of b.menus() at three stages: StartState with no data set open (also after a
// setup is cancelled or a window is closed), SetupState while a setup dialog is up (also after its
// remove-sample prompt is cancelled), and DataState once the measurement window is open.
const QString StartState = QStringLiteral("111100000");
const QString SetupState = QStringLiteral("000010000");
const QString DataState = QStringLiteral("000011110");

// Reads a whole file for a byte-for-byte comparison. A missing or unreadable file gives an empty
// array, so the QCOMPARE against the expected layout fails instead of the test stopping.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Steps for the correction dialogs.
BatchBench::DialogSteps acceptVolume(const char *option = nullptr)
{
    // With option null, the dialog's preselected choice is kept, as when a reopened setup must
    // still show Option3 checked. Given a name, it clicks that radio button before Command1. In
    // these tests Option2 leads to a container volume of 7.18 and Option3 to 12.16.
    return [option](QDialog &d) {
        QCOMPARE(d.objectName(), QStringLiteral("frmQM5DVolume"));
        if (option)
            d.findChild<QRadioButton *>(QString::fromLatin1(option))->click();
        d.findChild<QPushButton *>(QStringLiteral("Command1"))->click();
    };
}

// Types the empty container weight into Emptyweight, then accepts with Command1. The text is
// captured by value, so the step can run after the caller's string is gone. The typed value later
// appears in Label1, e.g. "3.25" gives "Container weight is 3.25 g".
BatchBench::DialogSteps acceptMass(const QString &mass)
{
    return [mass](QDialog &d) {
        QCOMPARE(d.objectName(), QStringLiteral("frmQM5DWeight"));
        d.findChild<QLineEdit *>(QStringLiteral("Emptyweight"))->setText(mass);
        d.findChild<QPushButton *>(QStringLiteral("Command1"))->click();
    };
}

// Types a container susceptibility instead of measuring it, and accepts with Command5. The text
// follows the screen's decimal separator, so settingsLinesOnCommaScreen passes "-0,55".
BatchBench::DialogSteps typeContainer(const QString &value)
{
    return [value](QDialog &d) {
        QCOMPARE(d.objectName(), QStringLiteral("frmQM5DContainer"));
        d.findChild<QLineEdit *>(QStringLiteral("Container"))->setText(value);
        d.findChild<QPushButton *>(QStringLiteral("Command5"))->click();
    };
}

// Every test builds one Bench. Averaged-measurement confirmation is off, port 3 is set, and the
// container volume starts at 10 ml. With a 10 ml volume, a volume-specific value equals the
// reading above air, unless the volume dialog picks another option.
struct Bench : BatchBench {
    explicit Bench(bool files = false)
    {
        state.AvgConfirm = false;
        state.Com = 3;
        state.ContainerVolume = 10;
        // The flag goes to makeWindow. The save and open tests pass true and then queue file names
        // in b.files.
        makeWindow(files);
    }
    ~Bench()
    {
        // By the end of each test, every queued prompt answer must have been used and no busy
        // scope left open. A failure here is reported against the test that just ran.
        QCOMPARE(prompter.pending(), 0);
        QCOMPARE(busy.depth, 0);
    }

    // New Data File, QM5D, to an open measurement window: the correction
    // dialogs run `steps`, and the remove-sample prompt is answered OK unless a
    // container measurement zeroed the meter.
    BatchMeasureWindow *openBatch(QList<DialogSteps> steps,
        const QString &reference = QStringLiteral("B1"), bool removePrompt = true)
    {
        // Fixes the sensor to QM5D. Pass removePrompt false when a container measurement has
        // already zeroed the meter. In that case no remove-sample prompt comes, and a queued
        // answer would be left over and trip the destructor check.
        return BatchBench::openBatch(SensorCode::QM5D, std::move(steps), reference, removePrompt);
    }

    // Measures at the current frequency, with the sample weight typed first
    // (mass-specific data sets).
    // As a user does it: the reference (which brings back the weight of a
    // listed sample), then the weight, then Start Measurement.
    void measureWeighed(
        const QString &reference, const QString &weight, std::optional<double> value)
    {
        // The reference goes first. Setting it to a listed sample refills SWeight, so typing the
        // weight afterwards keeps the weight given here.
        in<QLineEdit>("Reference")->setText(reference);
        in<QLineEdit>("SWeight")->setText(weight);
        // The averaged-dialog steps must be registered before the click, because Command2 opens
        // that dialog straight away.
        onAverageDialog(measuring(value));
        in<QPushButton>("Command2")->click();
    }

    // Turns the LF/HF switch and confirms it.
    void switchTo(const char *frequency)
    {
        const QString f = QString::fromLatin1(frequency);
        // The answer and its checks are queued before the click, since the click raises the
        // warning at once. OptionF1 is HF and OptionF2 is LF, as lowThenHighFrequency checks by
        // caption.
        prompter.answer(PromptAnswer::Ok, [f](const Prompt &p) {
            QCOMPARE(p.title, QStringLiteral("Warning"));
            QCOMPARE(p.text,
                QStringLiteral("Remove sample from sensor and set LF/HF switch on sensor to ") + f
                    + QStringLiteral(".\r\nThen press OK.  Zero will be reset."));
        });
        in<QRadioButton>(f == QLatin1String("HF") ? "OptionF1" : "OptionF2")->click();
    }
};

} // namespace

class QM5DTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void setupDialog();
    void correctionDialogsInOrder_data();
    void correctionDialogsInOrder();
    void removePromptCancelledKeepsSetup();
    void lowThenHighFrequency();
    void zeroLowFrequency();
    void deletedDuringZeroLowFrequencyWarning();
    void massSpecific();
    void volumeSpecificHidesWeight();
    void settingsLinesOnCommaScreen();
    void unusableContainerVolumeIsRefused_data();
    void unusableContainerVolumeIsRefused();
    void savedClosedAndOpenedAgain();
    void fdUncertaintyInTheCell();
};

void QM5DTest::setupDialog()
{
    Bench b;
    // These non-default settings let each control's start state be traced back to the state. A
    // drift of 2.5 shows as "2,5" on a comma screen. Range 0.1 checks OptionR1, CGS checks
    // OptionU2, Weight 1 checks OptionW2 and MeasureContainer 1 checks OptionC2, which gives the
    // pattern 01011001 below.
    b.state.QM5DDriftLimit = 2.5f;
    b.state.QM5DRange = 0.1f;
    b.state.QM5DUnits = QStringLiteral("CGS");
    b.state.Weight = 1;
    b.state.MeasureContainer = 1;
    b.state.DecimalSeparatorScreen = QStringLiteral(",");
    b.state.MeterZeroed = true;
    BatchSetupDialog *setup = b.newDataFile(SensorCode::QM5D);
    QVERIFY(setup && setup->isVisible());
    QCOMPARE(setup->objectName(), QStringLiteral("frmQM5DSetup"));
    QCOMPARE(setup->windowTitle(), QStringLiteral("QM5D Sensor Setup"));
    QCOMPARE(b.menus(), SetupState);
    QCOMPARE(b.window->instructions(),
        QStringLiteral("Set to reflect the meter settings and other options as required"));
    // Opening the setup clears MeterZeroed even though it was set before, so a later window has to
    // zero the meter again.
    QVERIFY(!b.state.MeterZeroed);
    QCOMPARE(b.in<QLineEdit>(setup, "Refer")->text(), QString());
    QCOMPARE(b.in<QLineEdit>(setup, "Refer")->maxLength(), 50);
    QCOMPARE(b.in<QLineEdit>(setup, "dwl")->text(), QStringLiteral("2,5"));
    QVERIFY(b.in<QLineEdit>(setup, "dwl")->alignment() & Qt::AlignRight);
    const QList<std::pair<const char *, QString>> options { { "OptionW1", "Volume specific" },
        { "OptionW2", "Mass specific" }, { "OptionC1", "None" },
        { "OptionC2", "Automatic when corrections applied" }, { "OptionR1", "0,1" },
        { "OptionR2", "1,0" }, { "OptionU1", "SI" }, { "OptionU2", "CGS" } };
    QString checked;
    // Builds one character per option in list order: '1' if checked, '0' if not.
    for (const auto &[name, caption] : options) {
        auto *option = b.in<QRadioButton>(setup, name);
        QCOMPARE(option->text(), caption);
        checked += option->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
    }
    QCOMPARE(checked, QStringLiteral("01011001"));

    // Each option takes effect when clicked; Cancel does not undo it.
    b.in<QRadioButton>(setup, "OptionW1")->click();
    b.in<QRadioButton>(setup, "OptionC1")->click();
    b.in<QRadioButton>(setup, "OptionR2")->click();
    b.in<QRadioButton>(setup, "OptionU1")->click();
    QCOMPARE(b.state.Weight, qint16(0));
    QCOMPARE(b.state.MeasureContainer, qint16(0));
    QCOMPARE(b.state.QM5DRange, 1.0f);
    QCOMPARE(b.state.QM5DUnits, QStringLiteral("SI"));
    // The last clicks, W2 and C2, are what the state still holds after Escape below.
    b.in<QRadioButton>(setup, "OptionW2")->click();
    b.in<QRadioButton>(setup, "OptionC2")->click();
    QCOMPARE(b.state.Weight, qint16(1));
    QCOMPARE(b.state.MeasureContainer, qint16(1));
    // The QPointer becomes null once deleteClosed has destroyed the dialog. This proves that
    // Escape closes and frees the dialog rather than just hiding it.
    QPointer<BatchSetupDialog> closed = setup;
    QTest::keyClick(setup, Qt::Key_Escape);
    b.deleteClosed();
    QVERIFY(!closed);
    QCOMPARE(b.menus(), StartState);
    QCOMPARE(b.state.Weight, qint16(1));
    // Nothing done in the setup dialog talks to the meter.
    QVERIFY(b.meter.calls.isEmpty());
}

void QM5DTest::correctionDialogsInOrder_data()
{
    // Weight 1 means mass specific, which shows frmQM5DWeight. Container 1 adds frmQM5DContainer
    // after it. measureContainer chooses measuring the container in that dialog over typing its
    // value.
    QTest::addColumn<int>("weight");
    QTest::addColumn<int>("container");
    QTest::addColumn<bool>("measureContainer");
    QTest::addColumn<QStringList>("dialogs");
    QTest::newRow("volume") << 0 << 0 << false << QStringList { "frmQM5DVolume" };
    QTest::newRow("mass") << 1 << 0 << false << QStringList { "frmQM5DWeight" };
    QTest::newRow("volume, container typed")
        << 0 << 1 << false << QStringList { "frmQM5DVolume", "frmQM5DContainer" };
    QTest::newRow("mass, container measured")
        << 1 << 1 << true << QStringList { "frmQM5DWeight", "frmQM5DContainer" };
}

void QM5DTest::correctionDialogsInOrder()
{
    QFETCH(int, weight);
    QFETCH(int, container);
    QFETCH(bool, measureContainer);
    QFETCH(QStringList, dialogs);
    Bench b;
    b.state.Weight = qint16(weight);
    b.state.MeasureContainer = qint16(container);
    b.clock.set(300);
    QStringList shown;
    // Captures shown and b by reference. It is copied into the step lambdas, which run inside
    // openBatch while these locals are still alive.
    auto record = [&shown, &b](QDialog &d) {
        shown << d.objectName();
        // Each dialog is owned by the setup dialog, which stays in sight.
        QCOMPARE(d.parentWidget(), static_cast<QWidget *>(b.setup()));
        QVERIFY(b.setup()->isVisible());
        QVERIFY(d.isModal());
    };
    QList<BatchBench::DialogSteps> steps;
    // The first dialog: mass with 2.5 g, or volume with Option2, which gives the 7.18 ml checked
    // below.
    steps << [=](QDialog &d) {
        record(d);
        (weight == 1 ? acceptMass(QStringLiteral("2.5")) : acceptVolume("Option2"))(d);
    };
    if (container == 1)
        steps << [&, record](QDialog &d) {
            record(d);
            if (!measureContainer) {
                typeContainer(QStringLiteral("-0.5"))(d);
                return;
            }
            // The meter answers -0.44 for the container and 0.0 for the last air. The stored
            // container K compares equal to -0.4, so the measured value is kept to one decimal.
            b.onAverageDialog(
                [&b](AveragedMeasurementDialog &a) {
                    QVERIFY(b.state.ContainerMode);
                    b.meter.queue(-0.44);
                    b.meter.queue(0.0);
                    a.measureSample();
                    a.lastAir();
                    a.saveValue();
                },
                &d);
            // Queued before Command2, which asks for the empty-sensor zero. This matches the reset
            // and zero that come ahead of the two measure calls in the expected list.
            b.prompter.answer(PromptAnswer::Ok); // with sensor empty, zero
            d.findChild<QPushButton *>(QStringLiteral("Command2"))->click();
            d.findChild<QPushButton *>(QStringLiteral("Command5"))->click();
        };
    // With a measured container no remove-sample prompt is expected, so removePrompt is the
    // negation of measureContainer.
    BatchMeasureWindow *m = b.openBatch(steps, QStringLiteral("B1"), !measureContainer);
    QCOMPARE(shown, dialogs);
    QVERIFY(m && m->isVisible());
    QCOMPARE(b.menus(), DataState);
    // ContainerMode is set only while the container is being measured, and must be off again once
    // the window is open.
    QVERIFY(!b.state.ContainerMode);
    QVERIFY(b.state.MeterZeroed);
    // A container measurement has zeroed the meter: the window does not again.
    const QStringList calls = measureContainer
        ? QStringList { "reset", "zero", "measure", "measure" }
        : QStringList { "reset", "zero" };
    QCOMPARE(b.meter.calls, calls);
    if (weight == 1) {
        QCOMPARE(b.state.ContainerWeight, 2.5f);
        QCOMPARE(b.in<QLabel>("Label1")->text(),
            QStringLiteral("Mass specific (Container weight is 2.5 g)"));
    } else {
        QCOMPARE(b.state.ContainerVolume, 7.18f);
        QCOMPARE(b.in<QLabel>("Label1")->text(),
            QStringLiteral("Volume specific (Container volume is 7.18 ml)"));
    }
    if (container == 1) {
        // A typed -0.5 is kept as is; the measured container gives -0.4. The CGS value is the SI
        // value divided by 1.256, e.g. -0.5 / 1.256 = -0.3980892, as the saved file in
        // savedClosedAndOpenedAgain shows.
        const float si = measureContainer ? -0.4f : -0.5f;
        QCOMPARE(b.state.ContainerMSSI, si);
        QCOMPARE(b.state.ContainerMSCGS, float(si / 1.256));
        QCOMPARE(b.in<QLabel>("Label10")->text(),
            QStringLiteral("Automatic container correction (Container K is ")
                + (measureContainer ? QStringLiteral("-0.4") : QStringLiteral("-0.5"))
                + QLatin1Char(')'));
    } else {
        QCOMPARE(b.in<QLabel>("Label10")->text(),
            QStringLiteral("No container susceptibility correction"));
    }
    // The test never sets a drift limit, so this line shows the state's unchanged value of 5.
    QCOMPARE(b.in<QLabel>("Label8")->text(), QStringLiteral("Drift warning level set to 5"));
    // The settings were saved with the corrections in them.
    QCOMPARE(b.settings.values.value(QStringLiteral("Weight")), QString::number(weight));
    // The instruction line is emptied once the measurement window is open.
    QCOMPARE(b.window->instructions(), QString());
}

void QM5DTest::removePromptCancelledKeepsSetup()
{
    Bench b;
    BatchSetupDialog *setup = b.newDataFile(SensorCode::QM5D);
    b.in<QLineEdit>(setup, "Refer")->setText(QStringLiteral("B3"));
    b.onCorrectionDialogs({ acceptVolume("Option3") });
    // The volume dialog runs first, then the remove-sample prompt gets Cancel.
    b.prompter.answer(PromptAnswer::Cancel);
    b.in<QPushButton>(setup, "Command5")->click();
    QVERIFY(setup->isVisible() && setup->isEnabled());
    QVERIFY(!b.measure());
    // The cancel does not undo anything already chosen: the volume from Option3, the reference and
    // the sensor are already in the state.
    QCOMPARE(b.state.ContainerVolume, 12.16f);
    QCOMPARE(b.state.BatchReference, QStringLiteral("B3"));
    QCOMPARE(b.state.ActiveSensor, QStringLiteral("QM5D"));
    QCOMPARE(b.menus(), SetupState);
    QVERIFY(b.meter.calls.isEmpty());

    // OK again asks for the volume again, now proposing the one chosen.
    b.onCorrectionDialogs({ [](QDialog &d) {
        QVERIFY(d.findChild<QRadioButton *>(QStringLiteral("Option3"))->isChecked());
        acceptVolume()(d);
    } });
    b.prompter.answer(PromptAnswer::Ok);
    b.in<QPushButton>(setup, "Command5")->click();
    QVERIFY(b.measure());
    // The OK does not close the setup dialog. openWindows lists the setup and the measurement
    // window, in that order.
    QCOMPARE(b.window->openWindows(), (QList<QWidget *> { setup, b.measure() }));
}

void QM5DTest::lowThenHighFrequency()
{
    Bench b;
    BatchMeasureWindow *m = b.openBatch({ acceptVolume() });
    QVERIFY(b.in<QRadioButton>("OptionF2")->isChecked());
    QCOMPARE(b.in<QRadioButton>("OptionF1")->text(), QStringLiteral("HF"));
    QCOMPARE(b.in<QRadioButton>("OptionF2")->text(), QStringLiteral("LF"));
    QCOMPARE(b.state.Frequency, QStringLiteral("LF"));
    // Row 0 of the table is the heading. Column 1 (weight) has an empty caption in a
    // volume-specific set.
    for (int c = 0; c < 5; ++c)
        QCOMPARE(b.table()->text(0, c), (QStringList { "Sample", "", "LF", "HF", "fd%" }).at(c));

    // The averaged measurement shows the frequency beside units and range.
    b.onAverageDialog([&b](AveragedMeasurementDialog &a) {
        // LabelS1V joins the units, the range and the current frequency.
        QCOMPARE(b.in<QLabel>(&a, "LabelS1V")->text(), QStringLiteral("SI / 1 LF"));
        QCOMPARE(b.in<QLabel>(&a, "LabelS3")->text(), QStringLiteral("Volume"));
        QCOMPARE(b.in<QLabel>(&a, "LabelS3V")->text(), QStringLiteral("10.00 ml"));
        b.measuring(12.0)(a);
    });
    b.start(QStringLiteral("S1"));
    b.measureSample(QStringLiteral("S2"), 5.0);
    // LF values go into column 2; HF and fd% stay empty until HF is measured.
    QCOMPARE(b.shownRows(),
        (QList<QStringList> { { "S1", "", "12.0", "", "" }, { "S2", "", "5.0", "", "" } }));

    // Cancel in the switch question keeps LF.
    b.meter.calls.clear();
    b.prompter.answer(PromptAnswer::Cancel);
    b.in<QRadioButton>("OptionF1")->click();
    QVERIFY(b.in<QRadioButton>("OptionF2")->isChecked());
    QCOMPARE(b.state.Frequency, QStringLiteral("LF"));
    QCOMPARE(b.window->instructions(), QStringLiteral("LF still set"));
    // A cancelled switch does not zero the meter and leaves the window enabled.
    QVERIFY(b.meter.calls.isEmpty());
    QVERIFY(m->isEnabled());
    // The option of the current frequency does nothing.
    b.in<QRadioButton>("OptionF2")->click();
    QCOMPARE(b.prompter.pending(), 0);

    b.clock.set(500);
    // BaselineAir is set to 3 beforehand so the check below can show that the switch resets it.
    b.state.BaselineAir = 3;
    b.switchTo("HF");
    QCOMPARE(b.state.Frequency, QStringLiteral("HF"));
    QVERIFY(b.in<QRadioButton>("OptionF1")->isChecked());
    // The switch only zeroes the meter, with no reset. It sets BaselineAir back to 0 and stamps
    // BaselineTime with the clock, here 500.
    QCOMPARE(b.meter.calls, QStringList { "zero" });
    QCOMPARE(b.state.BaselineAir, 0.0f);
    QCOMPARE(b.state.BaselineTime, 500.0);
    QCOMPARE(b.window->instructions(), QStringLiteral("HF now set"));
    // Focus returns to Reference, ready for the next sample.
    QCOMPARE(m->focusWidget(), b.in<QLineEdit>("Reference"));

    // S1 at HF: its second value without a question, then its fd%.
    b.onAverageDialog([&b](AveragedMeasurementDialog &a) {
        QCOMPARE(b.in<QLabel>(&a, "LabelS1V")->text(), QStringLiteral("SI / 1 HF"));
        b.measuring(11.4)(a);
    });
    b.start(QStringLiteral("S1"));
    // fd% = (LF − HF) / LF × 100 = (12.0 − 11.4) / 12.0 × 100 = 5.00.
    QCOMPARE(b.shownRows().at(0), (QStringList { "S1", "", "12.0", "11.4", "5.00" }));
    // numberForm counts model rows from the heading, so S1 is row 1 and fd% is column 4. It
    // returns the stored text with a decimal point.
    QCOMPARE(m->model().numberForm(1, 4), QStringLiteral("5.00"));
    // A new sample at HF has no fd%.
    b.measureSample(QStringLiteral("S3"), 7.0);
    QCOMPARE(b.shownRows().at(2), (QStringList { "S3", "", "", "7.0", "" }));

    // The same frequency again asks before it overwrites.
    b.prompter.answer(PromptAnswer::Cancel, [](const Prompt &p) {
        QCOMPARE(p.text, QStringLiteral("Overwrite existing HF measurement for S1?"));
        // Cancel is both the default button and the answer. The QFAIL handler fails the test if an
        // averaged dialog opens anyway.
        QCOMPARE(p.defaultButton, PromptAnswer::Cancel);
    });
    b.onAverageDialog([](AveragedMeasurementDialog &) { QFAIL("no measurement expected"); });
    b.start(QStringLiteral("S1"));
    QCOMPARE(b.shownRows().at(0), (QStringList { "S1", "", "12.0", "11.4", "5.00" }));

    // Back at LF, S1 measured again: its fd% follows the new value.
    b.switchTo("LF");
    QCOMPARE(b.window->instructions(), QStringLiteral("LF now set"));
    b.prompter.answer(PromptAnswer::Ok, [](const Prompt &p) {
        QCOMPARE(p.text, QStringLiteral("Overwrite existing LF measurement for S1?"));
    });
    b.measureSample(QStringLiteral("S1"), 10.0);
    // (10.0 − 11.4) / 10.0 × 100 = −14.00.
    QCOMPARE(b.shownRows().at(0), (QStringList { "S1", "", "10.0", "11.4", "-14.00" }));
    // The count is 3 after five readings. There are three rows, S1 to S3, and S1 has been measured
    // three times.
    QCOMPARE(b.state.MeasurementCount, qint16(3));

    // HF question cancelled from HF: "HF still set".
    b.switchTo("HF");
    b.prompter.answer(PromptAnswer::Cancel);
    // Starting from HF, the Cancel queued just above answers the click on OptionF2.
    b.in<QRadioButton>("OptionF2")->click();
    QCOMPARE(b.window->instructions(), QStringLiteral("HF still set"));
    QVERIFY(b.in<QRadioButton>("OptionF1")->isChecked());
    // All the frequency switching leaves the menus as they were.
    QCOMPARE(b.menus(), DataState);
}

void QM5DTest::zeroLowFrequency()
{
    Bench b;
    BatchMeasureWindow *m = b.openBatch({ acceptVolume() });
    // S1 reads 0.0 at LF, so its fd% cannot be worked out later.
    b.measureSample(QStringLiteral("S1"), 0.0);
    b.measureSample(QStringLiteral("S2"), 4.0);
    b.switchTo("HF");
    // Builds a check for the warning, which has only an Ok button and names the sample whose LF
    // value was zero.
    const auto zeroWarning = [](const QString &sample) {
        return [sample](const Prompt &p) {
            QCOMPARE(p.title, QStringLiteral("Warning"));
            QCOMPARE(p.buttons, PromptButtons::Ok);
            QCOMPARE(p.text,
                QStringLiteral("Susceptibility at low frequency was zero\r\nCannot compute "
                               "frequency dependence\r\nSample ")
                    + sample + QStringLiteral(" should be re-measured"));
        };
    };
    b.prompter.answer(PromptAnswer::Ok, zeroWarning(QStringLiteral("S1")));
    b.measureSample(QStringLiteral("S1"), 2.0);
    // The HF value is kept and the fd% cell stays empty.
    QCOMPARE(b.shownRows().at(0), (QStringList { "S1", "", "0.0", "2.0", "" }));
    // After the warning, the window is usable again: enabled, with an empty reference and Start
    // Measurement enabled.
    QVERIFY(m->isEnabled());
    QCOMPARE(b.in<QLineEdit>("Reference")->text(), QString());
    QVERIFY(b.in<QPushButton>("Command2")->isEnabled());

    b.measureSample(QStringLiteral("S2"), 2.0);
    // (4.0 − 2.0) / 4.0 × 100 = 50.00.
    QCOMPARE(b.shownRows().at(1), (QStringList { "S2", "", "4.0", "2.0", "50.00" }));
    // A value of LF that rounds to 0.0 later: the fd% of the earlier value
    // goes, it belongs to other readings.
    b.switchTo("LF");
    // Two answers, used in order: first the overwrite question for S2 at LF, then the zero
    // warning, since -0.04 shows as 0.0.
    b.prompter.answer(PromptAnswer::Ok); // overwrite
    b.prompter.answer(PromptAnswer::Ok, zeroWarning(QStringLiteral("S2")));
    b.measureSample(QStringLiteral("S2"), -0.04);
    QCOMPARE(b.shownRows().at(1), (QStringList { "S2", "", "0.0", "2.0", "" }));
    // Model row 2 is S2. Its stored fd% is emptied, not only the shown text.
    QCOMPARE(m->model().numberForm(2, 4), QString());
}

void QM5DTest::deletedDuringZeroLowFrequencyWarning()
{
    // A message box runs an event loop that may end the window.
    Bench b;
    b.openBatch({ acceptVolume() });
    b.measureSample(QStringLiteral("S1"), 0.0);
    b.switchTo("HF");
    // The handler deletes the measurement window while the zero warning is up. measureSample must
    // then return, and the main window must no longer hold a data set window.
    b.prompter.answer(PromptAnswer::Ok, [&b](const Prompt &) { delete b.measure(); });
    b.measureSample(QStringLiteral("S1"), 2.0);
    QVERIFY(!b.measure());
    QVERIFY(!b.window->dataSetWindow());
}

void QM5DTest::massSpecific()
{
    Bench b;
    b.state.Weight = 1;
    b.state.ContainerWeight = 1;
    BatchMeasureWindow *m = b.openBatch({ [](QDialog &d) {
        QCOMPARE(
            d.findChild<QLineEdit *>(QStringLiteral("Emptyweight"))->text(), QStringLiteral("1"));
        // The current ContainerWeight of 1 is offered in Emptyweight as "1", and is replaced by
        // 3.25.
        acceptMass(QStringLiteral("3.25"))(d);
    } });
    auto *weight = b.in<QLineEdit>("SWeight");
    auto *reference = b.in<QLineEdit>("Reference");
    // Mass specific shows SWeight and gives column 1 the caption Weight.
    QVERIFY(weight->isVisibleTo(m));
    QCOMPARE(b.table()->text(0, 1), QStringLiteral("Weight"));
    QCOMPARE(b.in<QLabel>("Label1")->text(),
        QStringLiteral("Mass specific (Container weight is 3.25 g)"));

    // The weight is checked before anything is measured.
    b.onAverageDialog([](AveragedMeasurementDialog &) { QFAIL("no measurement expected"); });
    // Each entry must leave the window enabled, focus in SWeight and no measurement counted. The
    // cases are: empty text; a weight equal to the container's 3.25; a smaller one, 2; and text
    // with a unit, which gets the same message.
    const QList<std::pair<QString, QString>> refused {
        { "", "Enter sample weight before starting measurements" },
        { "3.25", "Sample weight must be greater than container weight" },
        { "2", "Sample weight must be greater than container weight" },
        { "13.25 g", "Sample weight must be greater than container weight" },
    };
    for (const auto &[typed, message] : refused) {
        weight->setText(typed);
        b.prompter.answer(PromptAnswer::Ok, [message = message](const Prompt &p) {
            QCOMPARE(p.title, QStringLiteral("Error"));
            QCOMPARE(p.text, message);
        });
        b.start(QStringLiteral("S1"));
        QVERIFY(m->isEnabled());
        QCOMPARE(m->focusWidget(), weight);
        QCOMPARE(b.state.MeasurementCount, qint16(0));
    }

    // 12.0 above the air, 10 g of sample: 12.0 × 10 / 10.
    b.onAverageDialog([&b](AveragedMeasurementDialog &a) {
        QCOMPARE(b.in<QLabel>(&a, "LabelS3")->text(), QStringLiteral("Weight"));
        QCOMPARE(b.in<QLabel>(&a, "LabelS3V")->text(), QStringLiteral("13.25 g"));
        QCOMPARE(b.in<QLabel>(&a, "Setting1")->text(),
            QStringLiteral("Mass specific (Container weight is 3.25 g)"));
        b.measuring(12.0)(a);
    });
    weight->setText(QStringLiteral("13.25"));
    b.start(QStringLiteral("S1"));
    // S2: 5.0 × 10 / (8.25 − 3.25) = 10.0. S3: 1.0 × 10 / (13 − 3.25) ≈ 1.03, shown as 1.0, with
    // its weight shown to two decimals as 13.00.
    b.measureWeighed(QStringLiteral("S2"), QStringLiteral("8.25"), 5.0);
    b.measureWeighed(QStringLiteral("S3"), QStringLiteral("13"), 1.0);
    QCOMPARE(b.shownRows(),
        (QList<QStringList> { { "S1", "13.25", "12.0", "", "" }, { "S2", "8.25", "10.0", "", "" },
            { "S3", "13.00", "1.0", "", "" } }));
    // Both boxes are emptied after each measurement.
    QCOMPARE(weight->text(), QString());
    QCOMPARE(reference->text(), QString());

    // Typing a listed reference brings back its weight; another keeps the box.
    reference->setText(QStringLiteral("S2"));
    QCOMPARE(weight->text(), QStringLiteral("8.25"));
    reference->setText(QStringLiteral("S9"));
    QCOMPARE(weight->text(), QStringLiteral("8.25"));
    // A click on a row takes its reference and weight; on the heading, its
    // texts; below the samples, it empties the reference.
    b.clickRow(1);
    QCOMPARE(reference->text(), QStringLiteral("S1"));
    QCOMPARE(weight->text(), QStringLiteral("13.25"));
    QCOMPARE(b.table()->currentGridRow(), 1);
    // Clicks 5 pixels into the first column of the heading.
    QTest::mouseClick(b.table()->horizontalHeader()->viewport(), Qt::LeftButton, {},
        QPoint(b.table()->columnViewportPosition(0) + 5, 5));
    QCOMPARE(reference->text(), QStringLiteral("Sample"));
    QCOMPARE(weight->text(), QStringLiteral("Weight"));
    // Row 6 lies below the three sample rows.
    b.clickRow(6);
    QCOMPARE(reference->text(), QString());
    QCOMPARE(b.table()->currentGridRow(), 3);
    QCOMPARE(m->focusWidget(), reference);

    // The same sample at HF with its weight typed again.
    b.switchTo("HF");
    reference->setText(QStringLiteral("S1"));
    // Typing S1 refills its weight, so Command2 can be clicked without typing it. The fd% works
    // out as (12.0 − 11.4) / 12.0 × 100 = 5.00.
    QCOMPARE(weight->text(), QStringLiteral("13.25"));
    b.onAverageDialog(b.measuring(11.4));
    b.in<QPushButton>("Command2")->click();
    QCOMPARE(b.shownRows().at(0), (QStringList { "S1", "13.25", "12.0", "11.4", "5.00" }));
}

void QM5DTest::volumeSpecificHidesWeight()
{
    Bench b;
    BatchMeasureWindow *m = b.openBatch({ acceptVolume("Option2") });
    QCOMPARE(b.state.ContainerVolume, 7.18f);
    QVERIFY(!b.in<QLineEdit>("SWeight")->isVisibleTo(m));
    for (QLabel *label : m->findChildren<QLabel *>()) {
        if (label->text() == QLatin1String("Sample weight") || label->text() == QLatin1String("g"))
            QVERIFY(!label->isVisibleTo(m));
    }
    QCOMPARE(b.table()->text(0, 1), QString());
    // 7.18 above the air in a 7.18 ml box: 10.0 per 10 ml.
    b.measureSample(QStringLiteral("V1"), 7.18);
    b.in<QLineEdit>("Reference")->setText(QStringLiteral("V1"));
    // In a volume-specific set, a listed reference does not fill SWeight.
    QCOMPARE(b.in<QLineEdit>("SWeight")->text(), QString());
    QCOMPARE(b.shownRows(), (QList<QStringList> { { "V1", "", "10.0", "", "" } }));
}

void QM5DTest::settingsLinesOnCommaScreen()
{
    Bench b;
    b.state.DecimalSeparatorScreen = QStringLiteral(",");
    b.state.QM5DUnits = QStringLiteral("CGS");
    b.state.MeasureContainer = 1;
    BatchSetupDialog *setup = b.newDataFile(SensorCode::QM5D);
    // The drift limit is typed with a comma and shows as 2,5 in Label8 below.
    b.in<QLineEdit>(setup, "dwl")->setText(QStringLiteral("2,5"));
    b.onCorrectionDialogs({ acceptVolume("Option3"), [](QDialog &d) {
                               // The container dialog states its units, taken from the CGS
                               // setting.
                               QCOMPARE(d.findChild<QLabel *>(QStringLiteral("Label2"))->text(),
                                   QStringLiteral("(CGS units)"));
                               typeContainer(QStringLiteral("-0,55"))(d);
                           } });
    b.prompter.answer(PromptAnswer::Ok);
    b.in<QPushButton>(setup, "Command5")->click();
    QCOMPARE(b.in<QLabel>("Label1")->text(),
        QStringLiteral("Volume specific (Container volume is 12,16 ml)"));
    QCOMPARE(b.in<QLabel>("Label10")->text(),
        QStringLiteral("Automatic container correction (Container K is -0,55)"));
    QCOMPARE(b.in<QLabel>("Label8")->text(), QStringLiteral("Drift warning level set to 2,5"));
    QCOMPARE(b.state.ContainerMSCGS, -0.55f);
    // The value is typed in CGS, so the SI value is -0.55 × 1.256, the reverse of the division in
    // correctionDialogsInOrder.
    QCOMPARE(b.state.ContainerMSSI, float(-0.55 * 1.256));
    QCOMPARE(b.in<QLabel>("Label9")->text(), QStringLiteral("CGS"));
    // The container is subtracted in CGS: (12.16 + 0.55) × 10 / 12.16.
    b.measureSample(QStringLiteral("S1"), 12.16);
    // The table shows a comma for 10.45, rounded to 10.5, while the model's numberForm keeps a
    // decimal point.
    QCOMPARE(b.table()->text(1, 2), QStringLiteral("10,5"));
    QCOMPARE(b.measure()->model().numberForm(1, 2), QStringLiteral("10.5"));
}

void QM5DTest::unusableContainerVolumeIsRefused_data()
{
    QTest::addColumn<float>("volume");
    // Both a zero and a negative volume must be refused.
    QTest::newRow("0") << 0.0f;
    QTest::newRow("negative") << -2.0f;
}

// A volume-specific data set read from a damaged file (or with a damaged
// settings store) whose container volume is 0 or less: no sample value can be
// worked out, and none is offered.
void QM5DTest::unusableContainerVolumeIsRefused()
{
    QFETCH(float, volume);
    Bench b;
    b.state.ActiveSensor = SensorCode::QM5D;
    b.state.ContainerVolume = volume;
    b.state.MeasurementCount = 1;
    // The session loads one row, V1, with a 4.0 LF value. This opens the measurement window that
    // b.measure() returns next. MeasurementCount 1 matches that row.
    b.window->session().load(fileContent(SensorCode::QM5D,
        { { QStringLiteral("V1"), QString(), QStringLiteral("4.0"), QString(), QString() } }));
    BatchMeasureWindow *m = b.measure();
    // With MeterZeroed set, no zero is offered first, so the error is the only prompt.
    b.state.MeterZeroed = true;
    b.onAverageDialog([](AveragedMeasurementDialog &) { QFAIL("no measurement expected"); });
    b.prompter.answer(PromptAnswer::Ok, [](const Prompt &p) {
        QCOMPARE(p.title, QStringLiteral("Error"));
        QVERIFY2(p.text.startsWith(QStringLiteral("The container volume must be greater than 0")),
            qPrintable(p.text));
    });
    b.start(QStringLiteral("V2"));
    // The refusal comes before any meter call. The count stays at 1, and the window and Command2
    // remain usable.
    QCOMPARE(b.state.MeasurementCount, qint16(1));
    QVERIFY(m->isEnabled());
    QVERIFY(b.in<QPushButton>("Command2")->isEnabled());
    QVERIFY(b.meter.calls.isEmpty());
}

// New Data File, measurements at both frequencies, Save, Close and Open: the
// file holds what the table showed, and opens into the same table.
void QM5DTest::savedClosedAndOpenedAgain()
{
    // The temporary directory and the files saved in it are removed when the test ends.
    QTemporaryDir dir;
    Bench b(true);
    b.state.Weight = 1;
    b.state.MeasureContainer = 1;
    // Mass specific, with a 3.25 g container and a typed container K of -0.5. The reference
    // contains a comma, and the saved file keeps it inside quotes.
    BatchMeasureWindow *m
        = b.openBatch({ acceptMass(QStringLiteral("3.25")), typeContainer(QStringLiteral("-0.5")) },
            QStringLiteral("Lake 4, wet"));
    QCOMPARE(b.menus(), DataState);
    // Readings 0.5 below the values: the container is subtracted.
    b.measureWeighed(QStringLiteral("S1"), QStringLiteral("13.25"), 11.5);
    b.measureWeighed(QStringLiteral("S2"), QStringLiteral("8.25"), 4.5);
    // Cancelled: the row keeps only its reference, not the weight typed.
    b.measureWeighed(QStringLiteral("S3"), QStringLiteral("5"), std::nullopt);
    b.switchTo("HF");
    // (10.9 + 0.5) × 10 / 10 = 11.4, so S1's fd% is 5.00.
    b.measureWeighed(QStringLiteral("S1"), QStringLiteral("13.25"), 10.9);
    const QList<QStringList> shown { { "S1", "13.25", "12.0", "11.4", "5.00" },
        { "S2", "8.25", "10.0", "", "" }, { "S3", "", "", "", "" } };
    QCOMPARE(b.shownRows(), shown);
    QVERIFY(!b.state.DataSaved);

    const QString saved = dir.filePath(QStringLiteral("lake4.sus"));
    // The queued path answers the file dialog that mnuSave raises.
    b.files.saveAnswers.enqueue(saved);
    b.trigger("mnuSave");
    QCOMPARE(b.window->instructions(), QStringLiteral("Data saved"));
    QVERIFY(b.state.DataSaved);
    QCOMPARE(m->focusWidget(), b.in<QLineEdit>("Reference"));
    // The expected bytes have CRLF line ends and every field in quotes. %PATH% and %FREQUENCY% are
    // filled in by expected(): the path as UTF-8, and the frequency current at saving.
    const QByteArray layout
        = "\"Kestrand Instruments Ferrodex File\"\r\n"
          "\"--------------------------------------------------------------\"\r\n"
          "\"05-03-2024 10:07\",\"%PATH%\",\"Ferrodex 32/2.44\"\r\n"
          "\"--------------------------------------------------------------\"\r\n"
          "\"Lake 4, wet\"\r\n"
          "\"--------------------------------------------------------------\"\r\n"
          "\"Sensor\",\"QM5D\"\r\n"
          "\"Range\",\"1\"\r\n"
          "\"Units\",\"SI\"\r\n"
          "\"Frequency\",\"%FREQUENCY%\"\r\n"
          "\"Drift Limit\",\"5\"\r\n"
          "\"Weight Correction\",\"1\"\r\n"
          "\"Container weight\",\"3.25\"\r\n"
          "\"Container Correction\",\"1\"\r\n"
          "\"Container sus SI\",\"-0.5\"\r\n"
          "\"Container sus CGS\",\"-0.3980892\"\r\n"
          "\"--------------------------------------------------------------\"\r\n"
          "\"Sample\",\"Weight\",\"LF Sus\",\"HF Sus\",\"Freq.Dep.%\"\r\n"
          "\"S1\",\"13.25\",\"12.0\",\"11.4\",\"5.00\"\r\n"
          "\"S2\",\"8.25\",\"10.0\",\"\",\"\"\r\n"
          "\"S3\",\"\",\"\",\"\",\"\"\r\n";
    auto expected = [&layout](const QString &path, const char *frequency) {
        // replace works on a copy, so layout keeps its placeholders for the second comparison.
        return QByteArray(layout)
            .replace("%PATH%", path.toUtf8())
            .replace("%FREQUENCY%", frequency);
    };
    // Saved at HF; the container CGS line is -0.5 / 1.256.
    QCOMPARE(fileBytes(saved), expected(saved, "HF"));

    // Closed without a question; opened again into the same table.
    QPointer<BatchMeasureWindow> closed = m;
    b.trigger("mnuClose");
    b.deleteClosed();
    QVERIFY(!closed);
    QCOMPARE(b.menus(), StartState);
    // These values differ from the file's. The checks below then show that Weight, the container
    // weight and K come back from the file, and that Frequency is reset.
    b.state.Weight = 0;
    b.state.ContainerWeight = 9;
    b.state.ContainerMSSI = 9;
    b.state.Frequency = QStringLiteral("HF");
    b.meter.calls.clear();
    b.files.openAnswers.enqueue(saved);
    b.trigger("mnuOpen");
    m = b.measure();
    QVERIFY(m && m->isVisible());
    QCOMPARE(m->windowTitle(), QStringLiteral("QM5D Batch Lake 4, wet"));
    // Opening gives the same rows, including S3 with only its reference.
    QCOMPARE(b.shownRows(), shown);
    QCOMPARE(b.table()->text(0, 1), QStringLiteral("Weight"));
    QVERIFY(b.in<QLineEdit>("SWeight")->isVisibleTo(m));
    QCOMPARE(b.in<QLabel>("Label1")->text(),
        QStringLiteral("Mass specific (Container weight is 3.25 g)"));
    QCOMPARE(b.in<QLabel>("Label10")->text(),
        QStringLiteral("Automatic container correction (Container K is -0.5)"));
    // Every window starts at LF, whatever the file recorded.
    QCOMPARE(b.state.Frequency, QStringLiteral("LF"));
    QVERIFY(b.in<QRadioButton>("OptionF2")->isChecked());
    QCOMPARE(b.menus(), DataState);
    // Opening does not touch the meter, and the data set counts as saved.
    QVERIFY(b.meter.calls.isEmpty());
    QVERIFY(b.state.DataSaved);

    // Saved again under a new name: the same data set, now at LF.
    const QString again = dir.filePath(QStringLiteral("again.sus"));
    b.files.saveAnswers.enqueue(again);
    b.trigger("mnuSave");
    // The new file differs from the first only in its path and its frequency, now LF.
    QCOMPARE(fileBytes(again), expected(again, "LF"));
}

// The fd% cell tells its uncertainty in its tooltip and is marked when that is
// above 1 percentage point; a value averaged from several readings counts with
// their spread. The notes come back when the file is opened again, where the
// spreads are gone.
void QM5DTest::fdUncertaintyInTheCell()
{
    QTemporaryDir dir;
    Bench b(true);
    BatchMeasureWindow *m = b.openBatch({ acceptVolume() });
    b.measureSample(QStringLiteral("S1"), 12.0);
    b.measureSample(QStringLiteral("S2"), 0.4);
    // S3 at LF from three readings, 19.8, 20.0 and 20.2: average 20.0, standard
    // deviation √((0.04 + 0 + 0.04) / 3) = 0.1633.
    b.onAverageDialog([&b](AveragedMeasurementDialog &a) {
        for (double value : { 19.8, 20.0, 20.2 }) {
            // Each reading is queued as the value plus the air baseline, followed by the baseline
            // for the last air. Their difference is the value itself.
            b.meter.queue(value + double(b.state.BaselineAir));
            b.meter.queue(double(b.state.BaselineAir));
            a.measureSample();
            a.lastAir();
        }
        a.saveValue();
    });
    b.start(QStringLiteral("S3"));
    // readingSpread at model row 3 (S3), column 2 (LF) keeps the three readings.
    QCOMPARE(m->model().readingSpread(3, 2).count, 3);
    QVERIFY(qAbs(m->model().readingSpread(3, 2).stdDev - 0.163299) < 1e-5);
    b.switchTo("HF");
    b.measureSample(QStringLiteral("S1"), 11.4);
    // S2 gives (0.4 − 1.3) / 0.4 × 100 = −225.00.
    b.measureSample(QStringLiteral("S2"), 1.3);
    b.measureSample(QStringLiteral("S3"), 19.0);

    // By reference: the window is opened again from the file below.
    const auto tip = [&m](int row) {
        // Takes the sample number counted from 1, while model().index rows start at 0 with S1.
        // Column 4 is fd%.
        return m->model().data(m->model().index(row - 1, 4), Qt::ToolTipRole).toString();
    };
    const auto flagged = [&m](int row) {
        // A cell counts as flagged when its background brush equals flagColour.
        return m->model().data(m->model().index(row - 1, 4), Qt::BackgroundRole)
            == QVariant(QBrush(DataSetModel::flagColour()));
    };
    // u = 8.3333 × 0.05 × √(0.95² + 1) = 0.57
    QCOMPARE(tip(1), QString::fromUtf8("5.00 \u00B1 0.57 %"));
    // 0.57 is within the 1-point limit, so the cell is not flagged.
    QVERIFY(!flagged(1));
    // u = 250 × 0.05 × √(3.25² + 1) = 42.50
    QCOMPARE(b.shownRows().at(1).at(4), QStringLiteral("-225.00"));
    QCOMPARE(tip(2), QString::fromUtf8("-225.00 \u00B1 42.50 %"));
    // 42.50 is above the limit, so the cell is flagged.
    QVERIFY(flagged(2));
    // u = 5 × √(0.95² × 0.1633² + 0.05²) = 5 × √0.026567 = 0.81
    QCOMPARE(tip(3), QString::fromUtf8("5.00 \u00B1 0.81 %"));
    QVERIFY(!flagged(3));
    // The LF and HF cells have no note.
    QVERIFY(m->model().data(m->model().index(0, 2), Qt::ToolTipRole).toString().isEmpty());

    const QString saved = dir.filePath(QStringLiteral("notes.sus"));
    b.files.saveAnswers.enqueue(saved);
    // Save, close and reopen go through the menus, as in savedClosedAndOpenedAgain.
    b.trigger("mnuSave");
    b.trigger("mnuClose");
    b.deleteClosed();
    b.files.openAnswers.enqueue(saved);
    b.trigger("mnuOpen");
    m = b.measure();
    QVERIFY(m);
    QCOMPARE(tip(1), QString::fromUtf8("5.00 \u00B1 0.57 %"));
    // S2 stays flagged from the file's values alone.
    QVERIFY(flagged(2));
    // From the file, each value is known to half its last digit only:
    // u = 5 × 0.05 × √(0.95² + 1) = 0.34
    QCOMPARE(tip(3), QString::fromUtf8("5.00 \u00B1 0.34 %"));
}

// Creates the application and runs each private slot of QM5DTest as a test, with each _data slot
// supplying its test's rows.
QTEST_MAIN(QM5DTest)
#include "tst_qm5d.moc"
