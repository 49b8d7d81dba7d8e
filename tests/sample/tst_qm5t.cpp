/*
 * Drives the QM5T sensor's windows end to end through a test bench made of a main window, a fake
 * meter, a scripted prompter, a fake clock and fake settings, then checks the shared application
 * state after each user action. Each test builds a fresh Bench. Its helpers newDataFile, openBatch
 * and measureSample chain the menu item, the setup dialog's OK and the measurement window's Start
 * into longer and longer paths. Prompt answers and averaged-dialog hooks are queued before the
 * click that raises them, because those windows open modally inside that click. Meter duringCall
 * hooks let a test act while a meter command is still running, and deleteClosed is called before
 * QPointer checks so that windows that closed themselves can be seen as gone.
 */
#include "app/AppState.h"
#include "app/MainWindow.h"
#include "datafile/DataFileWiring.h"
#include "dataset/DataSetModel.h"
#include "sample/AveragedMeasurementDialog.h"
#include "sample/DataGrid.h"
#include "sample/QM5TMeasureWindow.h"
#include "sample/QM5TSetupDialog.h"
#include "support/FakeMeter.h"
#include "support/FileContent.h"
#include "support/QM5TBench.h"
#include "support/WindowChecks.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The QM5T windows on COM3, averaged values taken without confirmation.
struct Bench : QM5TBench {
    Bench()
    {
        state.AvgConfirm = false;
        // Port 3 is what the connect prompt checked in newDataFile shows as COM3.
        state.Com = 3;
        makeWindow();
        // The window is shown so that the visibility, focus and active-window checks in the tests
        // run against a window on screen.
        window->show();
    }

    // New Data File, QM5T: the connect prompt answered OK.
    QM5TSetupDialog *newDataFile()
    {
        // The answer is queued before the trigger because the prompt is asked inside it; the check
        // lambda runs on the prompt at the moment it is asked.
        prompter.answer(PromptAnswer::Ok, [](const Prompt &p) {
            QCOMPARE(p.text, QStringLiteral("Connect QM5 meter to port COM3 and switch meter on."));
        });
        window->menuItem(QStringLiteral("mnuQM5T"))->trigger();
        // setup() gives the open setup dialog, or null when none opened, as
        // setupDialogOpensFromMenu relies on after a Cancel.
        return setup();
    }

    // Through the setup dialog to an open measurement window.
    QM5TMeasureWindow *openBatch(const QString &reference = QStringLiteral("B1"))
    {
        QM5TSetupDialog *dialog = newDataFile();
        in<QLineEdit>(dialog, "Refer")->setText(reference);
        // This Ok answers the warning to remove any sample before the meter is reset, which
        // setupCancelInPromptKeepsDialog shows is asked when Command5 is clicked.
        prompter.answer(PromptAnswer::Ok);
        in<QPushButton>(dialog, "Command5")->click();
        // measure() gives the measurement window, or null when the setup dialog stayed open.
        return measure();
    }

    // Measures `reference` as `value` (the air stays at the baseline) and saves it.
    void measureSample(const QString &reference, double value)
    {
        // The hook must be set before the Start click below, because the averaged dialog opens and
        // runs inside that click. With the air unchanged at the baseline, the stored value comes
        // out as value itself: for example, 12.34 is later shown as 12.3.
        onAverageDialog([this, value](AveragedMeasurementDialog &d) {
            meter.queue(value + double(state.BaselineAir));
            meter.queue(double(state.BaselineAir));
            // Called in the same order as the F9, F10 and F11 keys in batchOfSamples.
            d.measureSample();
            d.lastAir();
            d.saveValue();
        });
        // The reference is set before Command2 because Start checks it for empty text, for
        // characters a file cannot hold, and for an existing row.
        in<QLineEdit>(measure(), "Reference")->setText(reference);
        in<QPushButton>(measure(), "Command2")->click();
    }
};

// Expected values of b.menus(): the first after start-up or a close, the second while only the
// setup dialog is open, the third once a measurement window is up.
const QString StartState = QStringLiteral("111100000");
const QString SetupState = QStringLiteral("000010000");
const QString DataState = QStringLiteral("000011110");

} // namespace

// Each private slot is one Qt Test case, and a slot ending in _data supplies rows for the slot of
// the same name without it. Every test builds its own Bench, so no state carries over from one
// test to the next.
class QM5TTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void setupDialogOpensFromMenu();
    void setupOptionsTakeEffectWhenClicked();
    void setupRefusesDriftLevelThatIsNoNumber();
    void setupRefusesReferenceFilesCannotHold_data();
    void setupRefusesReferenceFilesCannotHold();
    void setupCancelInPromptKeepsDialog();
    void setupCancelEndsSetup();
    void measurementWindowOpens();
    void batchOfSamples();
    void failedReadingsNeverReachTheTable();
    void emptyReference();
    void startRefusesReferenceFilesCannotHold_data();
    void startRefusesReferenceFilesCannotHold();
    void overwriteQuestion();
    void cancelledMeasurementKeepsReference();
    void seventhSampleGrowsAndScrollsTable();
    void tableClick();
    void rangeChange();
    void closeAnsweringNoThenYes();
    void closeWithoutUnsavedDataAsksNothing();
    void escapeRunsClose();
    void openingFromFile_data();
    void openingFromFile();
    void resetZeroOfferAfterFile();
    void maximumOfSamples();
    void fullFileTakesNoNewSample();
    void cancelledFileOpeningLeavesNoRows();
    void closeDuringMeterCommandIsRefused();
    void deletedDuringMeterCommand();
    void windowFilledBeforeOpeningReset();
    void menuShortcutsFromBatchWindow();
    void referenceShowsInFull_data();
    void referenceShowsInFull();
};

void QM5TTest::setupDialogOpensFromMenu()
{
    Bench b;
    // These values are set before the menu is used so the dialog's defaults can be traced to them:
    // 2.5 with a comma separator shows as 2,5, range 0.1 checks OptionR1, and CGS checks OptionU2.
    b.state.QM5TDriftLimit = 2.5f;
    b.state.QM5TRange = 0.1f;
    b.state.QM5TUnits = QStringLiteral("CGS");
    b.state.DecimalSeparatorScreen = QStringLiteral(",");
    b.state.MeterZeroed = true;
    QCOMPARE(b.menus(), StartState);

    // Cancel in the connect prompt opens nothing.
    b.prompter.answer(PromptAnswer::Cancel);
    b.window->menuItem(QStringLiteral("mnuQM5T"))->trigger();
    // No dialog and unchanged menus show that Cancel in the connect prompt leaves everything as it
    // was.
    QVERIFY(!b.setup());
    QCOMPARE(b.menus(), StartState);

    QM5TSetupDialog *setup = b.newDataFile();
    QVERIFY(setup);
    QVERIFY(setup->isVisible());
    QVERIFY(setup->testAttribute(Qt::WA_DeleteOnClose));
    // At this point the setup dialog is the only window registered with the main window.
    QCOMPARE(b.window->openWindows(), QList<QWidget *> { setup });
    QCOMPARE(setup->windowTitle(), QStringLiteral("QM5T Sensor Setup"));
    QCOMPARE(b.menus(), SetupState);
    QCOMPARE(b.window->instructions(),
        QStringLiteral("Set to reflect the meter settings and other options as required"));
    // Opening the setup clears MeterZeroed even though it was set above, so the new data set has
    // to be zeroed again.
    QVERIFY(!b.state.MeterZeroed);
    QCOMPARE(b.in<QLineEdit>(setup, "Refer")->text(), QString());
    // The batch reference box takes 50 characters; the sample reference box in the measurement
    // window takes 25.
    QCOMPARE(b.in<QLineEdit>(setup, "Refer")->maxLength(), 50);
    QCOMPARE(b.in<QLineEdit>(setup, "dwl")->text(), QStringLiteral("2,5"));
    QVERIFY(b.in<QLineEdit>(setup, "dwl")->alignment() & Qt::AlignRight);
    QVERIFY(b.in<QRadioButton>(setup, "OptionR1")->isChecked());
    QCOMPARE(b.in<QRadioButton>(setup, "OptionR1")->text(), QStringLiteral("0,1"));
    QCOMPARE(b.in<QRadioButton>(setup, "OptionR2")->text(), QStringLiteral("1,0"));
    QVERIFY(b.in<QRadioButton>(setup, "OptionU2")->isChecked());
    QCOMPARE(b.in<QPushButton>(setup, "Command5")->text(), QStringLiteral("OK"));
    QCOMPARE(b.in<QPushButton>(setup, "Command3")->text(), QStringLiteral("&Cancel"));
}

