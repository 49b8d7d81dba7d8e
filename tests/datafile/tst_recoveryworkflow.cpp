// A data set of each kind kept in its recovery file through the real windows,
// and a crash simulated honestly: readings are accepted in a real window, the
// recovery files are copied away, the main window and the data set's windows
// are destroyed without being closed, and a fresh main window (a new state, as
// a new process has) starts with only the copied files in place. The start
// question is answered, and every row, the batch reference and the readings
// that were still uncorrected are checked. Also: Close, Save and Exit, the
// answer No, a damaged file, the drift test's writes and a second program.

#include "app/ActivityLog.h"
#include "app/AppContext.h"
#include "app/AppState.h"
#include "app/MainWindow.h"
#include "datafile/DataFileWiring.h"
#include "datafile/RecoveryFile.h"
#include "datafile/RecoveryKeeper.h"
#include "dataset/DataSetWindow.h"
#include "drifttest/DriftTestSetupDialog.h"
#include "drifttest/DriftTestWindow.h"
#include "drifttest/DriftTestWiring.h"
#include "profile/ProfileWindow.h"
#include "profile/ProfileWiring.h"
#include "sample/AveragedMeasurementDialog.h"
#include "sample/BatchMeasureWindow.h"
#include "sample/BatchSetupDialog.h"
#include "sample/DataGrid.h"
#include "sample/SampleWiring.h"
#include "support/FakeMeter.h"
#include "support/FakePlatform.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

#include <unistd.h>

namespace {

using Rows = QList<QStringList>;

const QDateTime ChangedAt(QDate(2024, 7, 23), QTime(10, 7, 0));

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The main window with every data-set window, the file commands and a recovery
// keeper on `folder`, the meter, prompts, clock and file dialogs scripted: one
// run of the program.
struct Run : FakePlatform {
    FakeMeter meter { &clock };
    std::unique_ptr<MainWindow> window;
    RecoveryKeeper *keeper = nullptr;

    // `beforeKeeper` sees the main window before the recovery keeper is made:
    // what it connects to the window's signals runs before the keeper's slots.
    explicit Run(const QString &folder, ActivityLog *log = nullptr,
        const std::function<void(MainWindow &)> &beforeKeeper = {})
    {
        state.AvgConfirm = false;
        AppContext context = appContext();
        context.log = log;
        window = makeTestMainWindow(context);
        installSampleWindows(*window);
        installProfileWindows(*window);
        installDriftTest(*window);
        installDataFileCommands(*window, [] { return QDateTime(QDate(2024, 3, 5), QTime(10, 7)); });
        window->setMeter(&meter);
        if (beforeKeeper)
            beforeKeeper(*window);
        keeper = new RecoveryKeeper(
            window->session(), window->context(), folder, [] { return ChangedAt; }, &*window);
        window->show();
    }
    ~Run() { QCOMPARE(prompter.pending(), 0); }

    template <typename T> T *in(QWidget *w, const char *name) const
    {
        return w ? w->findChild<T *>(QString::fromLatin1(name)) : nullptr;
    }
    QWidget *dataWindow() const { return dynamic_cast<QWidget *>(window->dataSetWindow()); }
    DataGrid *table() const { return in<DataGrid>(dataWindow(), "DataTable"); }
    Rows shownRows() const
    {
        Rows rows;
        DataGrid *grid = table();
        for (int r = 1; grid && r <= state.MeasurementCount; ++r) {
            QStringList row;
            for (int c = 0; c < grid->columnCount(); ++c)
                row.append(grid->text(r, c));
            rows.append(row);
        }
        return rows;
    }
    void trigger(const char *item)
    {
        QAction *action = window->menuItem(QString::fromLatin1(item));
        QVERIFY2(action->isEnabled(), item);
        action->trigger();
    }
    void connectMeter() { prompter.answer(PromptAnswer::Ok); }

