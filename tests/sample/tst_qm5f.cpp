// The QM5F single-frequency sensor from New Data File on: its setup dialog and
// container dialog, the fill height of each sample with its checks and its
// correction, and Save, Close and Open of a data set through the real windows.

#include "app/AppState.h"
#include "app/MainWindow.h"
#include "sample/AveragedMeasurementDialog.h"
#include "sample/BatchMeasureWindow.h"
#include "sample/BatchSetupDialog.h"
#include "sample/DataGrid.h"
#include "support/BatchBench.h"

#include <QAction>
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

// Expected strings from b.menus() at the start screen, with the setup dialog open, and with a data
// window showing; each test compares the whole string at once.
const QString StartState = QStringLiteral("111100000");
const QString SetupState = QStringLiteral("000010000");
const QString DataState = QStringLiteral("000011110");

// Returns an empty array when the file cannot be opened, so a missing save fails the byte
// comparison instead of throwing.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The container dialog's proposal accepted as it stands.
void acceptContainer(QDialog &d)
{
    // Checking the name first makes a different dialog fail here rather than on a missing button.
    QCOMPARE(d.objectName(), QStringLiteral("frmQM5FContainer"));
    d.findChild<QPushButton *>(QStringLiteral("Command5"))->click();
}

// Each test builds its own Bench, so state set on `state` before a window opens only reaches that
// test.
struct Bench : BatchBench {
    explicit Bench(bool files = false)
    {
        // Averaged measurements are not confirmed in these tests, so each one ends at saveValue
        // with no extra prompt.
        state.AvgConfirm = false;
        state.Com = 3;
        makeWindow(files);
    }
    // Every test must leave no queued prompt answer unused and no busy scope open; an unused
    // answer means an expected prompt never appeared.
    ~Bench()
    {
        QCOMPARE(prompter.pending(), 0);
        QCOMPARE(busy.depth, 0);
    }

    // New Data File, QM5F, to an open measurement window; the container dialog
    // (when the correction is on) runs `steps`.
    BatchMeasureWindow *openBatch(QList<DialogSteps> steps = {},
        const QString &reference = QStringLiteral("F1"), bool removePrompt = true)
    {
        return BatchBench::openBatch(SensorCode::QM5F, std::move(steps), reference, removePrompt);
    }

    // As a user does it: the reference (which brings back the fill height of a
    // listed sample), then the fill height, then Start Measurement.
    void measureFilled(const QString &reference, const QString &fill, std::optional<double> value)
    {
        // The reference goes in first because a listed reference rewrites the fill height box;
        // typing the fill second keeps the value the test asked for.
        in<QLineEdit>("Reference")->setText(reference);
        in<QLineEdit>("SFill")->setText(fill);
        // The handler is installed before Command2 is clicked so it is in place when the averaged
        // dialog appears; a nullopt value leaves the sample unmeasured and its cells empty.
        onAverageDialog(measuring(value));
        in<QPushButton>("Command2")->click();
    }
};

} // namespace

class QM5FTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void setupDialog();
    void containerDialog_data();
    void containerDialog();
    void measurementWindowOpens();
    void fillHeightChecks_data();
    void fillHeightChecks();
    void fillFactor_data();
    void fillFactor();
    void fillHeightOfListedSample();
    void savedClosedAndOpenedAgain();
};