void QM5TTest::setupOptionsTakeEffectWhenClicked()
{
    Bench b;
    QM5TSetupDialog *setup = b.newDataFile();
    b.in<QRadioButton>(setup, "OptionU2")->click();
    b.in<QRadioButton>(setup, "OptionR1")->click();
    // The options reach the shared state at the moment they are clicked, not when OK is pressed.
    QCOMPARE(b.state.QM5TUnits, QStringLiteral("CGS"));
    QCOMPARE(b.state.QM5TRange, 0.1f);
    // Cancel does not undo them.
    b.in<QPushButton>(setup, "Command3")->click();
    QCOMPARE(b.state.QM5TUnits, QStringLiteral("CGS"));
    QCOMPARE(b.state.QM5TRange, 0.1f);
}

void QM5TTest::setupRefusesDriftLevelThatIsNoNumber()
{
    // Three texts that must be refused as a drift level. A fresh Bench is built for each, so state
    // left by one refusal cannot affect the next.
    for (const QString &typed : { QStringLiteral("abc"), QString(), QStringLiteral("5,5") }) {
        Bench b;
        b.state.BatchReference = QStringLiteral("old");
        QM5TSetupDialog *setup = b.newDataFile();
        b.in<QLineEdit>(setup, "Refer")->setText(QStringLiteral("B2"));
        b.in<QLineEdit>(setup, "dwl")->setText(typed);
        b.prompter.answer(PromptAnswer::Ok, [](const Prompt &p) {
            QCOMPARE(p.title, QStringLiteral("Error"));
            QVERIFY(p.text.contains(QStringLiteral("Drift Warning Level")));
        });
        b.in<QPushButton>(setup, "Command5")->click();
        QVERIFY(setup->isVisible());
        QVERIFY(setup->isEnabled());
        QVERIFY(!b.measure());
        // After a refused OK the drift limit keeps 5.0 and the batch reference keeps old, so
        // neither field was stored and the meter was never called.
        QCOMPARE(b.state.QM5TDriftLimit, 5.0f);
        QCOMPARE(b.state.BatchReference, QStringLiteral("old"));
        QVERIFY(b.meter.calls.isEmpty());
    }
}

// References that a data file cannot carry, and the part of the message that
// shows what is wrong.
static void refusedReferences()
{
    // Rows shared by both reference tests. The second column is a fragment that must appear in the
    // error text; for letters outside the code page it is the reference's first character in
    // double quotes.
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("shown");
    QTest::newRow("double quote") << QStringLiteral("6\" core")
                                  << QStringLiteral("cannot contain a double quote");
    QTest::newRow("outside the code page")
        << QString::fromUtf8("\u0141\u00F3d\u017A 3") << QString::fromUtf8("\"\u0141\"");
}

void QM5TTest::setupRefusesReferenceFilesCannotHold_data()
{
    refusedReferences();
}

void QM5TTest::setupRefusesReferenceFilesCannotHold()
{
    QFETCH(QString, reference);
    QFETCH(QString, shown);
    Bench b;
    b.state.BatchReference = QStringLiteral("old");
    b.state.QM5TDriftLimit = 5.0f;
    QM5TSetupDialog *setup = b.newDataFile();
    auto *refer = b.in<QLineEdit>(setup, "Refer");
    refer->setText(reference);
    b.in<QLineEdit>(setup, "dwl")->setText(QStringLiteral("7.5"));
    // Focus is put on OK first so the test can see the error move it back to the Refer box.
    b.in<QPushButton>(setup, "Command5")->setFocus();
    // [&] captures shown by reference; that is sound because the lambda runs during the click
    // below, while shown is still in scope.
    b.prompter.answer(PromptAnswer::Ok, [&](const Prompt &p) {
        QCOMPARE(p.title, QStringLiteral("Error"));
        QCOMPARE(p.buttons, PromptButtons::Ok);
        QVERIFY2(p.text.startsWith(QStringLiteral("The batch reference ")), qPrintable(p.text));
        QVERIFY2(p.text.contains(shown), qPrintable(p.text));
    });
    b.in<QPushButton>(setup, "Command5")->click();
    QVERIFY(setup->isVisible());
    QVERIFY(setup->isEnabled());
    QCOMPARE(setup->focusWidget(), refer);
    QCOMPARE(refer->text(), reference);
    QVERIFY(!b.measure());
    QCOMPARE(b.state.BatchReference, QStringLiteral("old"));
    // Even the valid 7.5 is not stored when the reference is refused: validation happens before
    // any field is written.
    QCOMPARE(b.state.QM5TDriftLimit, 5.0f);
    // ActiveSensor stays empty here, whereas in setupCancelInPromptKeepsDialog a valid reference
    // sets it to QM5T before the warning is asked.
    QCOMPARE(b.state.ActiveSensor, QString());
    QCOMPARE(b.menus(), SetupState);
    QVERIFY(b.meter.calls.isEmpty());

    // Western letters are stored as they are: the corrected reference goes on.
    const QString western = QString::fromUtf8("B\u00FCrde \u00D8 7");
    refer->setText(western);
    // With the reference accepted, the next prompt is the reset warning; answering Ok reaches the
    // measurement window and stores both fields.
    b.prompter.answer(
        PromptAnswer::Ok, [](const Prompt &p) { QCOMPARE(p.title, QStringLiteral("Warning")); });
    b.in<QPushButton>(setup, "Command5")->click();
    QVERIFY(b.measure());
    QCOMPARE(b.state.BatchReference, western);
    QCOMPARE(b.state.QM5TDriftLimit, 7.5f);
}

void QM5TTest::setupCancelInPromptKeepsDialog()
{
    Bench b;
    QM5TSetupDialog *setup = b.newDataFile();
    b.in<QLineEdit>(setup, "Refer")->setText(QStringLiteral("B3"));
    b.in<QLineEdit>(setup, "dwl")->setText(QStringLiteral("7.5"));
    // Cancel answers the remove-sample warning that comes after the inputs have been accepted.
    b.prompter.answer(PromptAnswer::Cancel, [](const Prompt &p) {
        QCOMPARE(p.title, QStringLiteral("Warning"));
        QCOMPARE(p.text,
            QStringLiteral("Please remove any sample from the sensor\ras the meter "
                           "will now be reset to zero."));
    });
    b.in<QPushButton>(setup, "Command5")->click();
    QVERIFY(setup->isVisible());
    QVERIFY(!b.measure());
    // The reference, drift limit and sensor are stored before that warning is asked, so they stay
    // stored after Cancel even though no measurement window opens.
    QCOMPARE(b.state.BatchReference, QStringLiteral("B3"));
    QCOMPARE(b.state.QM5TDriftLimit, 7.5f);
    QCOMPARE(b.state.ActiveSensor, QStringLiteral("QM5T"));
    QCOMPARE(b.menus(), SetupState);
}