    // --- batch sensors ---
    void openBatch(const QString &code, const QString &reference)
    {
        connectMeter();
        trigger(qPrintable(QStringLiteral("mnu") + code));
        auto *setup = window->findChild<BatchSetupDialog *>();
        QVERIFY(setup);
        in<QLineEdit>(setup, "Refer")->setText(reference);
        if (code == SensorCode::QM5D) {
            setup->setCorrectionDialogHook([](QDialog &dialog) {
                QTimer::singleShot(0, &dialog, [&dialog] {
                    dialog.findChild<QPushButton *>(QStringLiteral("Command1"))->click();
                });
            });
        }
        prompter.answer(PromptAnswer::Ok); // remove any sample
        in<QPushButton>(setup, "Command5")->click();
        QVERIFY(window->findChild<BatchMeasureWindow *>());
    }
    void measureSample(const QString &reference, double value, const QString &fill = {})
    {
        auto *measure = window->findChild<BatchMeasureWindow *>();
        measure->setAverageDialogHook([this, value](AveragedMeasurementDialog &dialog) {
            QTimer::singleShot(0, &dialog, [this, &dialog, value] {
                meter.queue(value + double(state.BaselineAir));
                meter.queue(double(state.BaselineAir));
                dialog.measureSample();
                dialog.lastAir();
                dialog.saveValue();
            });
        });
        in<QLineEdit>(measure, "Reference")->setText(reference);
        if (!fill.isEmpty())
            in<QLineEdit>(measure, "SFill")->setText(fill);
        in<QPushButton>(measure, "Command2")->click();
    }
    void switchFrequency(const char *option)
    {
        prompter.answer(PromptAnswer::Ok);
        in<QRadioButton>(dataWindow(), option)->click();
    }

    // --- profile sensors ---
    void openProfile(const QString &code, const QString &reference)
    {
        connectMeter();
        trigger(qPrintable(QStringLiteral("mnu") + code));
        QWidget *setup = window->findChild<QWidget *>(QStringLiteral("frm") + code + "Setup");
        QVERIFY(setup);
        in<QLineEdit>(setup, "Refer")->setText(reference);
        prompter.answer(PromptAnswer::Ok); // take the sensor out, the meter is reset
        in<QPushButton>(setup, "Command5")->click();
        QVERIFY(window->findChild<ProfileWindow *>());
    }
    void measurePlace(double reading, double at)
    {
        meter.queue(reading, at);
        in<QPushButton>(dataWindow(), "Command2")->click();
    }
    void applyCorrections(double air, double at)
    {
        prompter.answer(PromptAnswer::Ok);
        meter.queue(air, at);
        in<QPushButton>(dataWindow(), "Command4")->click();
    }

    // --- drift test: Start, and Stop once `readings` have been taken ---
    void runDriftTest(int readings)
    {
        connectMeter();
        trigger("mnuDriftQM5D");
        auto *setup = window->findChild<DriftTestSetupDialog *>();
        QVERIFY(setup);
        prompter.answer(PromptAnswer::Ok); // remove any sample
        in<QPushButton>(setup, "Command5")->click();
        auto *test = window->findChild<DriftTestWindow *>();
        QVERIFY(test);
        meter.defaultReading = 0.25;
        meter.secondsPerCall = 0.5;
        int taken = 0;
        meter.duringCall = [&taken, readings, test](const QString &call) {
            if (call == QLatin1String("measure") && ++taken == readings)
                test->findChild<QPushButton *>(QStringLiteral("Command1"))->click();
        };
        QSignalSpy ended(test, &DriftTestWindow::runEnded);
        in<QPushButton>(test, "Command2")->click();
        QVERIFY(ended.wait(60000));
        meter.duringCall = nullptr;
    }
};

// What the data set held when the program ended.
struct Kept {
    QString sensor;
    QString reference;
    Rows rows;
    QList<int> uncorrected;
};

// Takes readings of the kind of data set `kind` names in a fresh run.
void takeReadings(Run &run, const QString &kind)
{
    if (kind == QLatin1String("QM5T")) {
        run.openBatch(kind, QStringLiteral("Lake 7, core B"));
        run.measureSample(QStringLiteral("S1"), 12.5);
        run.measureSample(QStringLiteral("S2"), -3.25);
    } else if (kind == QLatin1String("QM5D")) {
        run.openBatch(kind, QStringLiteral("D batch"));
        run.measureSample(QStringLiteral("A1"), 45.6);
        run.measureSample(QStringLiteral("A2"), 98.0);
        run.switchFrequency("OptionF1");
        run.measureSample(QStringLiteral("A1"), 44.9);
    } else if (kind == QLatin1String("QM5F")) {
        run.openBatch(kind, QStringLiteral("F batch"));
        run.measureSample(QStringLiteral("F1"), 33.3, QStringLiteral("18.5"));
        run.measureSample(QStringLiteral("F2"), -1.2, QStringLiteral("22"));
    } else if (SensorCode::isSensor(kind)) {
        run.openProfile(kind, QStringLiteral("Core 12"));
        run.measurePlace(12.0, 1010);
        run.measurePlace(13.5, 1020);
        run.measurePlace(14.1, 1030);
        run.applyCorrections(0.5, 1040);
        run.measurePlace(15.0, 1050);
        run.measurePlace(16.2, 1060);
    } else {
        run.runDriftTest(4);
    }
}

QString shownSensor(const QString &activeSensor)
{
    return SensorCode::isSensor(activeSensor) ? activeSensor : QStringLiteral("Drift test (QM5D)");
}

void copyRecoveryFiles(const QString &from, const QString &to)
{
    for (const char *name : { "recovery.sus", "recovery.notes" }) {
        const QString target = QDir(to).filePath(QString::fromLatin1(name));
        QFile::remove(target);
        QVERIFY2(QFile::copy(QDir(from).filePath(QString::fromLatin1(name)), target), name);
    }
}

} // namespace

class RecoveryWorkflowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void restoredAfterCrash_data();
    void restoredAfterCrash();
    void answerNoKeepsTheFileAside();
    void questionCountsReadingsNotRows();
    void followsTheDataSet_data();
    void followsTheDataSet();
    void damagedFileKeptAside();
    void driftTestWritesAtMostOnceASecond();
    void secondProgramLeavesTheFileAlone();
    void activityLogNamesEachRow_data();
    void activityLogNamesEachRow();
    void loggedRowsAreInTheCopy_data();
    void loggedRowsAreInTheCopy();
    void unwritableCopyNeverStopsMeasuring_data();
    void unwritableCopyNeverStopsMeasuring();
    void restoredSavedAndClosed_data();
    void restoredSavedAndClosed();
};

void RecoveryWorkflowTest::restoredAfterCrash_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("uncorrectedText");
    for (const char *code : { "QM5T", "QM5D", "QM5F" })
        QTest::newRow(code) << code << QString();
    QTest::newRow("QM5L") << "QM5L"
                          << "Depth 75 to 100 mm (rows 4 to 5)";
    QTest::newRow("QM5S") << "QM5S"
                          << "Position 75 to 100 mm (rows 4 to 5)";
    QTest::newRow("QM5W") << "QM5W"
                          << "Depth 75 to 100 mm (rows 4 to 5)";
    QTest::newRow("drift test") << "DriftTest - QM5D" << QString();
}

