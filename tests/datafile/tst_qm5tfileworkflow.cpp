#include "app/AppState.h"
#include "app/MainWindow.h"
#include "datafile/DataFileWiring.h"
#include "sample/AveragedMeasurementDialog.h"
#include "sample/DataGrid.h"
#include "sample/QM5TMeasureWindow.h"
#include "sample/QM5TSetupDialog.h"
#include "support/AverageSteps.h"
#include "support/FakeMeter.h"
#include "support/QM5TBench.h"

#include "FileSizeLimit.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// A QM5T batch from New Data File to a data file and back: the real main window,
// setup dialog and measurement window, with the data-file commands installed as
// the application installs them, and a scripted meter, prompts, clock and file
// dialogs.

namespace {

const QDateTime SavedAt(QDate(2024, 3, 5), QTime(10, 7));

const QString StartState = QStringLiteral("111100000");
const QString DataState = QStringLiteral("000011110");

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The QM5T windows on COM3, averaged values taken without confirmation, with
// the data-file commands installed.
struct Bench : QM5TBench {
    Bench()
    {
        state.AvgConfirm = false;
        state.Com = 3;
        makeWindow();
        installDataFileCommands(*window, [] { return SavedAt; });
        window->show();
    }

    ~Bench()
    {
        // The busy pointer never stays on.
        QCOMPARE(busy.depth, 0);
        QCOMPARE(prompter.pending(), 0);
    }

    void trigger(const char *item)
    {
        QAction *action = window->menuItem(QString::fromLatin1(item));
        QVERIFY2(action->isEnabled(), item);
        action->trigger();
    }

    // New Data File, QM5T, through the setup dialog to an open measurement
    // window: range 0.1, units CGS, the drift level typed as given.
    QM5TMeasureWindow *openBatch(const QString &reference, const QString &driftLevel)
    {
        prompter.answer(PromptAnswer::Ok); // connect the meter
        window->menuItem(QStringLiteral("mnuQM5T"))->trigger();
        QM5TSetupDialog *dialog = setup();
        in<QLineEdit>(dialog, "Refer")->setText(reference);
        in<QLineEdit>(dialog, "dwl")->setText(driftLevel);
        in<QRadioButton>(dialog, "OptionR1")->click();
        in<QRadioButton>(dialog, "OptionU2")->click();
        prompter.answer(PromptAnswer::Ok); // remove any sample
        in<QPushButton>(dialog, "Command5")->click();
        return measure();
    }

    void start(const QString &reference)
    {
        in<QLineEdit>(measure(), "Reference")->setText(reference);
        in<QPushButton>(measure(), "Command2")->click();
    }

    // Measures `reference` as `value` (the air stays at the baseline), or
    // cancels the measurement when there is no value.
    void measureSample(const QString &reference, std::optional<double> value)
    {
        onAverageDialog(measuringSteps(meter, state, value));
        start(reference);
    }

    // The table's data rows as shown.
    QList<QStringList> shownRows() const
    {
        QList<QStringList> rows;
        for (int r = 1; r <= state.MeasurementCount; ++r)
            rows.append({ table()->text(r, 0), table()->text(r, 1) });
        return rows;
    }
};

// The file of the batch below, written by hand from the layout. "#" stands for
// the file-write decimal separator; the sample reference "Bürde Ø" is in
// Windows-1252.
QByteArray expectedFile(const QString &path, const QString &separator)
{
    const char *layout = "\"Kestrand Instruments Ferrodex File\"\r\n"
                         "\"--------------------------------------------------------------\"\r\n"
                         "\"05-03-2024 10:07\",\"%PATH%\",\"Ferrodex 32/2.44\"\r\n"
                         "\"--------------------------------------------------------------\"\r\n"
                         "\"Lake core, batch 7\"\r\n"
                         "\"--------------------------------------------------------------\"\r\n"
                         "\"Sensor\",\"QM5T\"\r\n"
                         "\"Range\",\"0#1\"\r\n"
                         "\"Units\",\"CGS\"\r\n"
                         "\"Drift Limit\",\"2#5\"\r\n"
                         "\"--------------------------------------------------------------\"\r\n"
                         "\"Sample\",\"Reading\"\r\n"
                         "\"S1\",\"12#3\"\r\n"
                         "\"S2\",\"-0#4\"\r\n"
                         "\"S3\",\"\"\r\n"
                         "\"S4, top\",\"1234#6\"\r\n"
                         "\"B\xFCrde \xD8\",\"0#0\"\r\n";
    QByteArray bytes(layout);
    bytes.replace('#', separator.toLatin1());
    bytes.replace("%PATH%", path.toUtf8());
    return bytes;
}

} // namespace