void QM5TTest::setupCancelEndsSetup()
{
    // Both Escape and the Cancel button must close the dialog for good and put the menus back into
    // their start state.
    for (bool escape : { false, true }) {
        Bench b;
        // A QPointer clears itself when the dialog is deleted, which is how the test sees after
        // deleteClosed that WA_DeleteOnClose took effect.
        QPointer<QM5TSetupDialog> setup = b.newDataFile();
        if (escape)
            QTest::keyClick(setup.data(), Qt::Key_Escape);
        else
            b.in<QPushButton>(setup, "Command3")->click();
        b.deleteClosed();
        QVERIFY(!setup);
        QCOMPARE(b.menus(), StartState);
        QVERIFY(b.window->openWindows().isEmpty());
    }
}

void QM5TTest::measurementWindowOpens()
{
    Bench b;
    // Each fake meter call takes 3 s on the fake clock starting at 100 s, so after reset and zero
    // BaselineTime is 100 + 2 × 3 = 106.
    b.meter.secondsPerCall = 3;
    b.clock.set(100);
    // ContainerMode is set so the test can show that opening a batch clears it.
    b.state.ContainerMode = true;
    QM5TSetupDialog *setup = b.newDataFile();
    b.in<QLineEdit>(setup, "Refer")->setText(QStringLiteral("Core 7"));
    b.in<QLineEdit>(setup, "dwl")->setText(QStringLiteral("2.5"));
    b.prompter.answer(PromptAnswer::Ok);
    b.in<QPushButton>(setup, "Command5")->click();

    QM5TMeasureWindow *m = b.measure();
    QVERIFY(m);
    QVERIFY(m->isVisible());
    QVERIFY(m->isEnabled());
    QVERIFY(m->testAttribute(Qt::WA_DeleteOnClose));
    // The setup dialog is hidden, not closed; it stays in openWindows beside the measurement
    // window.
    QVERIFY(!setup->isVisible());
    QCOMPARE(b.window->openWindows(), (QList<QWidget *> { setup, m }));
    QCOMPARE(b.window->dataSetWindow(), static_cast<DataSetWindow *>(m));
    QCOMPARE(b.menus(), DataState);
    QCOMPARE(b.meter.calls, (QStringList { "reset", "zero" }));
    QCOMPARE(b.state.BaselineAir, 0.0f);
    QCOMPARE(b.state.BaselineTime, 106.0);
    QVERIFY(b.state.MeterZeroed);
    QVERIFY(!b.state.ContainerMode);
    // A new empty batch counts as saved, which is why closing it asks nothing in
    // closeWithoutUnsavedDataAsksNothing.
    QVERIFY(b.state.DataSaved);
    QCOMPARE(b.state.MeasurementCount, qint16(0));
    QCOMPARE(b.state.BatchReference, QStringLiteral("Core 7"));
    // The accepted drift level is written to settings as text.
    QCOMPARE(b.settings.values.value(QStringLiteral("QM5TDriftLimit")), QStringLiteral("2.5"));
    QCOMPARE(m->windowTitle(), QStringLiteral("QM5T Batch Core 7"));
    QCOMPARE(b.in<QLabel>(m, "Label8")->text(), QStringLiteral("Drift warning level set to 2.5"));
    QCOMPARE(b.in<QLabel>(m, "Label9")->text(), QStringLiteral("SI"));
    QVERIFY(b.in<QRadioButton>(m, "OptionR2")->isChecked());
    // With no samples the grid has eight rows, the heading at row 0 included;
    // seventhSampleGrowsAndScrollsTable shows the count only grows after the sixth sample.
    QCOMPARE(b.table()->rows(), 8);
    QCOMPARE(b.table()->text(0, 0), QStringLiteral("Sample"));
    QCOMPARE(b.table()->text(0, 1), QStringLiteral("Sus"));
    // referenceShowsInFull checks that 25 characters, this box's limit, fit on screen both in the
    // box and in the table.
    QCOMPARE(b.in<QLineEdit>(m, "Reference")->maxLength(), 25);
    auto *start = b.in<QPushButton>(m, "Command2");
    QCOMPARE(start->text(), QStringLiteral("Start &Measurement (F9)"));
    QVERIFY(start->isDefault());
    QCOMPARE(b.in<QPushButton>(m, "Command3")->text(), QStringLiteral("&Close"));
    QCOMPARE(b.window->instructions(), QString());
    // Both stay above the main window and carry its menu shortcuts.
    verifyDataSetWindow(*setup, *b.window);
    verifyDataSetWindow(*m, *b.window);
}

void QM5TTest::batchOfSamples()
{
    Bench b;
    QM5TMeasureWindow *m = b.openBatch();
    // Air 0 at 0 s, sample 50.0 at 10 s, last air 2.0 at 20 s, started by F9.
    b.clock.set(0);
    b.state.BaselineTime = 0;
    b.onAverageDialog([&b, m](AveragedMeasurementDialog &d) {
        QCOMPARE(d.windowTitle(), QStringLiteral("Measurement for Sample S1"));
        verifyOwnedDialog(d, *m);
        // queue(value, time) holds readings the meter returns in order. The expected 49.0 is 50.0
        // less 1.0, and 1.0 is the air halfway between 0 at 0 s and 2.0 at 20 s, taken at the
        // sample's 10 s.
        b.meter.queue(50.0, 10.0);
        b.meter.queue(2.0, 20.0);
        QTest::keyClick(&d, Qt::Key_F9);
        QTest::keyClick(&d, Qt::Key_F10);
        QTest::keyClick(&d, Qt::Key_F11);
    });
    auto *reference = b.in<QLineEdit>(m, "Reference");
    reference->setText(QStringLiteral("S1"));
    // F9 pressed in the reference box starts a measurement the same way the Command2 button does.
    QTest::keyClick(reference, Qt::Key_F9);
    QCOMPARE(b.state.MeasurementCount, qint16(1));
    QCOMPARE(b.table()->text(1, 0), QStringLiteral("S1"));
    QCOMPARE(b.table()->text(1, 1), QStringLiteral("49.0"));
    // The model holds the same one-decimal text that the grid shows.
    QCOMPARE(m->model().numberForm(1, 1), QStringLiteral("49.0"));
    QVERIFY(!b.state.DataSaved);
    QVERIFY(b.state.MeterZeroed);
    // After a stored measurement the box is emptied for the next sample; a cancelled one keeps its
    // text, as cancelledMeasurementKeepsReference shows.
    QCOMPARE(reference->text(), QString());
    QVERIFY(m->isEnabled());
    QVERIFY(b.in<QPushButton>(m, "Command2")->isEnabled());
    QCOMPARE(b.menus(), DataState);

    // A reference in other letter case is a new sample.
    b.measureSample(QStringLiteral("s1"), 12.34);
    // s1 gets its own row 2, so existing samples are matched case-sensitively; 12.34 is shown to
    // one decimal as 12.3.
    QCOMPARE(b.state.MeasurementCount, qint16(2));
    QCOMPARE(b.table()->text(2, 0), QStringLiteral("s1"));
    QCOMPARE(b.table()->text(2, 1), QStringLiteral("12.3"));
}