void RecoveryWorkflowTest::restoredAfterCrash()
{
    QFETCH(QString, kind);
    QFETCH(QString, uncorrectedText);
    QTemporaryDir home;
    QTemporaryDir away;
    const QString folder = home.filePath(QStringLiteral("Ferrodex"));

    Kept kept;
    {
        auto run = std::make_unique<Run>(folder);
        takeReadings(*run, kind);
        if (QTest::currentTestFailed())
            return;
        kept = { run->state.ActiveSensor, run->state.BatchReference, run->shownRows(),
            run->window->dataSetWindow()->uncorrectedRows() };
        QVERIFY(!run->state.DataSaved);
        QVERIFY(run->keeper->file().exists());
        copyRecoveryFiles(folder, away.path());
        // The crash: every window destroyed, none closed.
    }
    QCOMPARE(kept.rows.isEmpty(), false);
    // A fill height typed "22" reads back in its number format, as after Open.
    if (kind == QLatin1String("QM5F"))
        kept.rows[1][1] = QStringLiteral("22.0");
    QCOMPARE(kept.uncorrected.isEmpty(), uncorrectedText.isEmpty());
    // Only the copied files are there at the next start.
    for (const QString &name : QDir(folder).entryList(QDir::Files))
        QFile::remove(QDir(folder).filePath(name));
    copyRecoveryFiles(away.path(), folder);

    Run next(folder);
    next.prompter.answer(PromptAnswer::Yes, [&](const Prompt &p) {
        QCOMPARE(p.title, QStringLiteral("Warning"));
        QCOMPARE(p.buttons, PromptButtons::YesNo);
        QCOMPARE(p.defaultButton, PromptAnswer::Yes);
        for (const QString &line : { QStringLiteral("Sensor: ") + shownSensor(kept.sensor),
                 QStringLiteral("Batch reference: ") + kept.reference,
                 QStringLiteral("Readings: ") + QString::number(kept.rows.size()),
                 QStringLiteral("Last change: 23-07-2024 10:07:00"),
                 QStringLiteral("It had not been saved.") })
            QVERIFY2(p.text.contains(line + QStringLiteral("\r\n")), qPrintable(p.text));
    });
    if (!uncorrectedText.isEmpty())
        next.prompter.answer(PromptAnswer::Ok, [&](const Prompt &p) {
            QCOMPARE(p.title, QStringLiteral("Warning"));
            QVERIFY2(
                p.text.contains(QStringLiteral("cannot be corrected now")), qPrintable(p.text));
            QVERIFY2(p.text.contains(
                         QStringLiteral("\r\n\r\n") + uncorrectedText + QStringLiteral("\r\n\r\n")),
                qPrintable(p.text));
        });
    next.keeper->offerRestore();

    QVERIFY(next.window->dataSetWindow());
    QCOMPARE(next.state.ActiveSensor, kept.sensor);
    QCOMPARE(next.state.BatchReference, kept.reference);
    QCOMPARE(next.shownRows(), kept.rows);
    QVERIFY(!next.state.DataSaved);
    QVERIFY(next.state.DataFilePath.isEmpty());
    QVERIFY(!next.state.UncorrectedReadings);
    QVERIFY(next.window->menuItem(QStringLiteral("mnuSave"))->isEnabled());
    QCOMPARE(next.window->instructions(), QStringLiteral("Data set restored: not saved yet"));
    QCOMPARE(next.window->dataSetWindow()->uncorrectedRows(), kept.uncorrected);
    if (auto *profile = qobject_cast<ProfileWindow *>(next.dataWindow())) {
        for (int row = 1; row <= int(kept.rows.size()); ++row)
            QCOMPARE(profile->rowMark(row),
                kept.uncorrected.contains(row) ? ProfileMath::RowMark::Uncorrectable
                                               : ProfileMath::RowMark::None);
        // No correction pass takes them: Apply Corrections stays off.
        QVERIFY(!next.in<QPushButton>(profile, "Command4")->isEnabled());
    }

    // The unsaved-data question guards it; Close after Yes removes the file.
    next.prompter.answer(PromptAnswer::Yes, [](const Prompt &p) {
        QVERIFY(p.text.startsWith(QStringLiteral("You have unsaved data.")));
    });
    next.trigger("mnuClose");
    QVERIFY(!next.keeper->file().exists());
    QVERIFY(!QFileInfo::exists(next.keeper->file().notesPath()));
}

void RecoveryWorkflowTest::answerNoKeepsTheFileAside()
{
    QTemporaryDir home;
    const QString folder = home.path();
    QByteArray data;
    {
        Run run(folder);
        takeReadings(run, QStringLiteral("QM5L"));
        data = readBytes(run.keeper->file().dataPath());
    }
    Run next(folder);
    next.prompter.answer(PromptAnswer::No);
    next.keeper->offerRestore();
    QVERIFY(!next.window->dataSetWindow());
    QVERIFY(!next.keeper->file().exists());
    const QString keptAs = QDir(folder).filePath(QStringLiteral("recovered-20240723-100700.sus"));
    QCOMPARE(readBytes(keptAs), data);
    QVERIFY(QFileInfo::exists(
        QDir(folder).filePath(QStringLiteral("recovered-20240723-100700.notes"))));
    QCOMPARE(next.window->instructions(), QStringLiteral("Recovery file kept as ") + keptAs);
    QVERIFY(next.window->menuItem(QStringLiteral("mnuOpen"))->isEnabled());
    // The next data set writes a recovery file of its own.
    takeReadings(next, QStringLiteral("QM5T"));
    QVERIFY(next.keeper->file().exists());
    QVERIFY(QFileInfo::exists(keptAs));
}

void RecoveryWorkflowTest::questionCountsReadingsNotRows()
{
    // A sample whose measurement was cancelled keeps its row, with no reading.
    QTemporaryDir home;
    {
        Run run(home.path());
        run.openBatch(SensorCode::QM5T, QStringLiteral("B1"));
        run.measureSample(QStringLiteral("S1"), 12.5);
        auto *measure = run.window->findChild<BatchMeasureWindow *>();
        measure->setAverageDialogHook([](AveragedMeasurementDialog &dialog) {
            QTimer::singleShot(0, &dialog, [&dialog] { dialog.cancelMeasurement(); });
        });
        run.in<QLineEdit>(measure, "Reference")->setText(QStringLiteral("S2"));
        run.in<QPushButton>(measure, "Command2")->click();
        run.measureSample(QStringLiteral("S3"), 4.0);
        QCOMPARE(run.state.MeasurementCount, qint16(3));
    }
    Run next(home.path());
    next.prompter.answer(PromptAnswer::No, [](const Prompt &p) {
        QVERIFY2(p.text.contains(QStringLiteral("\r\nReadings: 2\r\n")), qPrintable(p.text));
    });
    next.keeper->offerRestore();
}