// Checks that the setup dialog mirrors the stored settings, writes each option back at once, and
// that closing it returns to the start menus.
void QM5FTest::setupDialog()
{
    Bench b;
    b.state.QM5FDriftLimit = 7.5f;
    b.state.QM5FRange = 0.1f;
    b.state.QM5FUnits = QStringLiteral("CGS");
    // With these values the options should read None off, Automatic on, range 0,1 on, 1,0 off, SI
    // off and CGS on, which is the "011001" pattern below.
    b.state.MeasureContainerG = 1;
    b.state.DecimalSeparatorScreen = QStringLiteral(",");
    b.state.MeterZeroed = true;
    BatchSetupDialog *setup = b.newDataFile(SensorCode::QM5F);
    QVERIFY(setup && setup->isVisible());
    QCOMPARE(setup->objectName(), QStringLiteral("frmQM5FSetup"));
    QCOMPARE(setup->windowTitle(), QStringLiteral("QM5F Sensor Setup"));
    QCOMPARE(b.menus(), SetupState);
    QCOMPARE(b.window->instructions(),
        QStringLiteral("Set to reflect the meter settings and other options as required"));
    // Opening the setup clears the zeroed flag, so the meter must be zeroed again for the new
    // batch.
    QVERIFY(!b.state.MeterZeroed);
    QCOMPARE(b.in<QLineEdit>(setup, "Refer")->maxLength(), 50);
    // The drift limit 7.5 is shown with the screen's comma separator.
    QCOMPARE(b.in<QLineEdit>(setup, "dwl")->text(), QStringLiteral("7,5"));
    const QList<std::pair<const char *, QString>> options { { "OptionC1", "None" },
        { "OptionC2", "Automatic as corrections applied" }, { "OptionR1", "0,1" },
        { "OptionR2", "1,0" }, { "OptionU1", "SI" }, { "OptionU2", "CGS" } };
    QString checked;
    for (const auto &[name, caption] : options) {
        auto *option = b.in<QRadioButton>(setup, name);
        QCOMPARE(option->text(), caption);
        checked += option->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
    }
    QCOMPARE(checked, QStringLiteral("011001"));
    b.in<QRadioButton>(setup, "OptionC1")->click();
    b.in<QRadioButton>(setup, "OptionU1")->click();
    b.in<QRadioButton>(setup, "OptionR2")->click();
    // Each option click changes state straight away, before the dialog is closed.
    QCOMPARE(b.state.MeasureContainerG, qint16(0));
    QCOMPARE(b.state.QM5FUnits, QStringLiteral("SI"));
    QCOMPARE(b.state.QM5FRange, 1.0f);
    b.in<QPushButton>(setup, "Command3")->click();
    // Command3 closes the dialog without undoing the option clicks, so the container setting stays
    // 0 after the dialog is gone.
    b.deleteClosed();
    QVERIFY(!b.setup());
    QCOMPARE(b.menus(), StartState);
    QCOMPARE(b.state.MeasureContainerG, qint16(0));
}

// The container K values for each row: SI and CGS differ by the factor 1.256, so the SI -0.69 is
// stored as -0.69/1.256 ≈ -0.549 CGS, and the CGS -0.55 as -0.55×1.256 ≈ -0.691 SI.
void QM5FTest::containerDialog_data()
{
    QTest::addColumn<QString>("units");
    QTest::addColumn<bool>("measured");
    QTest::addColumn<float>("si");
    QTest::addColumn<float>("cgs");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("value"); // of a sample 10.0 above the air at 25 mm
    // The sample value is the reading less the container K: 10.0 − (−0.69) = 10.69, shown as 10.7.
    QTest::newRow("SI, proposal taken")
        << "SI" << false << -0.69f << float(-0.69 / 1.256) << "-0.69"
        << "10.7";
    // 10.0 − (−0.55) = 10.55, shown as 10.5.
    QTest::newRow("CGS, proposal taken")
        << "CGS" << false << float(-0.55 * 1.256) << -0.55f << "-0.55"
        << "10.5";
    // A measured container of 0.3 gives 10.0 − 0.3 = 9.7.
    QTest::newRow("SI, measured") << "SI" << true << 0.3f << float(0.3 / 1.256) << "0.3"
                                  << "9.7";
}