void QM5TTest::failedReadingsNeverReachTheTable()
{
    Bench b;
    QM5TMeasureWindow *m = b.openBatch();
    b.clock.set(0);
    b.state.BaselineTime = 0;
    // Each step fails once (the meter has told the user) and is simply repeated.
    b.onAverageDialog([&b](AveragedMeasurementDialog &d) {
        b.meter.queueFailure(5.0);
        QTest::keyClick(&d, Qt::Key_F9);
        b.meter.queue(50.0, 10.0);
        QTest::keyClick(&d, Qt::Key_F9);
        b.meter.queueFailure(15.0);
        QTest::keyClick(&d, Qt::Key_F10);
        b.meter.queue(2.0, 20.0);
        QTest::keyClick(&d, Qt::Key_F10);
        QTest::keyClick(&d, Qt::Key_F11);
    });
    auto *reference = b.in<QLineEdit>(m, "Reference");
    reference->setText(QStringLiteral("S1"));
    QTest::keyClick(reference, Qt::Key_F9);
    // pending() of 0 shows that every queued reading, the failures included, was consumed, so each
    // failed step called the meter once.
    QCOMPARE(b.meter.pending(), 0);
    QCOMPARE(b.state.MeasurementCount, qint16(1));
    // 49.0 matches batchOfSamples, so the failed readings at 5 s and 15 s left no trace in the
    // result.
    QCOMPARE(b.table()->text(1, 1), QStringLiteral("49.0"));
}

void QM5TTest::emptyReference()
{
    Bench b;
    QM5TMeasureWindow *m = b.openBatch();
    // An empty reference is refused before the meter is used, and the window and the Start button
    // stay usable with no row added.
    b.prompter.answer(PromptAnswer::Ok, [](const Prompt &p) {
        QCOMPARE(p.title, QStringLiteral("Error"));
        QCOMPARE(p.text, QStringLiteral("Enter sample reference before starting measurements"));
    });
    b.in<QPushButton>(m, "Command2")->click();
    QVERIFY(m->isEnabled());
    QVERIFY(b.in<QPushButton>(m, "Command2")->isEnabled());
    QCOMPARE(b.state.MeasurementCount, qint16(0));
}

void QM5TTest::startRefusesReferenceFilesCannotHold_data()
{
    refusedReferences();
}

void QM5TTest::startRefusesReferenceFilesCannotHold()
{
    QFETCH(QString, reference);
    QFETCH(QString, shown);
    Bench b;
    QM5TMeasureWindow *m = b.openBatch();
    // A first sample fills row 1. The meter calls and the saved flag are then reset so the test
    // can show that a refused Start touches neither.
    b.measureSample(QStringLiteral("A"), 1.0);
    b.meter.calls.clear();
    b.state.DataSaved = true;
    // After a file is opened the zero offer still comes first; the empty
    // reference is still checked before the characters.
    b.state.MeterZeroed = false;
    b.prompter.answer(PromptAnswer::Cancel); // no zero
    b.prompter.answer(PromptAnswer::Ok, [&](const Prompt &p) {
        QCOMPARE(p.title, QStringLiteral("Error"));
        QCOMPARE(p.buttons, PromptButtons::Ok);
        QVERIFY2(p.text.startsWith(QStringLiteral("The sample reference ")), qPrintable(p.text));
        QVERIFY2(p.text.contains(shown), qPrintable(p.text));
    });
    // A dialog opened by mistake is cancelled at once, so the test cannot hang.
    bool dialogOpened = false;
    b.onAverageDialog([&dialogOpened](AveragedMeasurementDialog &) { dialogOpened = true; });
    auto *box = b.in<QLineEdit>(m, "Reference");
    box->setText(reference);
    b.in<QPushButton>(m, "Command2")->click();
    QVERIFY(!dialogOpened);
    // The last prompt asked must be the error, so the zero offer came first and nothing followed
    // the error.
    QCOMPARE(b.prompter.asked.last().title, QStringLiteral("Error"));
    QCOMPARE(b.state.MeasurementCount, qint16(1));
    // Row 2 stays empty and the count stays 1, so nothing from the refused reference reached the
    // table.
    QCOMPARE(b.table()->text(2, 0), QString());
    QCOMPARE(box->text(), reference);
    // Focus goes back to the reference box so the user can correct the text.
    QCOMPARE(m->focusWidget(), box);
    QVERIFY(m->isEnabled());
    QVERIFY(b.in<QPushButton>(m, "Command2")->isEnabled());
    QVERIFY(b.state.DataSaved);
    QVERIFY(!b.state.MeterZeroed);
    QVERIFY(b.meter.calls.isEmpty());
}

void QM5TTest::overwriteQuestion()
{
    Bench b;
    b.openBatch();
    b.measureSample(QStringLiteral("A"), 1.0);
    b.measureSample(QStringLiteral("B"), 2.0);

    // Shared check for each time A is started again; the question's default button must be Cancel.
    auto overwriteA = [](const Prompt &p) {
        QCOMPARE(p.title, QStringLiteral("Warning"));
        QCOMPARE(p.text, QStringLiteral("Overwrite existing measurement for A?"));
        QCOMPARE(p.defaultButton, PromptAnswer::Cancel);
    };
    b.prompter.answer(PromptAnswer::Cancel, overwriteA);
    // A hook that fails the test proves that no averaged dialog opens after Cancel.
    b.measure()->setAverageDialogHook(
        [](AveragedMeasurementDialog &) { QFAIL("no measurement expected"); });
    b.in<QLineEdit>(b.measure(), "Reference")->setText(QStringLiteral("A"));
    b.in<QPushButton>(b.measure(), "Command2")->click();
    // After Cancel the old 1.0 stays, A stays in the box, and the window is still usable.
    QCOMPARE(b.table()->text(1, 1), QStringLiteral("1.0"));
    QCOMPARE(b.in<QLineEdit>(b.measure(), "Reference")->text(), QStringLiteral("A"));
    QVERIFY(b.measure()->isEnabled());
    QVERIFY(b.in<QPushButton>(b.measure(), "Command2")->isEnabled());

    b.prompter.answer(PromptAnswer::Ok, overwriteA);
    // With Ok, A's row is overwritten in place: the count stays 2 and B's 2.0 is untouched.
    b.measureSample(QStringLiteral("A"), 3.0);
    QCOMPARE(b.state.MeasurementCount, qint16(2));
    QCOMPARE(b.table()->text(1, 1), QStringLiteral("3.0"));
    QCOMPARE(b.table()->text(2, 1), QStringLiteral("2.0"));
}