// Saving keeps the file while the window is open; Close removes it (after the
// question, when there is one); Exit keeps it only while the data set is unsaved.
void RecoveryWorkflowTest::followsTheDataSet_data()
{
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("fileAfter");
    QTest::newRow("saved, then Close") << true << "mnuClose" << false;
    QTest::newRow("unsaved, Close answered Yes") << false << "mnuClose" << false;
    QTest::newRow("unsaved, Close answered No") << false << "mnuClose no" << true;
    QTest::newRow("saved, then Exit") << true << "mnuExit" << false;
    QTest::newRow("unsaved, Exit answered Yes") << false << "mnuExit" << true;
    QTest::newRow("unsaved, Exit answered No") << false << "mnuExit no" << true;
}

void RecoveryWorkflowTest::followsTheDataSet()
{
    QFETCH(bool, save);
    QFETCH(QString, end);
    QFETCH(bool, fileAfter);
    QTemporaryDir home;
    Run run(home.path());
    run.openBatch(SensorCode::QM5T, QStringLiteral("B1"));
    // Nothing to lose yet: no file for an empty data set.
    QVERIFY(!run.keeper->file().exists());
    run.measureSample(QStringLiteral("S1"), 1.5);
    QVERIFY(run.keeper->file().exists());
    if (save) {
        const QString saved = home.filePath(QStringLiteral("b1.sus"));
        run.files.saveAnswers.enqueue(saved);
        run.trigger("mnuSave");
        QVERIFY(run.state.DataSaved);
        QVERIFY(run.keeper->file().exists());
        const RecoveredDataSet found = run.keeper->file().read(AppState());
        QVERIFY(found.notes.saved);
        QCOMPARE(found.notes.savedPath, saved);
    }
    if (end.startsWith(QLatin1String("mnuExit"))) {
        // Exit asks as Close does; the recovery copy stays as it is either way.
        if (!save)
            run.prompter.answer(
                end.endsWith(QLatin1String(" no")) ? PromptAnswer::No : PromptAnswer::Yes);
        run.trigger("mnuExit");
    } else {
        if (!save)
            run.prompter.answer(
                end.endsWith(QLatin1String(" no")) ? PromptAnswer::No : PromptAnswer::Yes);
        run.trigger("mnuClose");
    }
    QCOMPARE(run.keeper->file().exists(), fileAfter);
    if (fileAfter) {
        const RecoveredDataSet found = run.keeper->file().read(AppState());
        QCOMPARE(found.content.rows.size(), size_t(1));
        QVERIFY(!found.notes.saved);
    }
}