// Runs New Data File with the container correction on, either taking the proposed container K or
// measuring one, then checks the stored K in both units, the meter calls, the label and one
// corrected sample.
void QM5FTest::containerDialog()
{
    QFETCH(QString, units);
    QFETCH(bool, measured);
    QFETCH(float, si);
    QFETCH(float, cgs);
    QFETCH(QString, line);
    QFETCH(QString, value);
    Bench b;
    b.state.QM5FUnits = units;
    b.state.MeasureContainerG = 1;
    // Whatever was stored, the dialog proposes the standard container's value.
    b.state.ContainerMSSIG = 5;
    b.state.ContainerMSCGSG = 4;
    QStringList dialogs;
    // Runs inside the container dialog; ContainerMode must be on while it is open and off again
    // once the window opens.
    BatchBench::DialogSteps steps = [&](QDialog &d) {
        dialogs << d.objectName();
        QCOMPARE(d.findChild<QLineEdit *>(QStringLiteral("Container"))->text(),
            units == QLatin1String("SI") ? QStringLiteral("-0.69") : QStringLiteral("-0.55"));
        QVERIFY(b.state.ContainerMode);
        if (measured) {
            b.onAverageDialog(
                [&b](AveragedMeasurementDialog &a) {
                    QCOMPARE(a.windowTitle(), QStringLiteral("Measurement for Container"));
                    b.meter.queue(0.26);
                    b.meter.queue(0.0);
                    a.measureSample();
                    a.lastAir();
                    a.saveValue();
                },
                &d);
            // Answers the one prompt the measured path raises; the Bench destructor fails the test
            // if it is never asked.
            b.prompter.answer(PromptAnswer::Ok);
            // F9 does nothing in this dialog; the button does.
            QTest::keyClick(d.findChild<QLineEdit *>(QStringLiteral("Container")), Qt::Key_F9);
            QVERIFY(b.meter.calls.isEmpty());
            d.findChild<QPushButton *>(QStringLiteral("Command2"))->click();
        }
        acceptContainer(d);
    };
    // The removal prompt is only expected when the container was not measured, so measured rows
    // pass false.
    BatchMeasureWindow *m = b.openBatch({ steps }, QStringLiteral("F1"), !measured);
    QCOMPARE(dialogs, QStringList { "frmQM5FContainer" });
    QVERIFY(m);
    // Both unit fields are set from the one accepted value, whichever units the batch uses.
    QCOMPARE(b.state.ContainerMSSIG, si);
    QCOMPARE(b.state.ContainerMSCGSG, cgs);
    QVERIFY(!b.state.ContainerMode);
    // After a container measurement the window does not zero the meter again.
    const QStringList calls = measured ? QStringList { "reset", "zero", "measure", "measure" }
                                       : QStringList { "reset", "zero" };
    // A measured container adds its two readings (0.26 then 0.0 as air) after reset and zero, and
    // no second zero follows.
    QCOMPARE(b.meter.calls, calls);
    QCOMPARE(b.in<QLabel>("Label1")->text(),
        QStringLiteral("Automatic container correction (Container K is ") + line
            + QLatin1Char(')'));
    b.onAverageDialog([&](AveragedMeasurementDialog &a) {
        QCOMPARE(b.in<QLabel>(&a, "Setting1")->text(),
            QStringLiteral("Automatic container correction (Container K is ") + line
                + QLatin1Char(')'));
        b.measuring(10.0)(a);
    });
    b.start(QStringLiteral("S1"));
    // Row 1 holds the first sample, since row 0 is the header; column 2 is Sus.
    QCOMPARE(b.table()->text(1, 2), value);
}

// FillHeight is set to 3 before opening, yet the box shows 25, so opening a window starts each
// batch at 25 mm.
void QM5FTest::measurementWindowOpens()
{
    Bench b;
    b.state.QM5FDriftLimit = 2.5f;
    b.state.FillHeight = 3;
    BatchMeasureWindow *m = b.openBatch();
    QCOMPARE(m->windowTitle(), QStringLiteral("QM5F Batch F1"));
    QCOMPARE(b.table()->columnCount(), 3);
    for (int c = 0; c < 3; ++c)
        QCOMPARE(b.table()->text(0, c), (QStringList { "Sample", "Fill Height", "Sus" }).at(c));
    QCOMPARE(
        b.in<QLabel>("Label1")->text(), QStringLiteral("No container susceptibility correction"));
    QCOMPARE(b.in<QLabel>("Label10")->text(), QStringLiteral("Drift warning level set to 2.5"));
    auto *fill = b.in<QLineEdit>("SFill");
    QVERIFY(fill->isVisibleTo(m));
    QCOMPARE(fill->text(), QStringLiteral("25"));
    // The fill-height guide.
    QVERIFY(m->findChild<QWidget *>(QStringLiteral("FillHeightPicture")));
    bool advice = false;
    for (QLabel *label : m->findChildren<QLabel *>())
        advice = advice
            || label->text()
                == QLatin1String("Always measure from the internal  container base to the bottom "
                                 "of the fluid meniscus.");
    QVERIFY(advice);
    // Every change of the box that reads as a number is the fill height.
    fill->setText(QStringLiteral("12.5"));
    QCOMPARE(b.state.FillHeight, 12.5f);
    fill->setText(QStringLiteral("x"));
    fill->setText(QString());
    QCOMPARE(b.state.FillHeight, 12.5f);
}