void QM5TTest::cancelledMeasurementKeepsReference()
{
    Bench b;
    QM5TMeasureWindow *m = b.openBatch();
    // Cancelling the averaged dialog still leaves a row holding the reference with an empty value,
    // and that row is counted, yet DataSaved stays true.
    b.onAverageDialog([](AveragedMeasurementDialog &d) { d.cancelMeasurement(); });
    b.in<QLineEdit>(m, "Reference")->setText(QStringLiteral("C 1"));
    b.in<QPushButton>(m, "Command2")->click();
    QCOMPARE(b.window->instructions(), QStringLiteral("No measurement made"));
    QCOMPARE(b.state.MeasurementCount, qint16(1));
    QCOMPARE(b.table()->text(1, 0), QStringLiteral("C 1"));
    QCOMPARE(b.table()->text(1, 1), QString());
    QVERIFY(b.state.DataSaved);
    QVERIFY(m->isEnabled());
    QVERIFY(b.in<QPushButton>(m, "Command2")->isEnabled());
    QCOMPARE(b.in<QLineEdit>(m, "Reference")->text(), QStringLiteral("C 1"));
    QCOMPARE(b.menus(), DataState);

    // The same reference again asks to overwrite its row, then fills it.
    b.prompter.answer(PromptAnswer::Ok, [](const Prompt &p) {
        QCOMPARE(p.text, QStringLiteral("Overwrite existing measurement for C 1?"));
    });
    b.measureSample(QStringLiteral("C 1"), 4.0);
    QCOMPARE(b.state.MeasurementCount, qint16(1));
    QCOMPARE(b.table()->text(1, 1), QStringLiteral("4.0"));
    QVERIFY(!b.state.DataSaved);
}

void QM5TTest::seventhSampleGrowsAndScrollsTable()
{
    Bench b;
    b.openBatch();
    // Six samples fit in the eight grid rows; i is passed as the value, giving 1.0 to 6.0.
    for (int i = 1; i <= 6; ++i)
        b.measureSample(QStringLiteral("S%1").arg(i), i);
    QCOMPARE(b.table()->rows(), 8);
    // topRow 1 is the first sample row below the heading.
    QCOMPARE(b.table()->topRow(), 1);
    // Every row in sight: no scroll bar.
    QVERIFY(!b.table()->verticalScrollBar()->isVisible());
    b.measureSample(QStringLiteral("S7"), 7);
    QCOMPARE(b.state.MeasurementCount, qint16(7));
    // From the seventh sample on there are count + 2 rows and the top row is count − 5: 7 samples
    // give 9 rows and top row 2, and 8 give 10 and 3. maximumOfSamples relies on the same rule at
    // the limit.
    QCOMPARE(b.table()->rows(), 9);
    QCOMPARE(b.table()->topRow(), 2);
    QVERIFY(b.table()->verticalScrollBar()->isVisible());
    QCOMPARE(b.menus(), DataState);
    b.measureSample(QStringLiteral("S8"), 8);
    QCOMPARE(b.table()->rows(), 10);
    QCOMPARE(b.table()->topRow(), 3);

    // An existing sample is scrolled to the top before the question.
    b.prompter.answer(
        PromptAnswer::Cancel, [&b](const Prompt &) { QCOMPARE(b.table()->topRow(), 2); });
    b.in<QLineEdit>(b.measure(), "Reference")->setText(QStringLiteral("S2"));
    b.in<QPushButton>(b.measure(), "Command2")->click();
}