void RecoveryWorkflowTest::damagedFileKeptAside()
{
    QTemporaryDir home;
    {
        QFile file(QDir(home.path()).filePath(QStringLiteral("recovery.sus")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("\"Kestrand Instruments Ferrodex File\"\r\n\"---");
    }
    Run run(home.path());
    run.prompter.answer(PromptAnswer::Ok, [](const Prompt &p) {
        QCOMPARE(p.title, QStringLiteral("Error"));
        QVERIFY2(p.text.contains(QStringLiteral("damaged")), qPrintable(p.text));
        QVERIFY2(p.text.contains(QStringLiteral("File open error")), qPrintable(p.text));
        QVERIFY2(p.text.contains(QStringLiteral("recovered-")), qPrintable(p.text));
    });
    run.keeper->offerRestore();
    QVERIFY(!run.window->dataSetWindow());
    QVERIFY(!run.keeper->file().exists());
    QCOMPARE(QDir(home.path()).entryList({ QStringLiteral("recovered-*.sus") }).size(), 1);
}

// A run takes a reading every few tens of milliseconds; the file is written at
// most once a second, and holds the whole run once it has ended.
void RecoveryWorkflowTest::driftTestWritesAtMostOnceASecond()
{
    QTemporaryDir home;
    Run run(home.path());
    QElapsedTimer elapsed;
    elapsed.start();
    run.runDriftTest(60);
    const qint64 seconds = elapsed.elapsed() / 1000;
    QVERIFY2(run.keeper->writes() <= seconds + 3,
        qPrintable(QStringLiteral("%1 writes in %2 s").arg(run.keeper->writes()).arg(seconds)));
    const RecoveredDataSet found = run.keeper->file().read(AppState());
    QCOMPARE(found.content.rows.size(), size_t(60));
}

void RecoveryWorkflowTest::secondProgramLeavesTheFileAlone()
{
    QTemporaryDir home;
    Run first(home.path());
    takeReadings(first, QStringLiteral("QM5T"));
    const QByteArray data = readBytes(first.keeper->file().dataPath());
    Run second(home.path());
    QVERIFY(first.keeper->active());
    QVERIFY(!second.keeper->active());
    second.keeper->offerRestore();
    QVERIFY(!second.window->dataSetWindow());
    takeReadings(second, QStringLiteral("QM5F"));
    QCOMPARE(readBytes(first.keeper->file().dataPath()), data);
}

QTEST_MAIN(RecoveryWorkflowTest)
// Should the recovery file be lost too, the activity log still tells which
// reading went into which row: each accepted reading, the row as it then stood,
// and each reading a correction pass changed.
void RecoveryWorkflowTest::activityLogNamesEachRow_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("QM5T") << "QM5T"
                          << QStringList({ "QM5T Batch Lake 7, core B: row 1: S1 | 12.5",
                                 "QM5T Batch Lake 7, core B: row 2: S2 | -3.3" });
    // A sample measured again at the other frequency: its row once more, whole.
    QTest::newRow("QM5D") << "QM5D"
                          << QStringList({ "QM5D Batch D batch: row 1: A1 |  | 45.6 |  | ",
                                 "QM5D Batch D batch: row 2: A2 |  | 98.0 |  | ",
                                 "QM5D Batch D batch: row 1: A1 |  | 45.6 | 44.9 | 1.54" });
    QTest::newRow("QM5L") << "QM5L"
                          << QStringList({ "QM5L Core Core 12: row 1: 0 | 12.0",
                                 "QM5L Core Core 12: row 2: 25 | 13.5",
                                 "QM5L Core Core 12: row 3: 50 | 14.1",
                                 "QM5L Core Core 12: row 1 corrected: 0 | 11.9",
                                 "QM5L Core Core 12: row 2 corrected: 25 | 13.3",
                                 "QM5L Core Core 12: row 3 corrected: 50 | 13.7",
                                 "QM5L Core Core 12: row 4: 75 | 15.0",
                                 "QM5L Core Core 12: row 5: 100 | 16.2" });
}

void RecoveryWorkflowTest::activityLogNamesEachRow()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, expected);
    QTemporaryDir home;
    ActivityLog log(home.filePath(QStringLiteral("ferrodex.log")));
    {
        Run run(home.filePath(QStringLiteral("Ferrodex")), &log);
        takeReadings(run, kind);
        if (QTest::currentTestFailed())
            return;
        run.window->dataSetWindow()->focusDataWindow();
        run.prompter.answer(PromptAnswer::Yes); // lose the unsaved data
        run.trigger("mnuClose");
    }
    QFile file(log.path());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QStringList rows;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const int at = line.indexOf(" row: ");
        if (at >= 0)
            rows.append(QString::fromUtf8(line.mid(at + 6)));
    }
    QCOMPARE(rows, expected);
}