// The bounds 1 and 25 are inclusive; anything outside them or not a number gets the range message,
// and only an empty box gets its own message.
void QM5FTest::fillHeightChecks_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message"); // empty: accepted
    const QString range = QStringLiteral("Sample fill height must be between 1 and 25mm");
    QTest::newRow("25") << "25"
                        << "";
    QTest::newRow("1") << "1"
                       << "";
    QTest::newRow("25.5") << "25.5" << range;
    QTest::newRow("0.5") << "0.5" << range;
    QTest::newRow("not a number") << "half" << range;
    // Would be shown as typed while the file took 10.
    QTest::newRow("exponent") << "1e1" << range;
    QTest::newRow("empty") << ""
                           << "Enter sample fill height before starting measurements";
}

// A rejected fill height raises an Error prompt, takes no measurement, leaves the count at 0 and
// the window enabled, and puts focus back on the fill box.
void QM5FTest::fillHeightChecks()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    Bench b;
    BatchMeasureWindow *m = b.openBatch();
    if (!message.isEmpty()) {
        b.prompter.answer(PromptAnswer::Ok, [&message](const Prompt &p) {
            QCOMPARE(p.title, QStringLiteral("Error"));
            QCOMPARE(p.text, message);
        });
        // Any averaged dialog opening on a rejected fill height fails the test.
        b.onAverageDialog([](AveragedMeasurementDialog &) { QFAIL("no measurement expected"); });
        b.in<QLineEdit>("SFill")->setText(typed);
        b.start(QStringLiteral("S1"));
        QCOMPARE(b.state.MeasurementCount, qint16(0));
        QVERIFY(m->isEnabled());
        QCOMPARE(m->focusWidget(), b.in<QLineEdit>("SFill"));
        return;
    }
    b.measureFilled(QStringLiteral("S1"), typed, 1.0);
    // On success the state holds the typed number, and the table shows the text exactly as typed.
    QCOMPARE(b.state.FillHeight, typed.toFloat());
    QCOMPARE(b.shownRows().at(0).at(1), typed);
    // The fill height stays for the next sample; the reference goes.
    QCOMPARE(b.in<QLineEdit>("SFill")->text(), typed);
    QCOMPARE(b.in<QLineEdit>("Reference")->text(), QString());
}

// Each row gives the fill height typed, the fill line and fill factor shown in the averaged
// dialog, and the table value of a reading 100 above air, which is 100 × factor: 100 × 1.097 =
// 109.7 at 10 mm.
void QM5FTest::fillFactor_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("fill");
    QTest::addColumn<QString>("heading"); // the averaged measurement's lines
    QTest::addColumn<QString>("factor");
    QTest::addColumn<QString>("value"); // 100 above the air
    QTest::newRow("25 mm") << "."
                           << "25"
                           << "25.0 mm"
                           << "1.000"
                           << "100.0";
    QTest::newRow("10 mm") << "."
                           << "10"
                           << "10.0 mm"
                           << "1.097"
                           << "109.7";
    // The factor is shown to three figures, 1.46, while the value uses the full factor, so 146.2
    // is not 100 × 1.46.
    QTest::newRow("5 mm") << "."
                          << "5"
                          << "5.0 mm"
                          << "1.46"
                          << "146.2";
    // The averaged measurement shows the fill height and factor with the
    // locale's separator, the table with the screen's.
    QTest::newRow("5 mm, comma screen") << ","
                                        << "5"
                                        << "5.0 mm"
                                        << "1.46"
                                        << "146,2";
    // A typed 12,5 reads as 12.5 under the comma screen separator: the dialog shows 12.5 mm and
    // the table keeps "12,5" as typed, with 104,8 from the factor 1.048.
    QTest::newRow("12,5 mm, comma screen") << ","
                                           << "12,5"
                                           << "12.5 mm"
                                           << "1.048"
                                           << "104,8";
}