class QM5TFileWorkflowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void batchSavedClosedAndOpenedAgain_data();
    void batchSavedClosedAndOpenedAgain();
    void saveIntoPlaceThatCannotBeWritten_data();
    void saveIntoPlaceThatCannotBeWritten();
    void failingSaveKeepsPreviousFile();
    void cutShortFileOpensWithRowsRead();
    void screenSeparatorChangedWhileOpen_data();
    void screenSeparatorChangedWhileOpen();
    void csvExportFromTheBatchWindow_data();
    void csvExportFromTheBatchWindow();
};

void QM5TFileWorkflowTest::batchSavedClosedAndOpenedAgain_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("file"); // read and write
    QTest::newRow("periods") << "."
                             << "."
                             << ".";
    QTest::newRow("commas on screen, periods in files") << "."
                                                        << ","
                                                        << ".";
    QTest::newRow("commas in files") << "."
                                     << "."
                                     << ",";
    QTest::newRow("comma locale, periods elsewhere") << ","
                                                     << "."
                                                     << ".";
}

void QM5TFileWorkflowTest::batchSavedClosedAndOpenedAgain()
{
    QFETCH(QString, locale);
    QFETCH(QString, screen);
    QFETCH(QString, file);
    QTemporaryDir dir;
    Bench b;
    b.state.LocaleSeparator = locale;
    b.state.DecimalSeparatorScreen = screen;
    b.state.DecimalSeparatorFileRead = file;
    b.state.DecimalSeparatorFileWrite = file;
    const auto onScreen
        = [&screen](QString text) { return text.replace(QLatin1Char('.'), screen); };

    QM5TMeasureWindow *m = b.openBatch(QStringLiteral("Lake core, batch 7"), onScreen("2.5"));
    QVERIFY(m);
    b.measureSample(QStringLiteral("S1"), 12.34);
    b.measureSample(QStringLiteral("S2"), -0.44);
    b.measureSample(QStringLiteral("S3"), std::nullopt);
    b.measureSample(QStringLiteral("S4, top"), 1234.56);
    b.measureSample(QString::fromUtf8("B\u00FCrde \u00D8"), -0.04);
    const QList<QStringList> shown { { "S1", onScreen("12.3") }, { "S2", onScreen("-0.4") },
        { "S3", "" }, { "S4, top", onScreen("1234.6") },
        { QString::fromUtf8("B\u00FCrde \u00D8"), onScreen("0.0") } };
    QCOMPARE(b.shownRows(), shown);
    QVERIFY(!b.state.DataSaved);

    // File > Save asks for a name; one without extension is kept as typed.
    const QString saved = dir.filePath(QStringLiteral("lake7"));
    b.files.saveAnswers.enqueue(saved);
    // As when the menu is used: the main window is active, and the focus has
    // left the reference box.
    b.table()->setFocus();
    b.window->activateWindow();
    QCoreApplication::processEvents();
    QCOMPARE(QApplication::activeWindow(), b.window.get());
    b.trigger("mnuSave");
    QCOMPARE(b.files.calls.size(), 1);
    QVERIFY(b.files.calls[0].save);
    QCOMPARE(b.window->instructions(), QStringLiteral("Data saved"));
    QVERIFY(b.state.DataSaved);
    QCOMPARE(b.state.DataFilePath, saved);
    // The focus is back in the sample reference box of the batch window.
    QCOMPARE(m->focusWidget(), b.in<QLineEdit>(m, "Reference"));
    QCoreApplication::processEvents(); // the window system's activation
    QCOMPARE(QApplication::activeWindow(), m);
    const QByteArray bytes = fileBytes(saved);
    const QByteArray expected = expectedFile(saved, file);
    QCOMPARE(bytes.size(), expected.size());
    QCOMPARE(bytes, expected);

    // Closed: the data set was saved, so nothing is asked.
    QPointer<QM5TMeasureWindow> closed = m;
    b.trigger("mnuClose");
    b.deleteClosed();
    QVERIFY(!closed);
    QVERIFY(!b.setup());
    QCOMPARE(b.menus(), StartState);
    // Whatever the file holds must come from the file.
    b.state.QM5TRange = 1.0f;
    b.state.QM5TUnits = QStringLiteral("SI");
    b.state.QM5TDriftLimit = 9.0f;
    b.state.BatchReference = QStringLiteral("other");
    b.state.MeterZeroed = true;
    b.meter.calls.clear();

    // File > Open into the batch window, as it was shown.
    b.files.openAnswers.enqueue(saved);
    b.trigger("mnuOpen");
    m = b.measure();
    QVERIFY(m && m->isVisible());
    QVERIFY(b.setup() && !b.setup()->isVisible());
    QCOMPARE(b.window->openWindows(), (QList<QWidget *> { b.setup(), m }));
    QCOMPARE(b.window->dataSetWindow(), static_cast<DataSetWindow *>(m));
    QCOMPARE(b.menus(), DataState);
    QCOMPARE(b.shownRows(), shown);
    QCOMPARE(b.table()->rows(), 8);
    QCOMPARE(b.table()->text(6, 0), QString());
    QCOMPARE(m->windowTitle(), QStringLiteral("QM5T Batch Lake core, batch 7"));
    QCOMPARE(b.in<QLabel>(m, "Label8")->text(),
        QStringLiteral("Drift warning level set to ") + onScreen("2.5"));
    QCOMPARE(b.in<QLabel>(m, "Label9")->text(), QStringLiteral("CGS"));
    QVERIFY(b.in<QRadioButton>(m, "OptionR1")->isChecked());
    QCOMPARE(b.in<QRadioButton>(m, "OptionR1")->text(), onScreen("0.1"));
    QCOMPARE(b.state.QM5TRange, 0.1f);
    QCOMPARE(b.state.QM5TUnits, QStringLiteral("CGS"));
    QCOMPARE(b.state.QM5TDriftLimit, 2.5f);
    QCOMPARE(int(b.state.MeasurementCount), 5);
    QVERIFY(!b.state.MeterZeroed);
    QVERIFY(b.state.DataSaved);
    QVERIFY(b.state.DataFilePath.isEmpty());
    QCOMPARE(b.window->instructions(), QString());
    QVERIFY(b.meter.calls.isEmpty());

    // The next Start Measurement offers to reset zero; OK zeroes and measures
    // nothing.
    b.clock.set(40);
    b.prompter.answer(PromptAnswer::Ok, [](const Prompt &p) {
        QCOMPARE(p.title, QStringLiteral("Warning"));
        QVERIFY(p.text.startsWith(QStringLiteral("The meter should be reset to zero")));
    });
    bool dialogOpened = false;
    b.onAverageDialog([&dialogOpened](AveragedMeasurementDialog &) { dialogOpened = true; });
    b.start(QStringLiteral("S6"));
    QVERIFY(!dialogOpened);
    QCOMPARE(b.meter.calls, (QStringList { "reset", "zero" }));
    QVERIFY(b.state.MeterZeroed);
    QCOMPARE(b.state.BaselineTime, 40.0);
    QCOMPARE(b.shownRows(), shown);
    QVERIFY(m->isEnabled());

    // Save asks for a name again. The opened data set is written back the same,
    // but for the path in line 3.
    const QString again = dir.filePath(QStringLiteral("again.sus"));
    b.files.saveAnswers.enqueue(again);
    b.trigger("mnuSave");
    QCOMPARE(b.files.calls.size(), 3);
    QVERIFY(b.files.calls.last().save);
    QCOMPARE(b.window->instructions(), QStringLiteral("Data saved"));
    QCOMPARE(fileBytes(again), expectedFile(again, file));
    QCOMPARE(fileBytes(saved), expected);
}