void RecoveryWorkflowTest::loggedRowsAreInTheCopy_data()
{
    QTest::addColumn<QString>("kind");
    for (const char *kind : { "QM5T", "QM5D", "QM5L" })
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

// A row the activity log names must come back from the recovery copy, however
// the program ends: the row's line is written only once the copy holds it. Each
// change is looked at just before the copy of it is written, the moment a
// crash would leave the previous copy: every row the log names by then must be
// in that copy, as the log gives it.
void RecoveryWorkflowTest::loggedRowsAreInTheCopy()
{
    QFETCH(QString, kind);
    QTemporaryDir home;
    const QString folder = home.filePath(QStringLiteral("Ferrodex"));
    ActivityLog log(home.filePath(QStringLiteral("ferrodex.log")));
    QStringList problems;
    int changes = 0;
    const auto checkCopy = [&](const AppState &state) {
        ++changes;
        QFile logFile(log.path());
        QMap<int, QString> logged;
        if (logFile.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : logFile.readAll().split('\n')) {
                const int at = line.indexOf(": row ");
                if (line.indexOf(" row: ") < 0 || at < 0)
                    continue;
                const QString rest = QString::fromUtf8(line.mid(at + 6));
                const int colon = rest.indexOf(QLatin1String(": "));
                // "3: ..." or, from a correction pass, "3 corrected: ...".
                logged.insert(
                    rest.left(colon).section(QLatin1Char(' '), 0, 0).toInt(), rest.mid(colon + 2));
            }
        }
        const RecoveryFile copy(folder);
        const RecoveredDataSet found = copy.exists() ? copy.read(state) : RecoveredDataSet {};
        for (auto row = logged.cbegin(); row != logged.cend(); ++row) {
            const int columns = int(row.value().count(QLatin1String(" | "))) + 1;
            QStringList cells;
            if (row.key() >= 1 && size_t(row.key()) <= found.content.rows.size())
                for (int c = 0; c < columns; ++c)
                    cells.append(found.content.rows[size_t(row.key() - 1)][size_t(c)]);
            const QString inCopy = cells.join(QLatin1String(" | "));
            if (inCopy != row.value())
                problems.append(QStringLiteral("change %1: row %2 logged as \"%3\", copy \"%4\"")
                                    .arg(changes)
                                    .arg(row.key())
                                    .arg(row.value(), inCopy));
        }
    };
    Run *current = nullptr;
    Run run(folder, &log, [&](MainWindow &window) {
        QObject::connect(&window.session(), &DataSetSession::changed, &window,
            [&] { checkCopy(current->state); });
    });
    current = &run;
    takeReadings(run, kind);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(changes >= 2);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    run.window->dataSetWindow()->focusDataWindow();
    run.prompter.answer(PromptAnswer::Yes); // lose the unsaved data
    run.trigger("mnuClose");
}

// How the copy is made unwritable in the middle of a run, and put right again.
void RecoveryWorkflowTest::unwritableCopyNeverStopsMeasuring_data()
{
    QTest::addColumn<QString>("how");
    // A folder where the file should be: no write of it can succeed, for root too.
    QTest::newRow("folder in the file's place") << "folder";
    // Root writes in spite of the permissions: as root this one is skipped, and
    // tst_recoveryworkflow_unprivileged runs it as the user nobody.
    QTest::newRow("read-only folder and file") << "read-only";
}

