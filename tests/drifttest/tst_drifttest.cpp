// The drift test the way a user runs it: Check Drift, the setup dialog, runs in
// the test window, Stop, Close, and data files saved and opened through the real
// windows; a scripted meter, prompts, clock and file dialogs.

#include "app/AppState.h"
#include "app/MainWindow.h"
#include "dataset/DataSetModel.h"
#include "drifttest/DriftTestSetupDialog.h"
#include "drifttest/DriftTestWindow.h"
#include "printing/PrintingWiring.h"
#include "sample/DataGrid.h"
#include "support/DriftTestBench.h"
#include "support/PdfText.h"

#include <QAction>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QValueAxis>

namespace {

const QString StartState = QStringLiteral("111100000");
const QString SetupState = QStringLiteral("000010000");
const QString DataState = QStringLiteral("000011111");
const QString RunState = QStringLiteral("000000000");

// Start, Stop, Close, table takes input.
const QString Ready = QStringLiteral("1011");
const QString Running = QStringLiteral("0100");
const QString Stopping = QStringLiteral("0001");
const QString Stopped = QStringLiteral("1011");
const QString Completed = QStringLiteral("1110");

const QString UnsavedText = QStringLiteral(
    "You have unsaved data.\n\nAre you sure you want to close this and lose all unsaved changes?");
const QString ZeroOfferText = QStringLiteral(
    "The meter should be reset to zero before taking further measurements.\r\rPlease remove any "
    "sample and select OK to zero the meter\r\ror Cancel to continue without resetting zero.");

QByteArray golden(const QString &name)
{
    QFile file(QStringLiteral(GOLDEN_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing golden file %s", qPrintable(name));
    return file.readAll();
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Column `column` of rows 1 to `rows`.
QStringList column(DataGrid *table, int column, int rows)
{
    QStringList texts;
    for (int row = 1; row <= rows; ++row)
        texts << table->text(row, column);
    return texts;
}

QStringList numbers(int from, int to)
{
    QStringList texts;
    for (int i = from; i <= to; ++i)
        texts << QString::number(i);
    return texts;
}

struct Bench : DriftTestBench {
    Bench()
    {
        state.Com = 3;
        clock.set(36000);
        meter.secondsPerCall = 0.03;
        // The windows run the meter's commands as jobs, never waiting for one
        // in a nested event loop.
        meter.blockingCallsFail = true;
    }
    ~Bench()
    {
        // The busy pointer never stays on; every scripted answer was used.
        QCOMPARE(busy.depth, 0);
        QCOMPARE(prompter.pending(), 0);
    }
    int measures() const { return int(meter.calls.count(QStringLiteral("measure"))); }
    // Runs `action` inside the meter's `number`-th measure from now, as a user
    // acts while a reading is under way.
    void duringMeasure(int number, std::function<void()> action)
    {
        const int target = measures() + number;
        meter.duringCall = [this, target, action](const QString &call) {
            if (call == QLatin1String("measure") && measures() == target)
                action();
        };
    }
    // Opens `bytes` as a data file through File > Open.
    DriftTestWindow *openFile(const QString &path, const QByteArray &bytes)
    {
        writeFile(path, bytes);
        files.openAnswers.enqueue(path);
        window->menuItem(QStringLiteral("mnuOpen"))->trigger();
        return test();
    }
};

} // namespace

class DriftTestTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void checkDriftEntries_data();
    void checkDriftEntries();
    void connectPromptCancelOpensNothing();
    void setupOptions_data();
    void setupOptions();
    void setupWarningCancelKeepsDialog();
    void setupClosedDuringWarning();
    void testWindowOpens();
    void runLeftAloneCompletes();
    void stopDuringReading12();
    void verticalAxisWidensNeverNarrows();
    void tableScrollsFromReading7();
    void screenSeparator_data();
    void screenSeparator();
    void failedReadingRecordsNoValue();
    void twoFailedReadingsInARowEndRun();
    void openedFileStartsWithZeroQuestion();
    void openedFileAtAnyScale();
    void goldenFileThroughWindow();
    void exportsFromWindow();
    void failedOpeningZeroIsOfferedAgain();
    void closeDuringOpeningZeroIsRefused();
    void closeDuringRun();
    void deletedDuringReading();
    void heldEnterStartsOneCommand();
    void goneWhileCommandInFlight_data();
    void goneWhileCommandInFlight();
};

void DriftTestTest::checkDriftEntries_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("code");
    for (const char *code : { "QM5D", "QM5L", "QM5S", "QM5T", "QM5F", "QM5W" })
        QTest::newRow(code) << QStringLiteral("mnuDrift") + QLatin1String(code)
                            << QString::fromLatin1(code);
}

void DriftTestTest::checkDriftEntries()
{
    QFETCH(QString, entry);
    QFETCH(QString, code);
    Bench b;
    b.makeWindow();
    QCOMPARE(b.menus(), StartState);
    b.prompter.answer(PromptAnswer::Ok, [](const Prompt &p) {
        QCOMPARE(p.title, QStringLiteral("Communications"));
        QCOMPARE(p.text, QStringLiteral("Connect QM5 meter to port COM3 and switch meter on."));
        QCOMPARE(p.buttons, PromptButtons::OkCancel);
    });
    b.window->menuItem(entry)->trigger();
    QPointer<DriftTestSetupDialog> setup = b.setup();
    QVERIFY(setup);
    QVERIFY(setup->isVisible());
    QCOMPARE(setup->objectName(), QStringLiteral("frmDriftTestSetup"));
    QCOMPARE(setup->windowTitle(), QStringLiteral("Drift Test Setup"));
    QCOMPARE(b.state.ActiveSensor, QStringLiteral("DriftTest - ") + code);
    QCOMPARE(b.menus(), SetupState);
    QCOMPARE(b.window->instructions(),
        QStringLiteral("Set to reflect the meter settings and other options as required"));

    // Escape answers Cancel: the setup ends and nothing of the drift test stays.
    QTest::keyClick(setup, Qt::Key_Escape);
    b.deleteClosed();
    QVERIFY(!setup);
    QVERIFY(b.state.ActiveSensor.isEmpty());
    QCOMPARE(b.menus(), StartState);
    QVERIFY(b.window->openWindows().isEmpty());
    QVERIFY(b.meter.calls.isEmpty());
}

void DriftTestTest::connectPromptCancelOpensNothing()
{
    Bench b;
    b.makeWindow();
    b.prompter.answer(PromptAnswer::Cancel);
    b.window->menuItem(QStringLiteral("mnuDriftQM5S"))->trigger();
    QVERIFY(!b.setup());
    QVERIFY(b.state.ActiveSensor.isEmpty());
    QCOMPARE(b.menus(), StartState);
}

void DriftTestTest::setupOptions_data()
{
    QTest::addColumn<float>("range");
    QTest::addColumn<QString>("units");
    QTest::addColumn<QString>("screen");
    // OptionR1 (0.1), OptionR2 (1.0), OptionU1 (SI), OptionU2 (CGS) checked.
    QTest::addColumn<QString>("checked");
    QTest::newRow("0.1 SI") << 0.1f << "SI"
                            << "."
                            << "1010";
    QTest::newRow("1.0 CGS, comma") << 1.0f << "CGS"
                                    << ","
                                    << "0101";
    QTest::newRow("neither") << 0.5f << "cgs"
                             << "."
                             << "0000";
}

void DriftTestTest::setupOptions()
{
    QFETCH(float, range);
    QFETCH(QString, units);
    QFETCH(QString, screen);
    QFETCH(QString, checked);
    Bench b;
    b.state.DTRange = range;
    b.state.DTUnits = units;
    b.state.DecimalSeparatorScreen = screen;
    b.makeWindow();
    b.prompter.answer(PromptAnswer::Ok);
    b.window->menuItem(QStringLiteral("mnuDriftQM5T"))->trigger();
    DriftTestSetupDialog *setup = b.setup();
    QVERIFY(setup);
    QString shown;
    for (const char *name : { "OptionR1", "OptionR2", "OptionU1", "OptionU2" })
        shown += b.in<QRadioButton>(setup, name)->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
    QCOMPARE(shown, checked);
    QCOMPARE(b.in<QRadioButton>(setup, "OptionR1")->text(), QStringLiteral("0") + screen + "1");
    QCOMPARE(b.in<QRadioButton>(setup, "OptionR2")->text(), QStringLiteral("1") + screen + "0");

    // A click stores the option at once; Cancel does not undo it.
    b.in<QRadioButton>(setup, "OptionR1")->click();
    QCOMPARE(b.state.DTRange, 0.1f);
    b.in<QRadioButton>(setup, "OptionR2")->click();
    QCOMPARE(b.state.DTRange, 1.0f);
    b.in<QRadioButton>(setup, "OptionU2")->click();
    QCOMPARE(b.state.DTUnits, QStringLiteral("CGS"));
    b.in<QRadioButton>(setup, "OptionU1")->click();
    QCOMPARE(b.state.DTUnits, QStringLiteral("SI"));
    b.click(setup, "Command3");
    QCOMPARE(b.state.DTRange, 1.0f);
    QCOMPARE(b.state.DTUnits, QStringLiteral("SI"));
    QCOMPARE(b.menus(), StartState);
}

void DriftTestTest::setupWarningCancelKeepsDialog()
{
    Bench b;
    b.makeWindow();
    b.prompter.answer(PromptAnswer::Ok);
    b.window->menuItem(QStringLiteral("mnuDriftQM5F"))->trigger();
    DriftTestSetupDialog *setup = b.setup();
    b.prompter.answer(PromptAnswer::Cancel, [](const Prompt &p) {
        QCOMPARE(p.title, QStringLiteral("Warning"));
        QCOMPARE(p.text,
            QStringLiteral("Please remove any sample from the sensor\ras the meter will now be "
                           "reset to zero."));
        QCOMPARE(p.buttons, PromptButtons::OkCancel);
    });
    b.click(setup, "Command5");
    QVERIFY(setup->isVisible());
    QVERIFY(setup->isEnabled());
    QVERIFY(!b.test());
    QVERIFY(b.meter.calls.isEmpty());
    QCOMPARE(b.state.ActiveSensor, QStringLiteral("DriftTest - QM5F"));
    QCOMPARE(b.menus(), SetupState);
}

void DriftTestTest::setupClosedDuringWarning()
{
    // A close asked for by the window system is queued as Cancel; the warning's
    // event loop runs it, and the dialog is gone when the warning is answered.
    Bench b;
    b.makeWindow();
    b.prompter.answer(PromptAnswer::Ok);
    b.window->menuItem(QStringLiteral("mnuDriftQM5F"))->trigger();
    QPointer<DriftTestSetupDialog> setup = b.setup();
    QVERIFY(setup);
    b.prompter.answer(PromptAnswer::Ok, [&setup](const Prompt &) {
        setup->cancelSetup();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(setup.isNull());
    });
    setup->confirm();
    QVERIFY(!b.test());
    QVERIFY(b.meter.calls.isEmpty());
}

void DriftTestTest::testWindowOpens()
{
    Bench b;
    b.state.DTUnits = QStringLiteral("CGS");
    b.state.BatchReference = QStringLiteral("earlier batch");
    b.state.MeasurementCount = 4;
    b.makeWindow();
    QPointer<DriftTestWindow> test = b.openTest("mnuDriftQM5L");
    QVERIFY(test);
    QCOMPARE(test->objectName(), QStringLiteral("frmDriftTest"));
    QCOMPARE(test->windowTitle(), QStringLiteral("Drift Test"));
    QVERIFY(test->isVisible());
    QPointer<DriftTestSetupDialog> setup = b.setup();
    QVERIFY(setup && !setup->isVisible());
    QCOMPARE(b.window->openWindows(), (QList<QWidget *> { setup, test }));

    // A new test on a freshly reset and zeroed meter, the settings saved.
    QCOMPARE(b.meter.calls, (QStringList { "reset", "zero" }));
    QVERIFY(b.state.MeterZeroed);
    QVERIFY(b.state.DataSaved);
    QCOMPARE(b.state.MeasurementCount, qint16(0));
    QCOMPARE(b.state.BatchReference, QStringLiteral("Standard Drift Test"));
    QVERIFY(test->chartPoints().isEmpty());
    QCOMPARE(b.settings.values.value(QStringLiteral("DTUnits")), QStringLiteral("CGS"));
    QCOMPARE(b.state.ActiveSensor, QStringLiteral("DriftTest - QM5L"));

    DataGrid *table = b.table();
    QCOMPARE(table->objectName(), QStringLiteral("DataTable"));
    QCOMPARE(table->rows(), 8);
    QCOMPARE(column(table, 0, 0), QStringList());
    QCOMPARE(table->text(0, 0), QStringLiteral("Reference"));
    QCOMPARE(table->text(0, 1), QStringLiteral("Time"));
    QCOMPARE(table->text(0, 2), QStringLiteral("Value"));
    QVERIFY(b.in<QWidget>(test, "MSChart1"));
    QCOMPARE(test->valueAxis()->min(), -10.0);
    QCOMPARE(test->valueAxis()->max(), 10.0);
    QCOMPARE(b.controls(), Ready);
    QCOMPARE(test->phase(), DriftTest::Phase::Ready);
    QVERIFY(b.in<QPushButton>(test, "Command2")->isDefault());
    QCOMPARE(b.in<QPushButton>(test, "Command1")->text(), QStringLiteral("Stop"));
    QCOMPARE(b.in<QPushButton>(test, "Command3")->text(), QStringLiteral("&Close"));
    QCOMPARE(b.menus(), DataState);
    QCOMPARE(b.window->instructions(), QString());
    QCOMPARE(b.window->dataSetWindow(), static_cast<DataSetWindow *>(test.data()));

    // Escape answers Close: with nothing unsaved, both windows close unasked.
    QTest::keyClick(test, Qt::Key_Escape);
    b.deleteClosed();
    QVERIFY(!test);
    QVERIFY(!setup);
    QCOMPARE(b.menus(), StartState);
    QVERIFY(b.state.ActiveSensor.isEmpty());
    QVERIFY(!b.window->dataSetWindow());
}

void DriftTestTest::runLeftAloneCompletes()
{
    Bench b;
    b.meter.defaultReading = 2.5;
    b.makeWindow();
    DriftTestWindow *test = b.openTest();
    QString duringRun;
    Qt::CursorShape pointerDuringRun = Qt::ArrowCursor;
    bool exportsDuringRun = true;
    b.duringMeasure(1, [&] {
        duringRun = b.controls() + QLatin1Char(' ') + b.menus();
        pointerDuringRun = b.table()->viewport()->cursor().shape();
        // The exports follow Save and Print Data.
        exportsDuringRun = b.window->menuItem(QStringLiteral("mnuExportCsv"))->isEnabled();
    });
    QVERIFY(b.runToEnd());
    QCOMPARE(duringRun, Running + QLatin1Char(' ') + RunState);
    QCOMPARE(pointerDuringRun, Qt::ForbiddenCursor);
    QVERIFY(!exportsDuringRun);

    QCOMPARE(b.measures(), 1500);
    QCOMPARE(b.state.MeasurementCount, qint16(1500));
    QCOMPARE(b.window->instructions(), QStringLiteral("Drift test completed"));
    QCOMPARE(test->phase(), DriftTest::Phase::Completed);
    QCOMPARE(b.controls(), Completed);
    QCOMPARE(b.table()->viewport()->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(b.menus(), DataState);
    QVERIFY(!b.state.DataSaved);
    QCOMPARE(b.reported.size(), 1500);
    QCOMPARE(b.reported.last(), std::optional<double>(2.5));

    DataGrid *table = b.table();
    QCOMPARE(table->rows(), 1502);
    QCOMPARE(table->topRow(), 1495);
    QCOMPARE(column(table, 0, 1500), numbers(1, 1500));
    QCOMPARE(table->text(1501, 0), QString());
    QCOMPARE(table->text(1500, 1), QStringLiteral("45.0")); // 1499 × 0.03 s
    QCOMPARE(table->text(1500, 2), QStringLiteral("2.5"));
    const QList<QPointF> points = test->chartPoints();
    QCOMPARE(points.size(), 1500);
    QCOMPARE(points.last(), QPointF(45.0, 2.5));
    // The whole line has reached the chart, in order, across its segments.
    const QList<QPointF> plotted = test->plottedPoints();
    QCOMPARE(plotted.size(), 1500);
    for (int i = 0; i < 1500; ++i)
        QCOMPARE(plotted.at(i), points.at(i));
    // The time axis widened by steps: past 10 s to 20.02, ... past 40.06 s to 50.08.
    QVERIFY2(qAbs(test->timeAxis()->max() - 50.08) < 1e-6,
        qPrintable(QString::number(test->timeAxis()->max())));

    // The table takes no click until Stop, which unlocks it and disables Stop.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(b.controls(), Completed);
    b.click(test, "Command1");
    QCOMPARE(test->phase(), DriftTest::Phase::Stopped);
    QCOMPARE(b.controls(), Stopped);
    // Outside a run a click on the table changes nothing.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(b.controls(), Stopped);
    QCOMPARE(b.measures(), 1500);
}

void DriftTestTest::stopDuringReading12()
{
    Bench b;
    b.meter.defaultReading = -1.25;
    b.makeWindow();
    DriftTestWindow *test = b.openTest();
    QString whileStopping;
    b.duringMeasure(12, [&] {
        b.click(test, "Command1");
        whileStopping = b.controls() + QLatin1Char(' ') + b.menus();
    });
    // Enter presses Start, the default button.
    QSignalSpy ended(test, &DriftTestWindow::runEnded);
    QTest::keyClick(test, Qt::Key_Return);
    QVERIFY(ended.wait(60000));
    QCOMPARE(whileStopping, Stopping + QLatin1Char(' ') + RunState);

    QCOMPARE(b.measures(), 12);
    QCOMPARE(b.state.MeasurementCount, qint16(12));
    QCOMPARE(column(b.table(), 0, 13), numbers(1, 12) << QString());
    QCOMPARE(b.table()->text(12, 2), QStringLiteral("-1.3"));
    QCOMPARE(b.table()->text(13, 1), QString());
    QCOMPARE(test->chartPoints().size(), 12);
    QCOMPARE(b.window->instructions(), QStringLiteral("Drift test completed"));
    QCOMPARE(test->phase(), DriftTest::Phase::Stopped);
    QCOMPARE(b.controls(), Stopped);
    QCOMPARE(b.menus(), DataState);
}

void DriftTestTest::verticalAxisWidensNeverNarrows()
{
    Bench b;
    b.makeWindow();
    DriftTestWindow *test = b.openTest();
    for (double value : { 5.0, 25.0, 3.0, -30.0, 12.0, -8.0 })
        b.meter.queue(value);
    // The range in force while each reading is taken, that is after the one
    // before it.
    QList<QPair<double, double>> ranges;
    b.meter.duringCall = [&](const QString &) {
        ranges.append({ test->valueAxis()->min(), test->valueAxis()->max() });
        if (b.measures() == 6)
            test->findChild<QPushButton *>(QStringLiteral("Command1"))->click();
    };
    QVERIFY(b.runToEnd());
    ranges.append({ test->valueAxis()->min(), test->valueAxis()->max() });
    const QList<QPair<double, double>> expected { { -10, 10 }, { -10, 10 }, { -25, 25 },
        { -25, 25 }, { -30, 30 }, { -30, 30 }, { -30, 30 } };
    QCOMPARE(ranges, expected);

    // A new run starts at ±10 again.
    b.meter.queue(1.0);
    b.meter.duringCall = [&](const QString &) {
        ranges = { { test->valueAxis()->min(), test->valueAxis()->max() } };
        test->findChild<QPushButton *>(QStringLiteral("Command1"))->click();
    };
    QVERIFY(b.runToEnd());
    QCOMPARE(ranges.first(), (QPair<double, double>(-10, 10)));
}

void DriftTestTest::tableScrollsFromReading7()
{
    Bench b;
    b.meter.defaultReading = 0.4;
    b.makeWindow();
    DriftTestWindow *test = b.openTest();
    QList<QPair<int, int>> shape; // rows, top row, while each reading is taken
    b.meter.duringCall = [&](const QString &) {
        shape.append({ b.table()->rows(), b.table()->topRow() });
        if (b.measures() == 7)
            test->findChild<QPushButton *>(QStringLiteral("Command1"))->click();
    };
    QVERIFY(b.runToEnd());
    const QList<QPair<int, int>> expected { { 8, 1 }, { 8, 1 }, { 8, 1 }, { 8, 1 }, { 8, 1 },
        { 8, 1 }, { 9, 2 } };
    QCOMPARE(shape, expected);
    // After reading 7: nine rows (the seventh with an empty one below it), row 2
    // on top.
    QCOMPARE(b.table()->rows(), 9);
    QCOMPARE(b.table()->topRow(), 2);
    QCOMPARE(b.table()->text(7, 0), QStringLiteral("7"));
}

void DriftTestTest::screenSeparator_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("value");
    QTest::newRow("locale . screen ,") << "."
                                       << ","
                                       << "1,5"
                                       << "-12,3";
    QTest::newRow("locale , screen .") << ","
                                       << "."
                                       << "1.5"
                                       << "-12.3";
    QTest::newRow("both ,") << ","
                            << ","
                            << "1,5"
                            << "-12,3";
}

void DriftTestTest::screenSeparator()
{
    QFETCH(QString, locale);
    QFETCH(QString, screen);
    QFETCH(QString, time);
    QFETCH(QString, value);
    Bench b;
    b.state.LocaleSeparator = locale;
    b.state.DecimalSeparatorScreen = screen;
    b.meter.secondsPerCall = 1.5;
    b.makeWindow();
    DriftTestWindow *test = b.openTest();
    b.meter.queue(0.04);
    b.meter.queue(-12.25);
    b.duringMeasure(2, [&] { b.click(test, "Command1"); });
    QVERIFY(b.runToEnd());
    QCOMPARE(b.table()->text(1, 1), QStringLiteral("0") + screen + "0");
    QCOMPARE(b.table()->text(1, 2), QStringLiteral("0") + screen + "0");
    QCOMPARE(b.table()->text(2, 1), time);
    QCOMPARE(b.table()->text(2, 2), value);
    // The chart holds the numbers the cells show; the file writer and the
    // printouts get them in number form.
    QCOMPARE(test->chartPoints(), (QList<QPointF> { QPointF(0.0, 0.0), QPointF(1.5, -12.3) }));
    QCOMPARE(test->model().numberForm(2, 1), QStringLiteral("1") + locale + "5");
    QCOMPARE(test->model().numberForm(2, 2), QStringLiteral("-12") + locale + "3");
    QCOMPARE(test->model().numberForm(2, 0), QStringLiteral("2"));
}

void DriftTestTest::failedReadingRecordsNoValue()
{
    QTemporaryDir dir;
    Bench b;
    b.makeWindow();
    DriftTestWindow *test = b.openTest();
    b.meter.queue(5.0);
    b.meter.queueFailure();
    b.meter.queue(7.0);
    QList<std::optional<double>> reportedBeforeThird;
    b.duringMeasure(3, [&] {
        reportedBeforeThird = b.reported;
        b.click(test, "Command1");
    });
    QVERIFY(b.runToEnd());

    // The failed reading keeps its row and time, but no value: not a 0 in the
    // table, the chart or the latest reading.
    const QList<std::optional<double>> firstTwo { 5.0, std::nullopt };
    QCOMPARE(reportedBeforeThird, firstTwo);
    QCOMPARE(b.state.MeasurementCount, qint16(3));
    QCOMPARE(column(b.table(), 2, 3), (QStringList { "5.0", "", "7.0" }));
    QCOMPARE(b.table()->text(2, 1), QStringLiteral("0.0"));
    QCOMPARE(test->chartPoints(), (QList<QPointF> { QPointF(0, 5), QPointF(0.1, 7) }));
    QCOMPARE(test->plottedPoints(), test->chartPoints());
    QCOMPARE(test->model().numberForm(2, 2), QString());
    QCOMPARE(b.reported, firstTwo + QList<std::optional<double>> { 7.0 });
    QCOMPARE(b.window->instructions(), QStringLiteral("Drift test completed"));
    QCOMPARE(b.controls(), Stopped);

    // The file carries the missing value as an empty field and reads it back so.
    const QString path = dir.filePath(QStringLiteral("gap.sus"));
    b.files.saveAnswers.enqueue(path);
    b.window->menuItem(QStringLiteral("mnuSave"))->trigger();
    QVERIFY(b.state.DataSaved);
    const QByteArray bytes = fileBytes(path);
    QVERIFY2(bytes.endsWith("\"Reference\",\"Time\",\"Value\"\r\n\"1\",\"0.0\",\"5.0\"\r\n"
                            "\"2\",\"0.0\",\"\"\r\n\"3\",\"0.1\",\"7.0\"\r\n"),
        bytes.constData());
    b.click(test, "Command3");
    b.deleteClosed();
    QVERIFY(!b.test());

    DriftTestWindow *opened = b.openFile(path, bytes);
    QVERIFY(opened);
    QCOMPARE(column(b.table(), 2, 3), (QStringList { "5.0", "", "7.0" }));
    QCOMPARE(opened->chartPoints(), (QList<QPointF> { QPointF(0, 5), QPointF(0.1, 7) }));
    QCOMPARE(opened->plottedPoints(), opened->chartPoints());
    QCOMPARE(opened->valueAxis()->max(), 10.0);
}

void DriftTestTest::twoFailedReadingsInARowEndRun()
{
    Bench b;
    b.meter.defaultReading = 1.0;
    b.makeWindow();
    DriftTestWindow *test = b.openTest();
    b.meter.queue(5.0);
    b.meter.queueFailure();
    b.meter.queue(6.0);
    b.meter.queueFailure();
    b.meter.queueFailure();
    QVERIFY(b.runToEnd());
    // A meter that has stopped answering ends the run after its second failure
    // in a row, rather than once per reading up to the last.
    QCOMPARE(b.measures(), 5);
    QCOMPARE(b.state.MeasurementCount, qint16(5));
    QCOMPARE(column(b.table(), 2, 5), (QStringList { "5.0", "", "6.0", "", "" }));
    QCOMPARE(
        b.window->instructions(), QStringLiteral("Drift test stopped after two failed readings"));
    QCOMPARE(test->phase(), DriftTest::Phase::Stopped);
    QCOMPARE(b.controls(), Stopped);
    QCOMPARE(b.menus(), DataState);
}

void DriftTestTest::openedFileStartsWithZeroQuestion()
{
    QTemporaryDir dir;
    Bench b;
    b.state.MeterZeroed = true;
    b.state.DecimalSeparatorScreen = QStringLiteral(",");
    b.makeWindow();
    QByteArray bytes = golden(QStringLiteral("drifttest.sus"));
    bytes.append("\"4\",\"61.3\",\"-42.5\"\r\n");
    DriftTestWindow *test = b.openFile(dir.filePath(QStringLiteral("d.sus")), bytes);
    QVERIFY(test);
    QVERIFY(b.setup() && !b.setup()->isVisible());
    // Opened, not measured: no reset, no zero, no question.
    QVERIFY(b.meter.calls.isEmpty());
    QCOMPARE(b.prompter.asked.size(), 0);
    QVERIFY(!b.state.MeterZeroed);
    QCOMPARE(b.state.MeasurementCount, qint16(4));
    QCOMPARE(b.table()->rows(), 8);
    QCOMPARE(column(b.table(), 1, 4), (QStringList { "0,0", "2,6", "5,1", "61,3" }));
    QCOMPARE(column(b.table(), 2, 4), (QStringList { "0,1", "0,3", "-0,2", "-42,5" }));
    QCOMPARE(test->chartPoints().last(), QPointF(61.3, -42.5));
    QCOMPARE(test->valueAxis()->min(), -42.5);
    QCOMPARE(test->valueAxis()->max(), 42.5);
    QCOMPARE(test->timeAxis()->max(), 61.3);
    QCOMPARE(b.controls(), Ready);
    QCOMPARE(b.menus(), DataState);

    // Start first offers the zero; OK zeroes and does not start.
    b.prompter.answer(PromptAnswer::Ok, [](const Prompt &p) {
        QCOMPARE(p.title, QStringLiteral("Warning"));
        QCOMPARE(p.text, ZeroOfferText);
        QCOMPARE(p.buttons, PromptButtons::OkCancel);
    });
    b.click(test, "Command2");
    QCOMPARE(b.meter.calls, (QStringList { "reset", "zero" }));
    QVERIFY(b.state.MeterZeroed);
    QCOMPARE(b.controls(), Ready);
    QVERIFY(test->isEnabled());
    QCOMPARE(b.table()->text(4, 2), QStringLiteral("-42,5"));

    // Start again runs at once and replaces the opened readings.
    b.meter.queue(0.7);
    b.meter.queue(0.8);
    b.duringMeasure(2, [&] { b.click(test, "Command1"); });
    QVERIFY(b.runToEnd());
    QCOMPARE(b.prompter.asked.size(), 1);
    QCOMPARE(column(b.table(), 2, 3), (QStringList { "0,7", "0,8", "" }));
    QCOMPARE(b.table()->text(4, 0), QString());
    QCOMPARE(b.state.MeasurementCount, qint16(2));
    QCOMPARE(test->chartPoints().size(), 2);
    QCOMPARE(test->plottedPoints(), test->chartPoints());
    QCOMPARE(test->valueAxis()->max(), 10.0);
}

// A file whose times and values run to any finite size opens at once, with a
// few round ticks on each axis.
void DriftTestTest::openedFileAtAnyScale()
{
    QTemporaryDir dir;
    Bench b;
    b.makeWindow();
    QByteArray bytes = golden(QStringLiteral("drifttest.sus"));
    bytes.append("\"4\",\"1000000000000\",\"-1e300\"\r\n");
    DriftTestWindow *test = b.openFile(dir.filePath(QStringLiteral("d.sus")), bytes);
    QVERIFY(test && test->isVisible());
    QCoreApplication::processEvents();
    QCOMPARE(test->timeAxis()->max(), 1e12);
    QCOMPARE(test->timeAxis()->tickInterval(), 2e11);
    QCOMPARE(test->valueAxis()->min(), -1e300);
    QCOMPARE(test->valueAxis()->max(), 1e300);
    QCOMPARE(test->valueAxis()->tickInterval(), 5e299);
}

void DriftTestTest::goldenFileThroughWindow()
{
    QTemporaryDir dir;
    Bench b;
    b.makeWindow();
    const QByteArray original = golden(QStringLiteral("drifttest.sus"));
    DriftTestWindow *test = b.openFile(dir.filePath(QStringLiteral("in.sus")), original);
    QVERIFY(test);
    QCOMPARE(b.state.ActiveSensor, QStringLiteral("DriftTest - QM5L"));
    QCOMPARE(column(b.table(), 0, 3), (QStringList { "1", "2", "3" }));
    QCOMPARE(test->chartPoints(),
        (QList<QPointF> { QPointF(0.0, 0.1), QPointF(2.6, 0.3), QPointF(5.1, -0.2) }));
    QCOMPARE(test->plottedPoints().size(), 3);
    QVERIFY(b.state.DataSaved);

    // Saved again from the window, the file is the same but for its new path.
    const QString path = dir.filePath(QStringLiteral("out.sus"));
    b.files.saveAnswers.enqueue(path);
    b.window->menuItem(QStringLiteral("mnuSave"))->trigger();
    QCOMPARE(b.window->instructions(), QStringLiteral("Data saved"));
    QByteArray expected = original;
    expected.replace("C:\\drift\\qm5l.sus", path.toLatin1());
    QCOMPARE(fileBytes(path), expected);
}

void DriftTestTest::failedOpeningZeroIsOfferedAgain()
{
    Bench b;
    b.meter.zeroFails = true;
    b.makeWindow();
    DriftTestWindow *test = b.openTest();
    // The zero failed (the meter has said so): the window opens all the same,
    // but the meter does not count as zeroed, so Start offers the zero.
    QCOMPARE(b.meter.calls, (QStringList { "reset", "zero" }));
    QVERIFY(!b.state.MeterZeroed);
    QCOMPARE(b.controls(), Ready);
    b.meter.zeroFails = false;
    b.prompter.answer(PromptAnswer::Ok, [](const Prompt &p) { QCOMPARE(p.text, ZeroOfferText); });
    b.click(test, "Command2");
    QCOMPARE(b.meter.calls, (QStringList { "reset", "zero", "reset", "zero" }));
    QVERIFY(b.state.MeterZeroed);
    QCOMPARE(b.controls(), Ready);
}

void DriftTestTest::closeDuringOpeningZeroIsRefused()
{
    Bench b;
    b.makeWindow();
    b.meter.duringCall = [&](const QString &call) {
        if (call == QLatin1String("zero"))
            b.window->CloseAllWindows();
    };
    QPointer<DriftTestWindow> test = b.openTest();
    b.deleteClosed();
    // The window stayed through its zero and opened as usual; the close loop
    // stopped at it and said why.
    QVERIFY(test);
    QVERIFY(b.setup());
    QVERIFY(b.window->closeCancelled());
    QVERIFY(b.state.MeterZeroed);
    QCOMPARE(b.controls(), Ready);
    QCOMPARE(b.menus(), DataState);
    QVERIFY(test->isEnabled());
}

void DriftTestTest::exportsFromWindow()
{
    QTemporaryDir dir;
    Bench b;
    b.makeWindow();
    installPrintCommands(*b.window, [] { return QDateTime(QDate(2024, 7, 23), QTime(9, 30)); });
    DriftTestWindow *test = b.openTest("mnuDriftQM5S");
    b.meter.queue(5.0);
    b.meter.queueFailure();
    b.meter.queue(-7.25);
    b.duringMeasure(3, [&] { b.click(test, "Command1"); });
    QVERIFY(b.runToEnd());

    // The listing reads the window's cells: the failed reading has no value.
    const QString data = dir.filePath(QStringLiteral("data.pdf"));
    b.files.saveAnswers.enqueue(data);
    b.window->menuItem(QStringLiteral("mnuExportPdf"))->trigger();
    QCOMPARE(b.window->instructions(), QStringLiteral("Data exported to PDF"));
    const QStringList lines = wordLines(pdfPages(data).join(QLatin1Char('\n')));
    const int first = int(lines.indexOf(QStringLiteral("1 0.0 5.0")));
    QVERIFY2(first > 0, qPrintable(lines.join(QLatin1Char('|'))));
    QCOMPARE(lines.mid(first, 3), (QStringList { "1 0.0 5.0", "2 0.0", "3 0.1 -7.3" }));

    // The plot page reads the window's chart points.
    const QString plot = dir.filePath(QStringLiteral("plot.pdf"));
    b.files.saveAnswers.enqueue(plot);
    b.window->menuItem(QStringLiteral("mnuExportPlotPdf"))->trigger();
    const QStringList pages = pdfPages(plot);
    QCOMPARE(pages.size(), 1);
    QVERIFY(wordLines(pages.first()).contains(QStringLiteral("Ferrodex Drift Test")));
}

void DriftTestTest::closeDuringRun()
{
    Bench b;
    b.meter.defaultReading = 3.0;
    b.makeWindow();
    QPointer<DriftTestWindow> test = b.openTest();
    QPointer<DriftTestSetupDialog> setup = b.setup();

    // Closing all windows while a reading is under way stops the run before it
    // asks; No keeps the window, and the run ends after that reading.
    b.duringMeasure(5, [&] {
        b.prompter.answer(PromptAnswer::No, [](const Prompt &p) {
            QCOMPARE(p.title, QStringLiteral("Warning"));
            QCOMPARE(p.text, UnsavedText);
            QCOMPARE(p.defaultButton, PromptAnswer::No);
        });
        b.window->CloseAllWindows();
    });
    QVERIFY(b.runToEnd());
    QVERIFY(b.window->closeCancelled());
    QVERIFY(test && setup);
    QCOMPARE(b.measures(), 5);
    QCOMPARE(b.state.MeasurementCount, qint16(5));
    QCOMPARE(b.controls(), Stopped);
    QCOMPARE(b.menus(), DataState);

    // Yes closes both windows in the middle of a reading; nothing more is read
    // and nothing is touched after the window has gone.
    bool ended = false;
    connect(test, &DriftTestWindow::runEnded, this, [&] { ended = true; });
    b.duringMeasure(3, [&] {
        b.prompter.answer(PromptAnswer::Yes);
        b.window->CloseAllWindows();
        b.deleteClosed();
    });
    b.click(test, "Command2");
    QTRY_VERIFY(!test);
    QTest::qWait(50);
    QVERIFY(!ended);
    QVERIFY(!setup);
    QCOMPARE(b.measures(), 8);
    QCOMPARE(b.menus(), StartState);
    QVERIFY(b.state.ActiveSensor.isEmpty());
    QVERIFY(b.state.DataSaved);
    QVERIFY(!b.window->dataSetWindow());
}

void DriftTestTest::deletedDuringReading()
{
    Bench b;
    b.meter.defaultReading = 3.0;
    b.makeWindow();
    QPointer<DriftTestWindow> test = b.openTest();
    b.duringMeasure(3, [&] { delete test.data(); });
    b.click(test, "Command2");
    QTRY_VERIFY(!test);
    QTest::qWait(50);
    QCOMPARE(b.measures(), 3);
    QVERIFY(!b.window->dataSetWindow());
}

// Enter held down repeats; it reaches Start (the default button) while the
// meter is at work. Each command waits here until the test answers it.
void DriftTestTest::heldEnterStartsOneCommand()
{
    Bench b;
    b.meter.holdJobs = true;
    b.meter.defaultReading = 2.0;
    b.makeWindow();
    QPointer<DriftTestWindow> test = b.openTest();
    QVERIFY(test);
    const auto holdEnter = [&] {
        for (int i = 0; i < 3; ++i)
            QTest::sendKeyEvent(
                QTest::KeyAction::Press, test, Qt::Key_Return, '\r', Qt::NoModifier, -1);
        QTest::keyRelease(test, Qt::Key_Return);
        // As if a key press had gone past the window's disabling.
        test->startRun();
    };

    // The opening's reset, then its zero: the window takes nothing meanwhile.
    for (const char *call : { "reset", "zero" }) {
        QCOMPARE(test->phase(), DriftTest::Phase::Zeroing);
        QVERIFY(!test->isEnabled());
        holdEnter();
        QCOMPARE(b.meter.heldJobs(), 1);
        b.meter.finishJob();
        QCOMPARE(b.meter.calls.last(), QString::fromLatin1(call));
    }
    QCOMPARE(b.meter.calls, (QStringList { "reset", "zero" }));
    QCOMPARE(test->phase(), DriftTest::Phase::Ready);
    QVERIFY(test->isEnabled());

    // Enter starts the run, whose first reading starts from the event loop;
    // the repeats while it waits start nothing.
    QTest::keyClick(test, Qt::Key_Return);
    QCOMPARE(test->phase(), DriftTest::Phase::Running);
    QTRY_COMPARE(b.meter.heldJobs(), 1);
    holdEnter();
    QCOMPARE(b.meter.heldJobs(), 1);
    QCOMPARE(test->phase(), DriftTest::Phase::Running);
    b.meter.finishJob();
    QCOMPARE(b.reported.size(), 1);
    // The next reading starts from the event loop.
    QTRY_COMPARE(b.meter.heldJobs(), 1);
    holdEnter();
    QCOMPARE(b.meter.heldJobs(), 1);
    b.click(test, "Command1");
    QCOMPARE(test->phase(), DriftTest::Phase::Stopping);
    b.meter.finishJob();
    QCOMPARE(test->phase(), DriftTest::Phase::Stopped);
    QCOMPARE(b.measures(), 2);
    QCOMPARE(b.state.MeasurementCount, qint16(2));
    QCOMPARE(b.meter.heldJobs(), 0);
    QTest::qWait(20);
    QCOMPARE(b.meter.heldJobs(), 0);
}

void DriftTestTest::goneWhileCommandInFlight_data()
{
    // "zero": the opening's zero is under way; "reading": the run's second
    // reading is.
    QTest::addColumn<QString>("during");
    QTest::addColumn<QString>("end");
    QTest::newRow("reading, data set closed") << "reading"
                                              << "close";
    QTest::newRow("reading, window deleted") << "reading"
                                             << "delete";
    QTest::newRow("reading, Exit") << "reading"
                                   << "exit";
    QTest::newRow("zero, window deleted") << "zero"
                                          << "delete";
    QTest::newRow("zero, Exit") << "zero"
                                << "exit";
}

// The command in flight ends after its window has gone: it calls nothing back
// (under the address sanitizer a call into the deleted window or run would
// show), and nothing more is asked of the meter.
void DriftTestTest::goneWhileCommandInFlight()
{
    QFETCH(QString, during);
    QFETCH(QString, end);
    Bench b;
    b.meter.holdJobs = true;
    b.meter.defaultReading = 2.0;
    b.makeWindow();
    QPointer<DriftTestWindow> test = b.openTest();
    QVERIFY(test);
    b.meter.finishJob(); // the reset
    if (during == QLatin1String("reading")) {
        b.meter.finishJob(); // the zero
        b.click(test, "Command2");
        QTRY_COMPARE(b.meter.heldJobs(), 1);
        b.meter.finishJob(); // the first reading
        QTRY_COMPARE(b.meter.heldJobs(), 1);
    }
    QCOMPARE(b.meter.heldJobs(), 1);
    bool ended = false;
    connect(test, &DriftTestWindow::runEnded, this, [&] { ended = true; });

    if (end == QLatin1String("close")) {
        b.prompter.answer(PromptAnswer::Yes);
        b.window->CloseAllWindows();
        b.deleteClosed();
    } else if (end == QLatin1String("delete")) {
        delete test.data();
    } else {
        if (!b.state.DataSaved)
            b.prompter.answer(PromptAnswer::Yes);
        b.trigger("mnuExit");
        // The application's event loop ends and the main window goes with it.
        b.window.reset();
    }
    QVERIFY(!test);
    const QStringList callsBefore = b.meter.calls;
    b.meter.finishJob();
    QTest::qWait(20);
    QCOMPARE(b.meter.calls.size(), callsBefore.size() + 1);
    QCOMPARE(b.meter.heldJobs(), 0);
    QVERIFY(!ended);
    if (b.window)
        QVERIFY(!b.window->dataSetWindow());
    if (end == QLatin1String("close")) {
        QCOMPARE(b.menus(), StartState);
        QCOMPARE(b.state.MeasurementCount, qint16(1));
    }
}

QTEST_MAIN(DriftTestTest)
#include "tst_drifttest.moc"