void QM5TTest::tableClick()
{
    Bench b;
    QM5TMeasureWindow *m = b.openBatch();
    b.measureSample(QStringLiteral("A"), 1.0);
    b.measureSample(QStringLiteral("B"), 2.0);
    auto *reference = b.in<QLineEdit>(m, "Reference");
    DataGrid *grid = b.table();
    // Grid rows count the heading as row 0 while the model's first row is sample row 1, so grid
    // row r is model row r − 1.
    auto clickRow = [grid](int row) {
        const QRect cell = grid->visualRect(grid->model()->index(row - 1, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    };

    clickRow(2);
    QCOMPARE(reference->text(), QStringLiteral("B"));
    QCOMPARE(grid->currentGridRow(), 2);

    // A row below the last sample empties the box and selects the last sample.
    clickRow(5);
    QCOMPARE(reference->text(), QString());
    QCOMPARE(grid->currentGridRow(), 2);

    // The heading row gives its own text.
    QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {},
        QPoint(grid->columnViewportPosition(0) + 5, 5));
    QCOMPARE(reference->text(), QStringLiteral("Sample"));

    // The clicked sample is found again and its overwrite is asked.
    clickRow(1);
    b.prompter.answer(PromptAnswer::Cancel, [](const Prompt &p) {
        QCOMPARE(p.text, QStringLiteral("Overwrite existing measurement for A?"));
    });
    b.in<QPushButton>(m, "Command2")->click();
}

void QM5TTest::rangeChange()
{
    Bench b;
    QM5TMeasureWindow *m = b.openBatch();
    auto *r1 = b.in<QRadioButton>(m, "OptionR1");
    auto *r2 = b.in<QRadioButton>(m, "OptionR2");
    // Calls, MeterZeroed and the clock are reset so that a zero done by a range change shows up in
    // calls, MeterZeroed and a BaselineTime of 50.
    b.meter.calls.clear();
    b.state.MeterZeroed = false;
    b.clock.set(50);

    // The current range: nothing happens.
    r2->click();
    QVERIFY(b.meter.calls.isEmpty());

    b.prompter.answer(PromptAnswer::Cancel, [](const Prompt &p) {
        QCOMPARE(p.title, QStringLiteral("Warning"));
        QCOMPARE(p.text,
            QStringLiteral("Remove sample from sensor and set Range switch on meter "
                           "to 0.1\r\nThen press OK.  Zero will be reset."));
    });
    // Cancel in the switch prompt puts the check back on OptionR2, keeps range 1.0, reports this
    // in the instructions and calls nothing on the meter.
    r1->click();
    QVERIFY(r2->isChecked());
    QVERIFY(!r1->isChecked());
    QCOMPARE(b.state.QM5TRange, 1.0f);
    QCOMPARE(b.window->instructions(), QStringLiteral("Range still x1.0"));
    QVERIFY(b.meter.calls.isEmpty());
    QVERIFY(m->isEnabled());

    // A non-zero baseline air lets the test see the zero reset it to 0.
    b.state.BaselineAir = 4;
    b.prompter.answer(PromptAnswer::Ok);
    r1->click();
    QVERIFY(r1->isChecked());
    QCOMPARE(b.state.QM5TRange, 0.1f);
    // A range change calls only zero, unlike a new batch, which runs reset and then zero.
    QCOMPARE(b.meter.calls, QStringList { "zero" });
    QCOMPARE(b.state.BaselineAir, 0.0f);
    QCOMPARE(b.state.BaselineTime, 50.0);
    QVERIFY(b.state.MeterZeroed);
    QCOMPARE(b.window->instructions(), QStringLiteral("Range now set to x0.1"));

    b.prompter.answer(PromptAnswer::Cancel,
        [](const Prompt &p) { QVERIFY(p.text.contains(QStringLiteral("meter to 1.0\r\n"))); });
    r2->click();
    QVERIFY(r1->isChecked());
    QCOMPARE(b.window->instructions(), QStringLiteral("Range still x0.1"));
    b.prompter.answer(PromptAnswer::Ok);
    r2->click();
    QCOMPARE(b.state.QM5TRange, 1.0f);
    QCOMPARE(b.window->instructions(), QStringLiteral("Range now set to x1.0"));
    QCOMPARE(b.menus(), DataState);
}

void QM5TTest::closeAnsweringNoThenYes()
{
    Bench b;
    // The QPointers show later whether the measurement window and the hidden setup dialog were
    // deleted; the two go together.
    QPointer<QM5TMeasureWindow> m = b.openBatch();
    QPointer<QM5TSetupDialog> setup = b.setup();
    b.measureSample(QStringLiteral("A"), 1.0);

    const QString question = QStringLiteral("You have unsaved data.\n\nAre you sure you want to "
                                            "close this and lose all unsaved changes?");
    // No keeps both windows, sets closeCancelled on the main window and leaves the sensor active.
    b.prompter.answer(PromptAnswer::No, [&](const Prompt &p) {
        QCOMPARE(p.title, QStringLiteral("Warning"));
        QCOMPARE(p.text, question);
        QCOMPARE(p.buttons, PromptButtons::YesNo);
        QCOMPARE(p.defaultButton, PromptAnswer::No);
    });
    b.in<QPushButton>(m, "Command3")->click();
    b.deleteClosed();
    QVERIFY(m && m->isVisible());
    QVERIFY(setup);
    QVERIFY(b.window->closeCancelled());
    QCOMPARE(b.menus(), DataState);
    QCOMPARE(b.state.ActiveSensor, QStringLiteral("QM5T"));

    // Yes deletes both windows, clears the sensor and the data set window, and leaves DataSaved
    // true and the instructions empty.
    b.prompter.answer(PromptAnswer::Yes);
    b.in<QPushButton>(m, "Command3")->click();
    b.deleteClosed();
    QVERIFY(!m);
    QVERIFY(!setup);
    QCOMPARE(b.menus(), StartState);
    QVERIFY(b.window->openWindows().isEmpty());
    QVERIFY(!b.window->dataSetWindow());
    QCOMPARE(b.state.ActiveSensor, QString());
    QVERIFY(b.state.DataSaved);
    QCOMPARE(b.window->instructions(), QString());
}

void QM5TTest::closeWithoutUnsavedDataAsksNothing()
{
    Bench b;
    QPointer<QM5TMeasureWindow> m = b.openBatch();
    // From the main window's Close menu.
    b.window->menuItem(QStringLiteral("mnuClose"))->trigger();
    b.deleteClosed();
    QVERIFY(!m);
    QCOMPARE(b.menus(), StartState);
    // Only the two prompts from opening the batch were asked, so the close added none.
    QCOMPARE(b.prompter.asked.size(), 2); // connect prompt, remove-sample prompt
}

void QM5TTest::escapeRunsClose()
{
    Bench b;
    QPointer<QM5TMeasureWindow> m = b.openBatch();
    // Escape in the reference box closes the window like Command3, and with nothing unsaved no
    // prompt is needed.
    QTest::keyClick(b.in<QLineEdit>(m, "Reference"), Qt::Key_Escape);
    b.deleteClosed();
    QVERIFY(!m);
    QCOMPARE(b.menus(), StartState);
}

void QM5TTest::openingFromFile_data()
{
    // count samples give rows grid rows: 3 fit in the minimum of 8, and 10 give count + 2 = 12.
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("rows");
    QTest::newRow("3 samples") << 3 << 8;
    QTest::newRow("10 samples") << 10 << 12;
}

void QM5TTest::openingFromFile()
{
    QFETCH(int, count);
    QFETCH(int, rows);
    Bench b;
    // The state that comes with a loaded file is set before load. MeterZeroed is set to true so
    // the test can show that loading clears it.
    b.state.DecimalSeparatorScreen = QStringLiteral(",");
    b.state.ActiveSensor = SensorCode::QM5T;
    b.state.BatchReference = QStringLiteral("From file");
    b.state.MeasurementCount = qint16(count);
    b.state.MeterZeroed = true;
    // Each file row has five fields; only the reference and the value are filled, with values 1.5,
    // 2.5 and so on.
    std::vector<std::array<QString, 5>> fileRows(static_cast<size_t>(count));
    for (int i = 1; i <= count; ++i) {
        fileRows[size_t(i - 1)][0] = QStringLiteral("R%1").arg(i);
        fileRows[size_t(i - 1)][1] = QStringLiteral("%1.5").arg(i);
    }
    // Loading opens the same pair of windows as New Data File, with the setup dialog hidden.
    QVERIFY(b.window->session().load(fileContent(SensorCode::QM5T, fileRows)));

    QM5TMeasureWindow *m = b.measure();
    QVERIFY(m && m->isVisible());
    QVERIFY(b.setup() && !b.setup()->isVisible());
    QCOMPARE(b.window->openWindows(), (QList<QWidget *> { b.setup(), m }));
    QCOMPARE(b.table()->rows(), rows);
    QCOMPARE(b.table()->text(1, 0), QStringLiteral("R1"));
    // 1.5 from the file shows as 1,5 because the screen separator is a comma.
    QCOMPARE(b.table()->text(1, 1), QStringLiteral("1,5"));
    QCOMPARE(b.table()->text(count, 0), QStringLiteral("R%1").arg(count));
    QCOMPARE(b.table()->text(count + 1, 0), QString());
    QVERIFY(!b.state.MeterZeroed);
    // Unlike the New Data File path, loading neither calls the meter nor writes settings.
    QVERIFY(b.meter.calls.isEmpty());
    QVERIFY(b.settings.values.isEmpty());
    QCOMPARE(m->windowTitle(), QStringLiteral("QM5T Batch From file"));
    QCOMPARE(b.menus(), DataState);
}

void QM5TTest::resetZeroOfferAfterFile()
{
    Bench b;
    b.state.ActiveSensor = SensorCode::QM5T;
    b.state.MeasurementCount = 1;
    // Loading leaves the meter not zeroed, so the first Start offers a zero.
    b.window->session().load(
        fileContent(SensorCode::QM5T, { { QStringLiteral("R1"), QStringLiteral("2.0") } }));
    QM5TMeasureWindow *m = b.measure();
    b.in<QLineEdit>(m, "Reference")->setText(QStringLiteral("R2"));

    const QString offer = QStringLiteral(
        "The meter should be reset to zero before taking further measurements.\r\rPlease remove "
        "any sample and select OK to zero the meter\r\ror Cancel to continue without resetting "
        "zero.");
    // OK zeroes and measures nothing.
    b.clock.set(30);
    b.prompter.answer(PromptAnswer::Ok, [&](const Prompt &p) { QCOMPARE(p.text, offer); });
    m->setAverageDialogHook([](AveragedMeasurementDialog &) { QFAIL("no measurement expected"); });
    b.in<QPushButton>(m, "Command2")->click();
    // The zero offer runs reset and then zero, and BaselineTime takes the clock's 30.
    QCOMPARE(b.meter.calls, (QStringList { "reset", "zero" }));
    QVERIFY(b.state.MeterZeroed);
    QCOMPARE(b.state.BaselineTime, 30.0);
    QCOMPARE(b.state.MeasurementCount, qint16(1));
    QVERIFY(m->isEnabled());

    // The next Start measures at once.
    b.measureSample(QStringLiteral("R2"), 5.0);
    QCOMPARE(b.table()->text(2, 1), QStringLiteral("5.0"));

    // Cancel goes on to the measurement.
    b.state.MeterZeroed = false;
    b.prompter.answer(PromptAnswer::Cancel, [&](const Prompt &p) { QCOMPARE(p.text, offer); });
    b.measureSample(QStringLiteral("R3"), 6.0);
    QCOMPARE(b.table()->text(3, 1), QStringLiteral("6.0"));
}

void QM5TTest::maximumOfSamples()
{
    // A data set one short of the limit, read from a file.
    Bench b;
    b.state.ActiveSensor = SensorCode::QM5T;
    // MaxRows − 1 rows, each with a reference and 1.0, so one more sample reaches the limit.
    b.state.MeasurementCount = MaxRows - 1;
    std::vector<std::array<QString, 5>> rows(size_t(MaxRows - 1));
    for (int i = 1; i < MaxRows; ++i)
        rows[size_t(i - 1)] = { QStringLiteral("R%1").arg(i), QStringLiteral("1.0") };
    b.window->session().load(fileContent(SensorCode::QM5T, rows));
    QM5TMeasureWindow *m = b.measure();
    QCOMPARE(b.table()->rows(), MaxRows + 1);

    b.prompter.answer(PromptAnswer::Cancel); // no zero
    b.prompter.answer(PromptAnswer::Ok, [](const Prompt &p) {
        QCOMPARE(p.title, QStringLiteral("Warning"));
        QCOMPARE(p.text,
            QStringLiteral("Maximum number of samples (1500) reached.\r\rSave your "
                           "data and start a new file to continue."));
        QCOMPARE(p.buttons, PromptButtons::Ok);
    });
    b.measureSample(QStringLiteral("Last"), 9.0);
    QCOMPARE(b.state.MeasurementCount, qint16(MaxRows));
    QCOMPARE(b.table()->rows(), MaxRows + 2);
    // At MaxRows samples there are MaxRows + 2 rows and the top row is MaxRows − 5, the same count
    // + 2 and count − 5 rule as with 7 and 8 samples.
    QCOMPARE(b.table()->topRow(), MaxRows - 5);
    QCOMPARE(b.table()->text(MaxRows, 1), QStringLiteral("9.0"));
    auto *start = b.in<QPushButton>(m, "Command2");
    // Start is disabled and F9 does nothing: no meter call and no prompt left waiting for an
    // answer.
    QVERIFY(!start->isEnabled());
    QCOMPARE(b.window->instructions(), QStringLiteral("Maximum number of samples reached"));
    QCOMPARE(b.menus(), DataState);
    const int calls = b.meter.calls.size();
    QTest::keyClick(b.in<QLineEdit>(m, "Reference"), Qt::Key_F9);
    QCOMPARE(b.meter.calls.size(), calls);
    QCOMPARE(b.prompter.pending(), 0);
}

void QM5TTest::fullFileTakesNoNewSample()
{
    Bench b;
    b.state.ActiveSensor = SensorCode::QM5T;
    b.state.MeasurementCount = MaxRows;
    // The file holds MaxRows rows with empty fields; only the number of rows matters here.
    b.window->session().load(
        fileContent(SensorCode::QM5T, std::vector<std::array<QString, 5>>(size_t(MaxRows))));
    // The samples in it can be measured again; a new one is refused when it is
    // started (tst_batchwindows).
    QVERIFY(b.in<QPushButton>(b.measure(), "Command2")->isEnabled());
    QCOMPARE(b.window->instructions(), QStringLiteral("Maximum number of samples reached"));
}

void QM5TTest::cancelledFileOpeningLeavesNoRows()
{
    // A file's windows that never open (its setup dialog is cancelled before the
    // measurement window comes up) leave nothing of the file behind: the next
    // New Data File resets and zeroes the meter and starts with an empty table.
    Bench b;
    // This opener takes the place of the main window's QM5T file opener. It prepares a setup
    // dialog from the file content, registers it and cancels at once, so no measurement window
    // opens.
    b.window->setFileOpener(SensorCode::QM5T, [&b](const DataFileContent &content) {
        auto *setup = new QM5TSetupDialog(*b.window);
        setup->prepare(&content);
        b.window->registerWindow(setup);
        setup->cancelSetup();
    });
    b.state.ActiveSensor = SensorCode::QM5T;
    b.state.MeasurementCount = 2;
    QVERIFY(b.window->session().load(fileContent(SensorCode::QM5T,
        { { QStringLiteral("F1"), QStringLiteral("1.5") },
            { QStringLiteral("F2"), QStringLiteral("2.5") } })));
    // After the cancelled opening no QM5T window is left and the menus are back in the start
    // state.
    b.deleteClosed();
    QVERIFY(!b.setup() && !b.measure());
    QCOMPARE(b.menus(), StartState);

    QM5TMeasureWindow *m = b.openBatch(QStringLiteral("New"));
    QVERIFY(m);
    // The new batch takes the full New Data File path: reset and zero, a count of 0 and an empty
    // table, with nothing from the file's two rows.
    QCOMPARE(b.meter.calls, (QStringList { "reset", "zero" }));
    QVERIFY(b.state.MeterZeroed);
    QCOMPARE(b.state.MeasurementCount, qint16(0));
    QCOMPARE(b.table()->rows(), 8);
    QCOMPARE(b.table()->text(1, 0), QString());
    QCOMPARE(m->windowTitle(), QStringLiteral("QM5T Batch New"));
    QCOMPARE(b.prompter.pending(), 0);
}

void QM5TTest::closeDuringMeterCommandIsRefused()
{
    // The real meter runs pending events while it waits, so the main window's
    // Close can arrive in the middle of the zero of a new data set.
    Bench b;
    bool closedDuringZero = false;
    // duringCall runs while the fake meter is inside a command. This hook acts only during zero,
    // when the measurement window exists but is disabled.
    b.meter.duringCall = [&](const QString &call) {
        if (call != QLatin1String("zero"))
            return;
        QVERIFY(b.measure() && !b.measure()->isEnabled());
        // The instructions are set to the kind of waiting text the meter shows, so the test can
        // see the refusal appended on a new line after it.
        b.window->setInstructions(QStringLiteral("Waiting 2.5 s for QM5 meter to zero"));
        b.window->menuItem(QStringLiteral("mnuClose"))->trigger();
        b.deleteClosed();
        // The refusal is said below the wait, once however often Close is chosen.
        const QString refused = QStringLiteral("Waiting 2.5 s for QM5 meter to zero\n"
                                               "The data set cannot be closed until the meter "
                                               "has finished.");
        QCOMPARE(b.window->instructions(), refused);
        QVERIFY(b.window->closeCancelled());
        // A second Close leaves the same text, so the refusal line is not added twice.
        b.window->menuItem(QStringLiteral("mnuClose"))->trigger();
        QCOMPARE(b.window->instructions(), refused);
        closedDuringZero = true;
    };
    // All the checks in the hook run inside openBatch, during its zero.
    QPointer<QM5TMeasureWindow> m = b.openBatch();
    QVERIFY(closedDuringZero);
    // Once zero finishes the window is enabled again and the data set is still complete.
    QVERIFY(m && m->isVisible() && m->isEnabled());
    QVERIFY(b.setup());
    QCOMPARE(b.menus(), DataState);
    QVERIFY(b.state.MeterZeroed);
}

void QM5TTest::deletedDuringMeterCommand()
{
    Bench b;
    // Deleting the measurement window during zero must not break openBatch; afterwards neither
    // measure() nor dataSetWindow() refers to it.
    b.meter.duringCall = [&b](const QString &call) {
        if (call == QLatin1String("zero"))
            delete b.measure();
    };
    b.openBatch();
    QVERIFY(!b.measure());
    QVERIFY(!b.window->dataSetWindow());
}

void QM5TTest::windowFilledBeforeOpeningReset()
{
    // What the window shows while the meter resets: everything but the data.
    Bench b;
    // A comma separator, range 0.1 and CGS are set so the hook can find them on the window before
    // the meter resets.
    b.state.DecimalSeparatorScreen = QStringLiteral(",");
    b.state.QM5TRange = 0.1f;
    b.state.QM5TUnits = QStringLiteral("CGS");
    bool looked = false;
    // The checks run during reset, the first meter command: the window is visible but disabled,
    // and its labels, title and range already show the batch.
    b.meter.duringCall = [&](const QString &call) {
        if (call != QLatin1String("reset"))
            return;
        QM5TMeasureWindow *m = b.measure();
        QVERIFY(m && m->isVisible() && !m->isEnabled());
        QCOMPARE(b.table()->text(0, 0), QStringLiteral("Sample"));
        QCOMPARE(b.table()->text(0, 1), QStringLiteral("Sus"));
        QCOMPARE(b.table()->rows(), 8);
        QCOMPARE(
            b.in<QLabel>(m, "Label8")->text(), QStringLiteral("Drift warning level set to 2,5"));
        QCOMPARE(b.in<QLabel>(m, "Label9")->text(), QStringLiteral("CGS"));
        QCOMPARE(m->windowTitle(), QStringLiteral("QM5T Batch B1"));
        QVERIFY(b.in<QRadioButton>(m, "OptionR1")->isChecked());
        QVERIFY(!b.in<QRadioButton>(m, "OptionR2")->isChecked());
        QCOMPARE(b.in<QRadioButton>(m, "OptionR1")->text(), QStringLiteral("0,1"));
        QCOMPARE(b.in<QRadioButton>(m, "OptionR2")->text(), QStringLiteral("1,0"));
        // Save waits for the meter to be zeroed.
        QCOMPARE(b.menus(), QStringLiteral("000010000"));
        looked = true;
    };
    QM5TSetupDialog *setup = b.newDataFile();
    // 2,5 is accepted as a drift level with the comma separator and shown back as 2,5.
    b.in<QLineEdit>(setup, "dwl")->setText(QStringLiteral("2,5"));
    b.in<QLineEdit>(setup, "Refer")->setText(QStringLiteral("B1"));
    b.prompter.answer(PromptAnswer::Ok);
    b.in<QPushButton>(setup, "Command5")->click();
    QVERIFY(looked);
    QCOMPARE(b.meter.calls, (QStringList { "reset", "zero" }));
    QCOMPARE(b.menus(), DataState);
}

void QM5TTest::menuShortcutsFromBatchWindow()
{
    // The batch window is where the user works: the main window's Ctrl+S and
    // Ctrl+W act from it, with the focus in the reference box.
    QTemporaryDir dir;
    Bench b;
    // Called before the batch opens so the main window's data-file commands are already in place
    // when Ctrl+S and Ctrl+W are pressed.
    installDataFileCommands(*b.window);
    QPointer<QM5TMeasureWindow> m = b.openBatch();
    b.measureSample(QStringLiteral("A"), 1.0);
    QVERIFY(!b.state.DataSaved);
    m->activateWindow();
    // Key clicks reach the active window, so the test waits until the measurement window is
    // active.
    QVERIFY(QTest::qWaitForWindowActive(m));
    auto *reference = b.in<QLineEdit>(m, "Reference");
    QCOMPARE(m->focusWidget(), reference);

    const QString path = dir.filePath(QStringLiteral("batch.sus"));
    // saveAnswers holds the path the save dialog will return, and files.calls counts save
    // requests.
    b.files.saveAnswers.enqueue(path);
    QTest::keyClick(reference, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(b.files.calls.size(), 1);
    QVERIFY(b.state.DataSaved);
    QVERIFY(QFile::exists(path));
    QCOMPARE(b.window->instructions(), QStringLiteral("Data saved"));

    // Not from the averaged-measurement dialog over it: a modal window of its own.
    b.onAverageDialog([&b](AveragedMeasurementDialog &d) {
        QVERIFY(QTest::qWaitForWindowActive(&d));
        for (Qt::Key key : { Qt::Key_S, Qt::Key_W })
            QTest::keyClick(&d, key, Qt::ControlModifier);
        QVERIFY(d.isVisible());
        QCOMPARE(b.files.calls.size(), 1);
    });
    reference->setText(QStringLiteral("B"));
    b.in<QPushButton>(m, "Command2")->click();
    QCOMPARE(b.window->instructions(), QStringLiteral("No measurement made"));
    QVERIFY(m);

    // A new unsaved sample makes Ctrl+W ask the unsaved-data question.
    b.measureSample(QStringLiteral("C"), 2.0);
    m->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m));
    b.prompter.answer(PromptAnswer::No, [](const Prompt &p) {
        QVERIFY(p.text.startsWith(QStringLiteral("You have unsaved data.")));
    });
    QTest::keyClick(reference, Qt::Key_W, Qt::ControlModifier);
    // pending() of 0 shows the question was asked; the No answer keeps the window.
    QCOMPARE(b.prompter.pending(), 0);
    b.deleteClosed();
    QVERIFY(m);
    b.prompter.answer(PromptAnswer::Yes);
    QTest::keyClick(reference, Qt::Key_W, Qt::ControlModifier);
    b.deleteClosed();
    QVERIFY(!m);
    QCOMPARE(b.menus(), StartState);
}