void QM5FTest::fillFactor()
{
    QFETCH(QString, screen);
    QFETCH(QString, fill);
    QFETCH(QString, heading);
    QFETCH(QString, factor);
    QFETCH(QString, value);
    Bench b;
    // Only the table follows this separator; the dialog texts keep the locale's.
    b.state.DecimalSeparatorScreen = screen;
    b.openBatch();
    b.in<QLineEdit>("SFill")->setText(fill);
    b.onAverageDialog([&](AveragedMeasurementDialog &a) {
        QCOMPARE(a.windowTitle(), QStringLiteral("Measurement for Sample S1"));
        QCOMPARE(b.in<QLabel>(&a, "LabelS3")->text(), QStringLiteral("Fill Height"));
        QCOMPARE(b.in<QLabel>(&a, "LabelS3V")->text(), heading);
        // The fill factor keeps the locale's separator.
        QCOMPARE(b.in<QLabel>(&a, "Setting2")->text(),
            QStringLiteral("Fill correction factor is ") + factor);
        b.measuring(100.0)(a);
        QCOMPARE(b.window->instructions(),
            QStringLiteral("Air reading completed, drift and other corrections applied"));
    });
    b.start(QStringLiteral("S1"));
    // The table keeps the fill height text as typed, not reformatted.
    QCOMPARE(b.shownRows(), (QList<QStringList> { { "S1", fill, value } }));
}

// Checks that the fill height box follows the reference box, row clicks and header clicks, and
// that measuring a listed sample again prompts only when it already holds a value.
void QM5FTest::fillHeightOfListedSample()
{
    Bench b;
    BatchMeasureWindow *m = b.openBatch();
    b.measureFilled(QStringLiteral("A"), QStringLiteral("18.5"), 1.0);
    b.measureFilled(QStringLiteral("B"), QStringLiteral("12"), 2.0);
    b.measureFilled(QStringLiteral("C"), QStringLiteral("7"), std::nullopt);
    // B's 2.0 reads 2.1 after the 12 mm fill factor; C, measured with no value, has both its fill
    // and Sus cells empty.
    QCOMPARE(b.shownRows(),
        (QList<QStringList> { { "A", "18.5", "1.0" }, { "B", "12", "2.1" }, { "C", "", "" } }));
    auto *reference = b.in<QLineEdit>("Reference");
    auto *fill = b.in<QLineEdit>("SFill");

    // Typing a listed reference brings back its fill height.
    reference->setText(QStringLiteral("A"));
    QCOMPARE(fill->text(), QStringLiteral("18.5"));
    reference->setText(QStringLiteral("Z"));
    // An unlisted reference leaves the fill height as it was.
    QCOMPARE(fill->text(), QStringLiteral("18.5"));
    b.clickRow(2);
    QCOMPARE(reference->text(), QStringLiteral("B"));
    QCOMPARE(fill->text(), QStringLiteral("12"));
    // Clicking the header copies the header texts into both boxes, just as a row click copies a
    // row.
    QTest::mouseClick(b.table()->horizontalHeader()->viewport(), Qt::LeftButton, {},
        QPoint(b.table()->columnViewportPosition(0) + 5, 5));
    QCOMPARE(reference->text(), QStringLiteral("Sample"));
    QCOMPARE(fill->text(), QStringLiteral("Fill Height"));
    // Row 6 is past the last sample; clicking it empties the reference and puts focus there for a
    // new entry.
    b.clickRow(6);
    QCOMPARE(reference->text(), QString());
    QCOMPARE(m->focusWidget(), reference);

    // Measured again: B asks first; C, which holds no value, does not.
    b.prompter.answer(PromptAnswer::Ok, [](const Prompt &p) {
        QCOMPARE(p.text, QStringLiteral("Overwrite existing measurement for B?"));
    });
    b.measureFilled(QStringLiteral("B"), QStringLiteral("10"), 3.0);
    b.measureFilled(QStringLiteral("C"), QStringLiteral("7"), 4.0);
    // B now uses the 10 mm factor: 3.0 × 1.097 = 3.29, shown as 3.3; C's 7 mm fill gives 5.0 from
    // 4.0.
    QCOMPARE(b.shownRows(),
        (QList<QStringList> { { "A", "18.5", "1.0" }, { "B", "10", "3.3" }, { "C", "7", "5.0" } }));
}