// A recovery copy that cannot be written does not stop the measurement: the
// first failure is told once, in the status line and the activity log, without
// a message box; every later change tries again; a write that succeeds clears
// the message, and a later failure is told again.
void RecoveryWorkflowTest::unwritableCopyNeverStopsMeasuring()
{
    QFETCH(QString, how);
    if (how == QLatin1String("read-only") && geteuid() == 0)
        QSKIP("Root writes in spite of the permissions; the unprivileged run covers this case.");
    QTemporaryDir home;
    ActivityLog log(home.filePath(QStringLiteral("ferrodex.log")));
    const QString folder = home.filePath(QStringLiteral("Ferrodex"));
    const QString dataPath = QDir(folder).filePath(QStringLiteral("recovery.sus"));
    const auto breakCopy = [&] {
        if (how == QLatin1String("folder")) {
            QVERIFY(QFile::remove(dataPath));
            QVERIFY(QDir().mkdir(dataPath));
        } else {
            QVERIFY(QFile::setPermissions(dataPath, QFile::ReadOwner));
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        }
    };
    const auto repair = [&] {
        if (how == QLatin1String("folder")) {
            QVERIFY(QDir().rmdir(dataPath));
        } else {
            QVERIFY(QFile::setPermissions(
                folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            QVERIFY(QFile::setPermissions(dataPath, QFile::ReadOwner | QFile::WriteOwner));
        }
    };
    // The temporary folder can be removed whatever step fails.
    const auto writable = qScopeGuard([&] {
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    const QString told = QStringLiteral("Ferrodex cannot keep a recovery copy of this data set: ");
    // Lines of the log that say the copy was not written (the status line's and
    // the keeper's own).
    const auto failureLines = [&log, &dataPath] {
        QFile file(log.path());
        int lines = 0;
        if (file.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : file.readAll().split('\n'))
                if (line.contains(" recovery: " + dataPath.toUtf8() + ": ")
                    || line.contains(" status: Ferrodex cannot keep"))
                    ++lines;
        }
        return lines;
    };

    Run run(folder, &log);
    run.openBatch(SensorCode::QM5T, QStringLiteral("Lake 7"));
    run.measureSample(QStringLiteral("S1"), 12.5);
    QVERIFY(run.keeper->file().exists());
    const qsizetype asked = run.prompter.asked.size();

    breakCopy();
    if (QTest::currentTestFailed())
        return;
    int writes = run.keeper->writes();
    run.measureSample(QStringLiteral("S2"), -3.25);
    QCOMPARE(run.state.MeasurementCount, qint16(2));
    QVERIFY(run.keeper->writes() > writes);
    const QString message = run.window->instructions();
    QVERIFY2(message.startsWith(told), qPrintable(message));
    QCOMPARE(failureLines(), 2);
    // Nothing waits for the user: no message box, now or from the event loop.
    QTest::qWait(0);
    QCOMPARE(run.prompter.asked.size(), asked);

    // The next change tries again and fails without a second word.
    writes = run.keeper->writes();
    run.window->dataSetChanged();
    QVERIFY(run.keeper->writes() > writes);
    QCOMPARE(run.window->instructions(), message);
    QCOMPARE(failureLines(), 2);

    // Put right: the next change writes the whole data set and clears the
    // message.
    repair();
    if (QTest::currentTestFailed())
        return;
    run.window->dataSetChanged();
    QCOMPARE(run.window->instructions(), QString());
    QCOMPARE(run.keeper->file().read(run.state).content.rows.size(), size_t(2));

    // A new failure is told once again; measuring goes on through it.
    breakCopy();
    if (QTest::currentTestFailed())
        return;
    run.measureSample(QStringLiteral("S3"), 7.0);
    QVERIFY2(run.window->instructions().startsWith(told), qPrintable(run.window->instructions()));
    QCOMPARE(failureLines(), 4);
    writes = run.keeper->writes();
    run.measureSample(QStringLiteral("S4"), 1.5);
    QCOMPARE(run.state.MeasurementCount, qint16(4));
    QVERIFY(run.keeper->writes() > writes);
    const QString completed = run.window->instructions();
    QVERIFY2(!completed.startsWith(told), qPrintable(completed));
    QCOMPARE(failureLines(), 4);
    QTest::qWait(0);
    QCOMPARE(run.prompter.asked.size(), asked);

    // A write that succeeds leaves another text in the status line alone.
    repair();
    if (QTest::currentTestFailed())
        return;
    run.window->dataSetChanged();
    QCOMPARE(run.window->instructions(), completed);
    QCOMPARE(run.keeper->file().read(run.state).content.rows.size(), size_t(4));
}

// A restored data set saved under a name and then closed: the copy goes, and
// the log says so, as the torture's count of expected rows relies on.
void RecoveryWorkflowTest::restoredSavedAndClosed_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("QM5T") << "QM5T";
    QTest::newRow("QM5L") << "QM5L";
    QTest::newRow("drift test") << "DriftTest - QM5D";
}

void RecoveryWorkflowTest::restoredSavedAndClosed()
{
    QFETCH(QString, kind);
    QTemporaryDir home;
    const QString folder = home.filePath(QStringLiteral("Ferrodex"));
    {
        Run run(folder);
        takeReadings(run, kind);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(run.keeper->file().exists());
    }
    ActivityLog log(home.filePath(QStringLiteral("ferrodex.log")));
    Run next(folder, &log);
    next.prompter.answer(PromptAnswer::Yes);
    if (kind == QLatin1String("QM5L"))
        next.prompter.answer(PromptAnswer::Ok);
    next.keeper->offerRestore();
    QVERIFY(next.window->dataSetWindow());
    const QString saved = home.filePath(QStringLiteral("saved.sus"));
    next.files.saveAnswers.enqueue(saved);
    next.trigger("mnuSave");
    QVERIFY(next.state.DataSaved);
    QVERIFY(QFileInfo::exists(saved));
    QVERIFY2(next.keeper->file().exists(), "the copy stays until the data set closes");
    next.trigger("mnuClose");
    QVERIFY(!next.window->dataSetWindow());
    QVERIFY(!next.keeper->file().exists());
    QFile file(log.path());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY2(text.contains(" removed: the data set was closed"), text.constData());
}

#include "tst_recoveryworkflow.moc"