void QM5TFileWorkflowTest::saveIntoPlaceThatCannotBeWritten_data()
{
    QTest::addColumn<bool>("parentIsFile");
    // The tests may run as root, for whom a folder without write permission is
    // still writable: these places fail for everyone.
    QTest::newRow("parent is a file") << true;
    QTest::newRow("directory in the file's place") << false;
}

void QM5TFileWorkflowTest::saveIntoPlaceThatCannotBeWritten()
{
    QFETCH(bool, parentIsFile);
    QTemporaryDir dir;
    QString target;
    if (parentIsFile) {
        QFile plain(dir.filePath(QStringLiteral("plain")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        target = dir.filePath(QStringLiteral("plain/batch.sus"));
    } else {
        target = dir.filePath(QStringLiteral("batch.sus"));
        QVERIFY(QDir().mkdir(target));
    }

    Bench b;
    QM5TMeasureWindow *m = b.openBatch(QStringLiteral("B1"), QStringLiteral("5"));
    b.measureSample(QStringLiteral("S1"), 1.0);
    b.files.saveAnswers.enqueue(target);
    b.prompter.answer(PromptAnswer::Ok, [&target](const Prompt &p) {
        QCOMPARE(p.title, QStringLiteral("Error"));
        QCOMPARE(p.buttons, PromptButtons::Ok);
        const QString tail = QStringLiteral("\r\n\r\n") + target
            + QStringLiteral("\r\n\r\nPlease resave your data");
        QVERIFY2(p.text.startsWith(QStringLiteral("File access error ")), qPrintable(p.text));
        QVERIFY2(p.text.endsWith(tail), qPrintable(p.text));
        // The system's description stands between the two.
        QVERIFY(p.text.size() > QStringLiteral("File access error ").size() + tail.size());
    });
    b.trigger("mnuSave");
    QCOMPARE(b.window->instructions(), QStringLiteral("File save failed"));
    QVERIFY(!b.state.DataSaved);
    QCOMPARE(b.state.DataFilePath, target);
    // The data set stays open as it was, ready to be saved elsewhere.
    QCOMPARE(b.measure(), m);
    QVERIFY(m->isEnabled());
    QCOMPARE(b.menus(), DataState);
    QCOMPARE(b.shownRows(), (QList<QStringList> { { "S1", "1.0" } }));

    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere.sus"));
    b.files.saveAnswers.enqueue(elsewhere);
    b.trigger("mnuSaveAs");
    QCOMPARE(b.window->instructions(), QStringLiteral("Data saved"));
    QVERIFY(b.state.DataSaved);
    QVERIFY(fileBytes(elsewhere).endsWith("\"S1\",\"1.0\"\r\n"));
}

void QM5TFileWorkflowTest::failingSaveKeepsPreviousFile()
{
    QTemporaryDir dir;
    Bench b;
    b.openBatch(QStringLiteral("B1"), QStringLiteral("5"));
    b.measureSample(QStringLiteral("S1"), 1.0);
    const QString target = dir.filePath(QStringLiteral("batch.sus"));
    b.files.saveAnswers.enqueue(target);
    b.trigger("mnuSave");
    QVERIFY(b.state.DataSaved);
    const QByteArray saved = fileBytes(target);
    QVERIFY(saved.endsWith("\"S1\",\"1.0\"\r\n"));

    // Two more samples; the disk fills up while the larger file is written.
    b.measureSample(QStringLiteral("S2"), 2.0);
    b.measureSample(QStringLiteral("S3"), 3.0);
    b.prompter.answer(PromptAnswer::Ok,
        [](const Prompt &p) { QVERIFY(p.text.startsWith(QStringLiteral("File access error "))); });
    {
        FileSizeLimit limit(rlim_t(saved.size() + 4));
        b.trigger("mnuSave");
    }
    QCOMPARE(b.files.calls.size(), 1);
    QCOMPARE(b.window->instructions(), QStringLiteral("File save failed"));
    QVERIFY(!b.state.DataSaved);
    const QByteArray after = fileBytes(target);
    QCOMPARE(after.size(), saved.size());
    QCOMPARE(after, saved);
    // No temporary file is left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList { "batch.sus" });

    // With room again, the same Save writes the whole data set.
    b.trigger("mnuSave");
    QVERIFY(b.state.DataSaved);
    QVERIFY(fileBytes(target).endsWith("\"S1\",\"1.0\"\r\n\"S2\",\"2.0\"\r\n\"S3\",\"3.0\"\r\n"));
}

void QM5TFileWorkflowTest::cutShortFileOpensWithRowsRead()
{
    QTemporaryDir dir;
    Bench b;
    // A data set of ten rows was open before.
    b.state.MeasurementCount = 10;
    // The file ends inside the reading of its third row.
    const QByteArray whole = expectedFile(QStringLiteral("C:/Data/lake7.sus"), QStringLiteral("."));
    const QString cut = dir.filePath(QStringLiteral("cut.sus"));
    QFile file(cut);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(whole.left(whole.indexOf("\"S3\",\"") + 6));
    file.close();

    b.files.openAnswers.enqueue(cut);
    b.trigger("mnuOpen");
    QVERIFY(b.measure());
    QCOMPARE(b.shownRows(), (QList<QStringList> { { "S1", "12.3" }, { "S2", "-0.4" } }));
    QCOMPARE(b.table()->rows(), 8);
    QCOMPARE(b.table()->text(3, 0), QString());
    QCOMPARE(b.measure()->windowTitle(), QStringLiteral("QM5T Batch Lake core, batch 7"));
    // The window's own status text does not hide that the file was cut short.
    QCOMPARE(b.window->instructions(),
        QStringLiteral("File reading error - this data may not be a valid QM5T Ferrodex file"));
    QCOMPARE(b.menus(), DataState);
    QVERIFY(b.state.DataFilePath.isEmpty());
}

void QM5TFileWorkflowTest::screenSeparatorChangedWhileOpen_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("fileWrite");
    QTest::newRow("period locale, period files") << "."
                                                 << ".";
    QTest::newRow("period locale, comma files") << "."
                                                << ",";
    QTest::newRow("comma locale, period files") << ","
                                                << ".";
}

// The screen separator is changed while the data set is open: the numbers on
// screen keep the separator they were shown with, and every number reaches the
// file with the file-write separator, also after a round trip through a file.
void QM5TFileWorkflowTest::screenSeparatorChangedWhileOpen()
{
    QFETCH(QString, locale);
    QFETCH(QString, fileWrite);
    QTemporaryDir dir;
    Bench b;
    b.state.LocaleSeparator = locale;
    b.state.DecimalSeparatorFileRead = fileWrite;
    b.state.DecimalSeparatorFileWrite = fileWrite;
    b.openBatch(QStringLiteral("B1"), QStringLiteral("5"));
    b.measureSample(QStringLiteral("S1"), 24.7);
    b.state.DecimalSeparatorScreen = QStringLiteral(",");
    b.measureSample(QStringLiteral("S2"), 24.7);
    b.state.DecimalSeparatorScreen = QStringLiteral(".");
    b.measureSample(QStringLiteral("S3"), -3.25);
    QCOMPARE(b.shownRows(),
        (QList<QStringList> { { "S1", "24.7" }, { "S2", "24,7" }, { "S3", "-3.3" } }));

    const QByteArray rows = QByteArray("\"S1\",\"24#7\"\r\n\"S2\",\"24#7\"\r\n\"S3\",\"-3#3\"\r\n")
                                .replace('#', fileWrite.toLatin1());
    const QString saved = dir.filePath(QStringLiteral("b1.sus"));
    b.files.saveAnswers.enqueue(saved);
    b.trigger("mnuSave");
    QCOMPARE(b.window->instructions(), QStringLiteral("Data saved"));
    QVERIFY2(fileBytes(saved).endsWith("\"Reading\"\r\n" + rows), fileBytes(saved).constData());

    // Opened again with commas on screen, then shown with periods: the rows read
    // from the file are written back the same.
    b.trigger("mnuClose");
    b.deleteClosed();
    b.state.DecimalSeparatorScreen = QStringLiteral(",");
    b.files.openAnswers.enqueue(saved);
    b.trigger("mnuOpen");
    QVERIFY(b.measure());
    QCOMPARE(b.shownRows(),
        (QList<QStringList> { { "S1", "24,7" }, { "S2", "24,7" }, { "S3", "-3,3" } }));
    b.state.DecimalSeparatorScreen = QStringLiteral(".");
    const QString again = dir.filePath(QStringLiteral("again.sus"));
    b.files.saveAnswers.enqueue(again);
    b.trigger("mnuSave");
    QCOMPARE(b.window->instructions(), QStringLiteral("Data saved"));
    QVERIFY2(fileBytes(again).endsWith("\"Reading\"\r\n" + rows), fileBytes(again).constData());
}

void QM5TFileWorkflowTest::csvExportFromTheBatchWindow_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray periods = "\xEF\xBB\xBFSample,Reading\r\nS1,12.3\r\nS2,-0.4\r\nS3,\r\n"
                               "\"S4, top\",1234.6\r\nB\xC3\xBCrde \xC3\x98,0.0\r\n";
    const QByteArray commas = "\xEF\xBB\xBFSample;Reading\r\nS1;12,3\r\nS2;-0,4\r\nS3;\r\n"
                              "S4, top;1234,6\r\nB\xC3\xBCrde \xC3\x98;0,0\r\n";
    QTest::newRow("period locale, periods on screen") << "."
                                                      << "." << periods;
    QTest::newRow("period locale, commas on screen") << "."
                                                     << "," << commas;
    QTest::newRow("comma locale, periods on screen") << ","
                                                     << "." << periods;
    QTest::newRow("comma locale, commas on screen") << ","
                                                    << "," << commas;
}