void QM5TTest::referenceShowsInFull_data()
{
    QTest::addColumn<QString>("reference");
    QTest::newRow("capitals") << QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY");
    // Twenty-five M's test a wide letter at the box's full 25 characters.
    QTest::newRow("wide capitals") << QString(25, QLatin1Char('M'));
    QTest::newRow("digits and marks") << QStringLiteral("2024-03-05/BH12-0450.5m_A");
}

void QM5TTest::referenceShowsInFull()
{
    // The longest reference the box takes shows whole in the box, and in its
    // table cell with or without the scroll bar.
    QFETCH(QString, reference);
    // Each row must be exactly the box's limit of 25 characters.
    QCOMPARE(reference.size(), 25);
    Bench b;
    QM5TMeasureWindow *m = b.openBatch();
    auto *box = b.in<QLineEdit>(m, "Reference");
    box->setText(reference);
    QCOMPARE(box->text(), reference);
    const QFontMetrics boxMetrics(box->font());
    // The cursor rectangle's x is read at position 0 and again at the end, each after a grab,
    // since the line edit lays out its text when it paints; the difference is the drawn width.
    box->setCursorPosition(0);
    box->grab(); // a paint lays out the text
    const int start = box->inputMethodQuery(Qt::ImCursorRectangle).toRect().x();
    box->end(false);
    box->grab();
    // Scrolled text would put the end nearer the start.
    QCOMPARE(box->inputMethodQuery(Qt::ImCursorRectangle).toRect().x() - start,
        boxMetrics.horizontalAdvance(reference));

    DataGrid *grid = b.table();
    // The item view's text margin on each side of a cell, and the grid line.
    const int margins
        = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
    const int needed = QFontMetrics(grid->font()).horizontalAdvance(reference) + margins + 1;
    b.measureSample(reference, 1.0);
    QCOMPARE(b.table()->text(1, 0), reference);
    // Checked at one sample, with no scroll bar, and at eight, where the scroll bar takes room:
    // both column widths must still fit the reference.
    for (int count : { 1, 8 }) {
        // Fills up to count with R2, R3 and so on, naming each sample after the next count.
        while (b.state.MeasurementCount < count)
            b.measureSample(QStringLiteral("R%1").arg(b.state.MeasurementCount + 1), 1.0);
        QCOMPARE(grid->verticalScrollBar()->isVisible(), count > 7);
        for (int column : { 0, 1 })
            QVERIFY2(grid->columnWidth(column) >= needed,
                qPrintable(QStringLiteral("%1 < %2").arg(grid->columnWidth(column)).arg(needed)));
    }
}

// QTEST_MAIN creates the QApplication the widgets need and runs each slot of QM5TTest. The moc
// include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(QM5TTest)
#include "tst_qm5t.moc"