// Saves a corrected QM5F batch, checks the file byte for byte, closes it, reopens it under
// different container settings and saves again to the same layout.
void QM5FTest::savedClosedAndOpenedAgain()
{
    QTemporaryDir dir;
    Bench b(true);
    b.state.MeasureContainerG = 1;
    b.state.DecimalSeparatorScreen = QStringLiteral(",");
    // The reference "Fill heights" becomes the batch title in the window and the file;
    // acceptContainer takes the proposed SI K of -0.69.
    BatchMeasureWindow *m = b.openBatch({ acceptContainer }, QStringLiteral("Fill heights"));
    // 0.69 below the values at 25 mm, and at 12 mm.
    b.measureFilled(QStringLiteral("F1"), QStringLiteral("25"), 32.61);
    b.measureFilled(QStringLiteral("F2"), QStringLiteral("12"), 9.8);
    // F1 is 32.61 + 0.69 = 33.3 at 25 mm, where the factor is 1.000; the table uses the comma
    // separator.
    QCOMPARE(
        b.shownRows(), (QList<QStringList> { { "F1", "25", "33,3" }, { "F2", "12", "11,1" } }));

    const QString saved = dir.filePath(QStringLiteral("fill.sus"));
    b.files.saveAnswers.enqueue(saved);
    b.trigger("mnuSave");
    QCOMPARE(b.window->instructions(), QStringLiteral("Data saved"));
    // The file always uses a point separator whatever the screen shows, and writes fill heights
    // with one decimal, so 25 is saved as 25.0; the CGS K -0.5493631 is -0.69/1.256.
    const QByteArray layout
        = "\"Kestrand Instruments Ferrodex File\"\r\n"
          "\"--------------------------------------------------------------\"\r\n"
          "\"05-03-2024 10:07\",\"%PATH%\",\"Ferrodex 32/2.44\"\r\n"
          "\"--------------------------------------------------------------\"\r\n"
          "\"Fill heights\"\r\n"
          "\"--------------------------------------------------------------\"\r\n"
          "\"Sensor\",\"QM5F\"\r\n"
          "\"Range\",\"1\"\r\n"
          "\"Units\",\"SI\"\r\n"
          "\"Drift Limit\",\"5\"\r\n"
          "\"Container Correction\",\"1\"\r\n"
          "\"Container sus SI\",\"-0.69\"\r\n"
          "\"Container sus CGS\",\"-0.5493631\"\r\n"
          "\"--------------------------------------------------------------\"\r\n"
          "\"Sample\",\"Fill Height\",\"Sus\"\r\n"
          "\"F1\",\"25.0\",\"33.3\"\r\n"
          "\"F2\",\"12.0\",\"11.1\"\r\n";
    auto expected = [&layout](const QString &path) {
        // Only the saved path changes between files, so one template checks both saves.
        return QByteArray(layout).replace("%PATH%", path.toUtf8());
    };
    QCOMPARE(fileBytes(saved), expected(saved));

    QPointer<BatchMeasureWindow> closed = m;
    b.trigger("mnuClose");
    b.deleteClosed();
    // The QPointer turns null once the closed window has been deleted, which shows Close removed
    // it and did not just hide it.
    QVERIFY(!closed);
    QCOMPARE(b.menus(), StartState);
    // These changes after closing must not show in the reopened batch, which takes its container
    // setting and K from the file.
    b.state.MeasureContainerG = 0;
    b.state.ContainerMSSIG = 1;
    b.files.openAnswers.enqueue(saved);
    b.trigger("mnuOpen");
    m = b.measure();
    QVERIFY(m && m->isVisible());
    QCOMPARE(m->windowTitle(), QStringLiteral("QM5F Batch Fill heights"));
    // The reopened fill heights come back as 25,0 and 12,0, the file's one-decimal form shown with
    // the screen's comma.
    QCOMPARE(
        b.shownRows(), (QList<QStringList> { { "F1", "25,0", "33,3" }, { "F2", "12,0", "11,1" } }));
    QCOMPARE(b.in<QLabel>("Label1")->text(),
        QStringLiteral("Automatic container correction (Container K is -0,69)"));
    QCOMPARE(b.menus(), DataState);

    const QString again = dir.filePath(QStringLiteral("again.sus"));
    b.files.saveAnswers.enqueue(again);
    b.trigger("mnuSave");
    // Saving the reopened batch gives the same bytes as the first save apart from the path, so no
    // setting was lost in the open.
    QCOMPARE(fileBytes(again), expected(again));
}

QTEST_MAIN(QM5FTest)
#include "tst_qm5f.moc"