// File > Export as CSV... from the real batch window. The first two readings
// are shown with the other screen separator: the export follows the separator
// in force when it runs, for every row.
void QM5TFileWorkflowTest::csvExportFromTheBatchWindow()
{
    QFETCH(QString, locale);
    QFETCH(QString, screen);
    QFETCH(QByteArray, expected);
    QTemporaryDir dir;
    Bench b;
    b.state.LocaleSeparator = locale;
    b.state.DecimalSeparatorScreen
        = screen == QLatin1String(".") ? QStringLiteral(",") : QStringLiteral(".");
    QM5TMeasureWindow *m = b.openBatch(QStringLiteral("Lake core, batch 7"), QStringLiteral("5"));
    QVERIFY(m);
    b.measureSample(QStringLiteral("S1"), 12.34);
    b.measureSample(QStringLiteral("S2"), -0.44);
    b.state.DecimalSeparatorScreen = screen;
    b.measureSample(QStringLiteral("S3"), std::nullopt);
    b.measureSample(QStringLiteral("S4, top"), 1234.56);
    b.measureSample(QString::fromUtf8("B\u00FCrde \u00D8"), -0.04);
    QVERIFY(!b.state.DataSaved);

    const QString target = dir.filePath(QStringLiteral("lake7.csv"));
    b.files.saveAnswers.enqueue(target);
    b.trigger("mnuExportCsv");
    QCOMPARE(b.window->instructions(), QStringLiteral("Data exported to CSV"));
    const QByteArray bytes = fileBytes(target);
    QCOMPARE(bytes.size(), expected.size());
    QCOMPARE(bytes, expected);
    // The data set is still unsaved, and the window keeps the focus.
    QVERIFY(!b.state.DataSaved);
    QVERIFY(b.state.DataFilePath.isEmpty());
    QCOMPARE(m->focusWidget(), b.in<QLineEdit>(m, "Reference"));
    QCOMPARE(b.menus(), DataState);
}

QTEST_MAIN(QM5TFileWorkflowTest)
#include "tst_qm5tfileworkflow.moc"
