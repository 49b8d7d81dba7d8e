/*
 * Tests Save, Save As, Open and Export as CSV on a main window built over a FakePlatform. Each
 * test queues the answers its file dialogs and prompts will get, triggers a menu action, then
 * checks the status text, the state's path and saved flag, the bytes on disk and the paths the
 * dialogs remember. Save and export read a FakeDataWindow, whose table is turned into a model on
 * each request. Open hands the file's content to the opener registered for its sensor, and init
 * registers one only for the QM5T. init rebuilds everything for each test, and cleanup requires
 * every queued answer to be used and the busy pointer off.
 */
#include "app/ActivityLog.h"
#include "app/AppState.h"
#include "app/MainWindow.h"
#include "app/NumberText.h"
#include "datafile/DataFileFormat.h"
#include "datafile/DataFileWiring.h"
#include "dataset/DataSetModel.h"
#include "dataset/DataSetSession.h"
#include "dataset/DataSetWindow.h"
#include "drifttest/DriftTestWiring.h"
#include "profile/ProfileWiring.h"
#include "sample/SampleWiring.h"
#include "support/FakeMeter.h"
#include "support/FakePlatform.h"
#include "support/FifoGuard.h"

#include "FileSizeLimit.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <memory>

#include <unistd.h>

namespace {

// What the fake dialogs must receive for data files: pairs of description and pattern separated by
// bars, with the all-files pair last.
const QString Filter = QStringLiteral("Ferrodex Files (*.SUS)|*.sus|All Files (*.*)|*.*");
// The same form for CSV exports.
const QString CsvFilter = QStringLiteral("CSV Files (*.csv)|*.csv|All Files (*.*)|*.*");
// The clock handed to installDataFileCommands; a saved file's time field comes from it, as
// saveWritesTheDataSet checks.
const QDateTime SavedAt(QDate(2024, 3, 5), QTime(10, 7));

// Stands in for a measurement window: a table in number form, handed over as
// a data set when asked, and a count of the times Save gave it the focus back.
class FakeDataWindow : public QWidget, public DataSetWindow {
public:
    // Rebuilds the model from table on every call, so rows a test appends show up at the next
    // Save. Row 0 holds the headings and is not counted, so a heading row and three data rows give
    // setRows(3). The reference stays valid until the next call rebuilds the same member.
    const DataSetModel &model() const override
    {
        m_model.clear();
        m_model.setRows(int(table.size()) - 1);
        for (int row = 0; row < table.size(); ++row)
            for (int column = 0; column < table.at(row).size(); ++column)
                m_model.setText(row, column, table.at(row).at(column));
        return m_model;
    }
    // Counts the times the commands hand the focus back; the tests expect one per successful save
    // or export and none after a failure or cancel.
    void focusDataWindow() override { ++focusCount; }

    // Starts with an empty heading row, so rows appended by tests begin at row 1 and table.mid(1)
    // gives the data alone.
    QList<QStringList> table { QStringList() }; // row 0: headings
    int focusCount = 0;

private:
    // Mutable so that the const model() can rebuild it.
    mutable DataSetModel m_model { 8 }; // more columns than any section has
};

// A missing or unreadable file reads as empty bytes.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reference files from the folder the build names as GOLDEN_DIR.
QByteArray golden(const QString &name)
{
    return fileBytes(QStringLiteral(GOLDEN_DIR "/") + name);
}

// A data file of `sensor` with the given section lines (label and value lines,
// hyphens, headings, rows), as another system writes it.
QByteArray dataFile(const QString &sensor, const QList<QStringList> &section)
{
    // The header lines a data file starts with: identification, a rule of hyphens, a line of time,
    // path and a third field, another rule, a title, a rule and the sensor line. The section
    // follows, and encodeDataFile turns all the lines into file bytes.
    QList<QStringList> lines { { DataFile::Identification }, { DataFile::Hyphens },
        { "01-12-2023 23:59", "/data/comma.sus", "Ferrodex 32/2.44" }, { DataFile::Hyphens },
        { "Comma batch" }, { DataFile::Hyphens }, { "Sensor", sensor } };
    lines += section;
    return encodeDataFile(lines);
}

} // namespace

// Every test slot runs between init and cleanup; each _data slot gives its test one row per case.
class DataFileCommandsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void firstSaveAsksForName();
    void saveWritesTheDataSet();
    void uncorrectedReadingsWarning_data();
    void uncorrectedReadingsWarning();
    void saveAsKeepsNewPathWhenWarningCancelled();
    void failedSaveReports_data();
    void failedSaveReports();
    void failedSaveKeepsPreviousFile();
    void savedDataSetOpensAgain();
    void openCancelled();
    void openRefusesOtherFiles();
    void openFailures_data();
    void openFailures();
    void openAfterReadingErrorShowsOnlyRowsRead();
    void openWithoutWindowsForTheSensor();
    void openTellsTheSession_data();
    void openTellsTheSession();
    void fileWrittenWithOtherSeparator_data();
    void fileWrittenWithOtherSeparator();
    void exportCsvFollowsScreenSeparator_data();
    void exportCsvFollowsScreenSeparator();
    void exportCsvCancelled_data();
    void exportCsvCancelled();
    void failedCsvExportReports_data();
    void failedCsvExportReports();

private:
    // A QM5T data set as its measurement window holds it.
    void startDataSet(const QList<QStringList> &rows);
    void closeDataSet();
    // The file opener of the QM5T windows: fills the table from the content the
    // way the measurement window does.
    void openQm5tWindow(const DataFileContent &content);
    void trigger(const char *item);
    QString path(const QString &name) const { return m_dir->filePath(name); }
    QString status() const { return m_window->instructions(); }

    // A fresh temporary folder for each test, holding everything the test writes.
    std::unique_ptr<QTemporaryDir> m_dir;
    // New for every test; the three names below point into it.
    std::unique_ptr<FakePlatform> m_fakes;
    AppState *m_state = nullptr;
    ScriptedPrompter *m_prompter = nullptr;
    FakeFileDialogs *m_files = nullptr;
    // Outlives the main window, which points at it.
    FakeMeter m_meter;
    // Some tests replace this window with one they build themselves: openFailures gives it a log,
    // and fileWrittenWithOtherSeparator gives it the real measurement windows.
    std::unique_ptr<MainWindow> m_window;
    // Turns null when the data window is deleted, so cleanup's delete does nothing after
    // closeDataSet.
    QPointer<FakeDataWindow> m_dataWindow;
    // How often the QM5T opener ran, that is, how many opened files reached a window.
    int m_openerCalls = 0;
};

void DataFileCommandsTest::init()
{
    // Qt Test calls init before every test function, so each test starts from new fakes, a new
    // folder and a new window.
    m_dir = std::make_unique<QTemporaryDir>();
    m_fakes = std::make_unique<FakePlatform>();
    m_state = &m_fakes->state;
    m_prompter = &m_fakes->prompter;
    m_files = &m_fakes->files;
    m_openerCalls = 0;
    // The window is built from the new fakes' context, so it shares their state, prompter and
    // dialogs.
    m_window = makeTestMainWindow(m_fakes->appContext());
    installDataFileCommands(*m_window, [] { return SavedAt; });
    // Only QM5T files have an opener here; openWithoutWindowsForTheSensor relies on other sensors
    // finding none.
    m_window->setFileOpener(
        SensorCode::QM5T, [this](const DataFileContent &content) { openQm5tWindow(content); });
}

void DataFileCommandsTest::cleanup()
{
    // pending() counts queued answers that no prompt has taken.
    QCOMPARE(m_prompter->pending(), 0);
    // The busy pointer never stays on.
    QCOMPARE(m_fakes->busy.depth, 0);
    // The data window is deleted before the main window is reset; deleting through a null QPointer
    // does nothing.
    delete m_dataWindow;
    m_window.reset();
}

void DataFileCommandsTest::startDataSet(const QList<QStringList> &rows)
{
    AppState &state = *m_state;
    // The state a QM5T batch has while measuring: sensor, reference, range, and a count that
    // matches the rows given.
    state.ActiveSensor = SensorCode::QM5T;
    state.BatchReference = QStringLiteral("Batch 9");
    state.QM5TRange = 0.1f;
    state.MeasurementCount = qint16(rows.size());
    // The window is registered after the menus are locked for the data set and before the data
    // menus are enabled.
    m_dataWindow = new FakeDataWindow;
    m_dataWindow->table.append(rows);
    m_window->LockMenusForDataSet();
    m_window->setDataSetWindow(m_dataWindow);
    m_window->EnableDataMenus();
    // The data set starts unsaved, so Save has something to write.
    state.DataSaved = false;
}

void DataFileCommandsTest::closeDataSet()
{
    // Ends the data set and the setup on the main window, then deletes the window, which turns
    // m_dataWindow null.
    m_window->EndDataSet();
    m_window->EndSetup();
    delete m_dataWindow;
}

void DataFileCommandsTest::openQm5tWindow(const DataFileContent &content)
{
    // The call is counted first, so the count holds even if a check below fails.
    ++m_openerCalls;
    AppState &state = *m_state;
    // The file's settings are in the state before its windows open.
    QCOMPARE(state.ActiveSensor, content.activeSensor);
    QCOMPARE(int(state.MeasurementCount), int(content.rows.size()));
    m_window->LockMenusForDataSet();
    m_dataWindow = new FakeDataWindow;
    // Copies only the sample and reading cells, so each QM5T row needs at least two.
    for (const auto &row : content.rows)
        m_dataWindow->table.append(QStringList { row[0], row[1] });
    // An opened data set counts as saved and the meter as not zeroed; savedDataSetOpensAgain
    // checks both.
    state.MeterZeroed = false;
    state.DataSaved = true;
    m_window->setDataSetWindow(m_dataWindow);
    m_window->EnableDataMenus();
    // The windows write their own status texts as they open.
    m_window->setInstructions(QString());
}

void DataFileCommandsTest::trigger(const char *item)
{
    QAction *action = m_window->menuItem(QString::fromLatin1(item));
    // A disabled item fails this check under its name instead of being triggered.
    QVERIFY2(action->isEnabled(), item);
    action->trigger();
}

void DataFileCommandsTest::firstSaveAsksForName()
{
    startDataSet({ { "s1", "1.0" } });
    // A null answer cancels the save dialog: no path is set and the data set stays unsaved.
    m_files->saveAnswers.enqueue(std::nullopt);
    trigger("mnuSave");
    QCOMPARE(m_files->calls.size(), 1);
    QVERIFY(m_files->calls[0].save);
    // The first data-file save dialog starts on the first filter.
    QCOMPARE(m_files->calls[0].filter, Filter);
    QCOMPARE(m_files->calls[0].filterIndex, 0);
    QCOMPARE(status(), QStringLiteral("File save cancelled"));
    QVERIFY(m_state->DataFilePath.isEmpty());
    QVERIFY(!m_state->DataSaved);

    // Still no path: the dialog comes again. A name without extension is kept.
    m_files->saveAnswers.enqueue(path(QStringLiteral("batch9")));
    trigger("mnuSave");
    QCOMPARE(m_files->calls.size(), 2);
    // The path is stored as chosen, with no .sus added.
    QCOMPARE(m_state->DataFilePath, path(QStringLiteral("batch9")));
    QVERIFY(QFile::exists(path(QStringLiteral("batch9"))));
    QVERIFY(m_state->DataSaved);
}

void DataFileCommandsTest::saveWritesTheDataSet()
{
    // A reference holding a comma and an empty reading exercise the quoting: each field is written
    // quoted and each line ends in CR LF.
    startDataSet({ { "s1", "1.0" }, { "s2, wet", "-12.3" }, { "s3", "" } });
    const QString target = path(QStringLiteral("batch.sus"));
    m_files->saveAnswers.enqueue(target);
    trigger("mnuSaveAs");
    QCOMPARE(status(), QStringLiteral("Data saved"));
    QVERIFY(m_state->DataSaved);
    // A successful save hands the focus back to the data window once.
    QCOMPARE(m_dataWindow->focusCount, 1);
    QCOMPARE(m_state->DataFilePath, target);

    const QByteArray bytes = fileBytes(target);
    // The header line holds the time from SavedAt, the path as chosen, and a fixed third field.
    QVERIFY(bytes.contains(
        "\"05-03-2024 10:07\",\"" + target.toUtf8() + "\",\"Ferrodex 32/2.44\"\r\n"));
    // The range 0.1f is written as 0.1.
    QVERIFY(bytes.contains("\"Range\",\"0.1\"\r\n"));
    QVERIFY(bytes.endsWith("\"Sample\",\"Reading\"\r\n\"s1\",\"1.0\"\r\n\"s2, wet\",\"-12.3\"\r\n"
                           "\"s3\",\"\"\r\n"));

    // A new measurement; Save writes to the same path without a dialog.
    m_dataWindow->table.append(QStringList { "s4", "4.4" });
    // MeasurementCount follows the table, which now has four rows.
    m_state->MeasurementCount = 4;
    m_state->DataSaved = false;
    trigger("mnuSave");
    // Still one dialog call, because Save reused DataFilePath.
    QCOMPARE(m_files->calls.size(), 1);
    QVERIFY(fileBytes(target).endsWith("\"s4\",\"4.4\"\r\n"));
    QVERIFY(m_state->DataSaved);
    QCOMPARE(m_dataWindow->focusCount, 2);
}

void DataFileCommandsTest::uncorrectedReadingsWarning_data()
{
    QTest::addColumn<bool>("proceed");
    QTest::newRow("cancel") << false;
    QTest::newRow("ok") << true;
}

void DataFileCommandsTest::uncorrectedReadingsWarning()
{
    QFETCH(bool, proceed);
    startDataSet({ { "s1", "1.0" } });
    const QString target = path(QStringLiteral("profile.sus"));
    m_state->DataFilePath = target;
    m_state->UncorrectedReadings = true;
    // Ok lets the save go on and Cancel stops it before the file is written; Cancel is the default
    // button.
    m_prompter->answer(proceed ? PromptAnswer::Ok : PromptAnswer::Cancel, [](const Prompt &p) {
        QCOMPARE(p.title, QStringLiteral("Warning"));
        QCOMPARE(p.text,
            QStringLiteral("If corrections are required before saving these data, "
                           "cancel and correct now."));
        QCOMPARE(p.buttons, PromptButtons::OkCancel);
        QCOMPARE(p.defaultButton, PromptAnswer::Cancel);
    });
    trigger("mnuSave");
    // With Cancel no file exists, the data stays unsaved and the status says so.
    QCOMPARE(QFile::exists(target), proceed);
    QCOMPARE(m_state->DataSaved, proceed);
    QCOMPARE(status(), proceed ? QStringLiteral("Data saved") : QStringLiteral("Saving cancelled"));
}

void DataFileCommandsTest::saveAsKeepsNewPathWhenWarningCancelled()
{
    startDataSet({ { "s1", "1.0" } });
    m_state->UncorrectedReadings = true;
    const QString target = path(QStringLiteral("new.sus"));
    m_files->saveAnswers.enqueue(target);
    m_prompter->answer(PromptAnswer::Cancel);
    trigger("mnuSaveAs");
    QCOMPARE(status(), QStringLiteral("Saving cancelled"));
    // The path from the dialog is kept even though nothing was written, so the next Save goes
    // there without asking.
    QCOMPARE(m_state->DataFilePath, target);
    QVERIFY(!QFile::exists(target));

    m_prompter->answer(PromptAnswer::Ok);
    trigger("mnuSave");
    QCOMPARE(m_files->calls.size(), 1);
    QVERIFY(QFile::exists(target));
}

void DataFileCommandsTest::failedSaveReports_data()
{
    QTest::addColumn<QString>("kind");
    // parent puts a plain file where the folder should be; directory makes the target itself a
    // folder.
    QTest::newRow("folder is a file") << "parent";
    QTest::newRow("folder holding a directory of that name") << "directory";
    // Root may write in spite of the permissions: as root these two are skipped,
    // and tst_datafilecommands_unprivileged runs them as an ordinary user.
    QTest::newRow("folder without write permission") << "locked folder";
    QTest::newRow("file without write permission") << "read-only file";
}

void DataFileCommandsTest::failedSaveReports()
{
    QFETCH(QString, kind);
    // Only the two permission cases depend on the user, and geteuid() == 0 skips them.
    const bool permissions
        = kind == QLatin1String("locked folder") || kind == QLatin1String("read-only file");
    if (permissions && geteuid() == 0)
        QSKIP("Root writes in spite of the permissions; the unprivileged run covers this case.");
    startDataSet({ { "s1", "1.0" } });
    QString target;
    if (kind == QLatin1String("parent")) {
        // A regular file named plain, so plain/batch.sus has a file in place of its folder.
        QFile plain(path(QStringLiteral("plain")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        target = path(QStringLiteral("plain/batch.sus"));
    } else if (kind == QLatin1String("directory")) {
        target = path(QStringLiteral("batch.sus"));
        // The target path is a folder, which cannot be written as a file.
        QVERIFY(QDir().mkdir(target));
    } else if (kind == QLatin1String("locked folder")) {
        const QString folder = path(QStringLiteral("locked"));
        QVERIFY(QDir().mkdir(folder));
        // Read and search rights but no write right for the owner, so no file can be created in
        // the folder.
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        target = folder + QStringLiteral("/batch.sus");
    } else {
        target = path(QStringLiteral("batch.sus"));
        // An old three-byte file made read-only: a failed save must leave "old" in place.
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        QCOMPARE(old.write("old"), 3);
        old.close();
        QVERIFY(QFile::setPermissions(target, QFile::ReadOwner));
    }
    // The message is "File access error ", then the system's description, then the path set off by
    // blank lines, then "Please resave your data", with all breaks in CR LF.
    const auto checkMessage = [target](const Prompt &p) {
        QCOMPARE(p.title, QStringLiteral("Error"));
        QCOMPARE(p.buttons, PromptButtons::Ok);
        const QString tail = QStringLiteral("\r\n\r\n") + target
            + QStringLiteral("\r\n\r\nPlease resave your data");
        QVERIFY2(p.text.startsWith(QStringLiteral("File access error ")), qPrintable(p.text));
        QVERIFY2(p.text.endsWith(tail), qPrintable(p.text));
        // The system's description stands between the two.
        QVERIFY(p.text.size() > QStringLiteral("File access error ").size() + tail.size());
    };
    m_files->saveAnswers.enqueue(target);
    m_prompter->answer(PromptAnswer::Ok, checkMessage);
    trigger("mnuSaveAs");
    QCOMPARE(status(), QStringLiteral("File save failed"));
    QVERIFY(!m_state->DataSaved);
    QCOMPARE(m_state->DataFilePath, target);
    // A failed save keeps the focus where it is and leaves DataFilePath at the target, so Save
    // retries it.
    QCOMPARE(m_dataWindow->focusCount, 0);
    // The next dialog does not open in a folder where saving failed.
    QCOMPARE(m_files->remembered, QStringList());

    // Save tries the same path again, without a dialog.
    m_prompter->answer(PromptAnswer::Ok, checkMessage);
    trigger("mnuSave");
    // Save reused the path, so the dialog has still been called only once.
    QCOMPARE(m_files->calls.size(), 1);
    QCOMPARE(status(), QStringLiteral("File save failed"));
    // The read-only file keeps its old bytes after both attempts.
    if (kind == QLatin1String("read-only file"))
        QCOMPARE(fileBytes(target), QByteArray("old"));
}

void DataFileCommandsTest::failedSaveKeepsPreviousFile()
{
    startDataSet({ { "s1", "1.0" } });
    const QString target = path(QStringLiteral("batch.sus"));
    m_files->saveAnswers.enqueue(target);
    trigger("mnuSave");
    // The first save's bytes, kept to compare with the file after the failed save.
    const QByteArray saved = fileBytes(target);
    QVERIFY(!saved.isEmpty());

    // Many more rows; the disk fills up while they are written.
    for (int i = 2; i <= 200; ++i)
        m_dataWindow->table.append(
            QStringList { QStringLiteral("s%1").arg(i), QStringLiteral("1.5") });
    // 199 more rows of about 13 bytes each make the new file far longer than the old one plus 100
    // bytes.
    m_state->MeasurementCount = 200;
    m_state->DataSaved = false;
    m_prompter->answer(PromptAnswer::Ok, [](const Prompt &p) {
        QVERIFY2(p.text.startsWith(QStringLiteral("File access error File too large\r\n")),
            qPrintable(p.text));
    });
    {
        // The limit is set 100 bytes above the old file's size and lifted when the block ends,
        // before the checks run. The system reports the error as "File too large".
        FileSizeLimit limit(rlim_t(saved.size() + 100));
        trigger("mnuSave");
    }
    QCOMPARE(status(), QStringLiteral("File save failed"));
    QVERIFY(!m_state->DataSaved);
    const QByteArray after = fileBytes(target);
    // The old file is whole and unchanged, and it is the only file in the folder, so nothing
    // half-written is left beside it.
    QCOMPARE(after.size(), saved.size());
    QCOMPARE(after, saved);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList { "batch.sus" });
}

void DataFileCommandsTest::savedDataSetOpensAgain()
{
    const QList<QStringList> rows { { "s1", "1.0" }, { "s2, wet", "-12.3" }, { "s3", "" } };
    startDataSet(rows);
    // Shown with commas; the window hands over its cells in number form.
    m_state->DecimalSeparatorScreen = QStringLiteral(",");
    const QString target = path(QStringLiteral("batch.sus"));
    m_files->saveAnswers.enqueue(target);
    trigger("mnuSave");
    QVERIFY(m_state->DataSaved);
    // The next dialog opens where the file was saved, and opened.
    QCOMPARE(m_files->remembered, QStringList { target });
    closeDataSet();
    QVERIFY(m_window->menuItem(QStringLiteral("mnuOpen"))->isEnabled());
    // Settings the opened file must restore are first set to other values.
    m_state->BatchReference.clear();
    m_state->QM5TRange = 1.0f;
    m_state->MeasurementCount = 0;
    m_state->MeterZeroed = true;

    m_files->openAnswers.enqueue(target);
    trigger("mnuOpen");
    // The open dialog uses the same filter and starts on its first entry.
    QCOMPARE(m_files->calls.last().save, false);
    QCOMPARE(m_files->calls.last().filter, Filter);
    QCOMPARE(m_files->calls.last().filterIndex, 0);
    // openQm5tWindow checks that the sensor and the count are already in the state when it runs.
    QCOMPARE(m_openerCalls, 1);
    QCOMPARE(m_state->ActiveSensor, SensorCode::QM5T);
    QCOMPARE(m_state->BatchReference, QStringLiteral("Batch 9"));
    QCOMPARE(m_state->QM5TRange, 0.1f);
    QCOMPARE(int(m_state->MeasurementCount), 3);
    QCOMPARE(m_dataWindow->table.mid(1), rows);
    // The opened path is remembered as well, so the list holds the target twice.
    QCOMPARE(m_files->remembered, (QStringList { target, target }));
    QVERIFY(!m_state->MeterZeroed);
    // Opening leaves DataFilePath empty, so a later Save cannot write over the opened file without
    // a dialog.
    QVERIFY(m_state->DataFilePath.isEmpty());
    QVERIFY(m_window->menuItem(QStringLiteral("mnuSave"))->isEnabled());

    // The opened file is not overwritten without choosing it again.
    m_files->saveAnswers.enqueue(std::nullopt);
    trigger("mnuSave");
    QCOMPARE(m_files->calls.last().save, true);
    QCOMPARE(status(), QStringLiteral("File save cancelled"));
}

void DataFileCommandsTest::openCancelled()
{
    // A text that the cancel status must replace.
    m_window->setInstructions(QStringLiteral("old text"));
    m_files->openAnswers.enqueue(std::nullopt);
    trigger("mnuOpen");
    QCOMPARE(status(), QStringLiteral("File open cancelled"));
    QCOMPARE(m_openerCalls, 0);
}

void DataFileCommandsTest::openRefusesOtherFiles()
{
    const QString other = path(QStringLiteral("notes.sus"));
    QFile file(other);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The golden file with one letter of its identification changed in case is refused, so the
    // match is case-sensitive.
    file.write(golden(QStringLiteral("qm5t.sus")).replace("Ferrodex File", "Ferrodex file"));
    file.close();
    m_state->BatchReference = QStringLiteral("kept");
    m_files->openAnswers.enqueue(other);
    // The refusal offers Ok and Cancel; Cancel is given, and the state keeps its reference.
    m_prompter->answer(PromptAnswer::Cancel, [](const Prompt &p) {
        QCOMPARE(p.title, QStringLiteral("Error"));
        QCOMPARE(p.text, QStringLiteral("This is not a valid Ferrodex file"));
        QCOMPARE(p.buttons, PromptButtons::OkCancel);
    });
    trigger("mnuOpen");
    QCOMPARE(m_openerCalls, 0);
    QCOMPARE(m_state->BatchReference, QStringLiteral("kept"));
    QVERIFY(m_state->DataFilePath.isEmpty());
}

void DataFileCommandsTest::openFailures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    // Each kind with the reason the log must give for it.
    QTest::newRow("missing file") << "missing"
                                  << "No such file or directory";
    QTest::newRow("named pipe") << "fifo"
                                << "Not a regular file: a named pipe (FIFO)";
    QTest::newRow("folder") << "folder"
                            << "Not a regular file: a folder";
}

void DataFileCommandsTest::openFailures()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    const QString file = path(QStringLiteral("typed.sus"));
    // Made only for the fifo row; the guard puts a named pipe at the path.
    std::unique_ptr<FifoGuard> fifo;
    if (kind == QLatin1String("fifo"))
        fifo = std::make_unique<FifoGuard>(file);
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(file));
    // A main window with a log, to find the reason in.
    ActivityLog log(path(QStringLiteral("ferrodex.log")));
    AppContext context = m_fakes->appContext();
    context.log = &log;
    // The main window is rebuilt with the log in its context. The assignment destroys the window
    // init made, so the commands are installed again.
    m_window = makeTestMainWindow(context);
    installDataFileCommands(*m_window, [] { return SavedAt; });

    m_files->openAnswers.enqueue(file);
    trigger("mnuOpen");
    // The guard's unblocked() must be false: Open may not have waited on the pipe.
    if (fifo)
        QVERIFY2(!fifo->unblocked(), "Open waited on the named pipe");
    QCOMPARE(status(), QStringLiteral("File open error"));
    QCOMPARE(m_openerCalls, 0);
    QVERIFY(m_state->DataFilePath.isEmpty());
    // A failed open remembers no path.
    QCOMPARE(m_files->remembered, QStringList());
    QFile written(log.path());
    QVERIFY(written.open(QIODevice::ReadOnly));
    // The log line gives the path and the reason after " file: ".
    QVERIFY(written.readAll().contains((" file: " + file + ": " + reason).toUtf8()));
}

void DataFileCommandsTest::openAfterReadingErrorShowsOnlyRowsRead()
{
    // A previous data set of ten rows was open and closed.
    QList<QStringList> previous;
    // Ten rows are opened and closed first, so a table still holding old rows would show more than
    // two.
    for (int r = 1; r <= 10; ++r)
        previous.append({ QStringLiteral("old%1").arg(r), QStringLiteral("9.9") });
    startDataSet(previous);
    closeDataSet();
    QByteArray bytes = golden(QStringLiteral("qm5t.sus"));
    // The cut falls six bytes from the start of "S3", inside the third row, so only S1 and S2 are
    // read whole.
    bytes.truncate(bytes.indexOf("\"S3\"") + 6);
    const QString cut = path(QStringLiteral("cut.sus"));
    QFile file(cut);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    m_files->openAnswers.enqueue(cut);
    trigger("mnuOpen");
    // The opener still runs, with the rows read before the error.
    QCOMPARE(m_openerCalls, 1);
    QCOMPARE(
        m_dataWindow->table.mid(1), (QList<QStringList> { { "S1", "12.3" }, { "S2", "-0.4" } }));
    // The window's own status text does not hide that the file was cut short.
    QCOMPARE(status(),
        QStringLiteral("File reading error - this data may not be a valid QM5T "
                       "Ferrodex file"));
    // The path stays empty, as after any open.
    QVERIFY(m_state->DataFilePath.isEmpty());
}

void DataFileCommandsTest::openWithoutWindowsForTheSensor()
{
    const QString qm5d = path(QStringLiteral("qm5d.sus"));
    QFile file(qm5d);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A QM5D golden file; no opener is registered for the QM5D here.
    file.write(golden(QStringLiteral("qm5d_mass.sus")));
    file.close();
    m_files->openAnswers.enqueue(qm5d);
    m_prompter->answer(PromptAnswer::Ok, [](const Prompt &p) {
        QCOMPARE(p.title, QStringLiteral("Error"));
        QCOMPARE(p.text, QStringLiteral("Ferrodex cannot open QM5D data files yet."));
    });
    trigger("mnuOpen");
    // Nothing of the file reaches the state.
    QVERIFY(m_state->ActiveSensor.isEmpty());
    QCOMPARE(m_state->QM5DUnits, QStringLiteral("SI"));
    QCOMPARE(m_state->Weight, qint16(0));
    QCOMPARE(int(m_state->MeasurementCount), 0);
    // Open stays enabled, since no data set was opened.
    QVERIFY(m_window->menuItem(QStringLiteral("mnuOpen"))->isEnabled());
}

void DataFileCommandsTest::openTellsTheSession_data()
{
    // Each row gives the file's bytes, whether a window opens, and the rows it opens with.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("opens");
    // The rows the window opened with.
    QTest::addColumn<QList<QStringList>>("rows");
    const QByteArray qm5t = golden(QStringLiteral("qm5t.sus"));
    const QList<QStringList> all { { "S1", "12.3" }, { "S2", "-0.4" }, { "S3", "" } };
    // The golden file ends after its third row: a whole file of three rows.
    QTest::newRow("whole file") << qm5t.left(qm5t.indexOf("\"S4")) << true << all;
    // Cut six bytes after the start of "S3", as in openAfterReadingErrorShowsOnlyRowsRead, which
    // leaves two rows.
    QTest::newRow("cut short") << qm5t.left(qm5t.indexOf("\"S3\"") + 6) << true << all.mid(0, 2);
    // The QM5D file has no opener, and the single line is not a data file; both raise an error,
    // answered OK.
    QTest::newRow("no windows for the sensor")
        << golden(QStringLiteral("qm5d_mass.sus")) << false << QList<QStringList>();
    QTest::newRow("not a data file")
        << QByteArray("\"Some other file\"\r\n") << false << QList<QStringList>();
}

void DataFileCommandsTest::openTellsTheSession()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, opens);
    QFETCH(QList<QStringList>, rows);
    const QString file = path(QStringLiteral("in.sus"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    DataSetSession &session = m_window->session();
    // The spies are attached before the Open, so they count every signal it sends.
    QSignalSpy opened(&session, &DataSetSession::opened);
    QSignalSpy changed(&session, &DataSetSession::changed);
    QSignalSpy saved(&session, &DataSetSession::saved);
    if (!opens)
        m_prompter->answer(PromptAnswer::Ok); // the error
    m_files->openAnswers.enqueue(file);
    trigger("mnuOpen");

    QCOMPARE(m_openerCalls, opens ? 1 : 0);
    QCOMPARE(opened.count(), opens ? 1 : 0);
    // A data set read is as its file holds it: nothing has changed or been
    // saved in this session.
    QCOMPARE(changed.count(), 0);
    QCOMPARE(saved.count(), 0);
    QCOMPARE(session.isOpen(), opens);
    if (!opens)
        return;
    // The session holds the very window the opener made.
    QCOMPARE(session.window(), static_cast<DataSetWindow *>(m_dataWindow.data()));
    QCOMPARE(m_dataWindow->table.mid(1), rows);
    QCOMPARE(int(m_state->MeasurementCount), rows.size());
    // The opened data set counts as saved.
    QVERIFY(session.isSaved());
}

void DataFileCommandsTest::fileWrittenWithOtherSeparator_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("readingError");
    QTest::addColumn<QStringList>("firstRow");
    const QString hyphens = DataFile::Hyphens;
    const QString error
        = QStringLiteral("File reading error - this data may not be a valid %1 Ferrodex file");

    // Every file has its numbers written with a comma.
    QTest::newRow("batch") << dataFile("QM5T",
        { { "Range", "0,1" }, { "Units", "SI" }, { "Drift Limit", "2,5" }, { hyphens },
            { "Sample", "Reading" }, { "S1", "12,3" }, { "S2", "-0,4" } })
                           << error.arg("QM5T") << QStringList { "S1", "12.3" };
    // firstRow is the first data row in number form once the file is read with a comma separator:
    // 2,5 and 10,5 become 2.5 and 10.5.
    QTest::newRow("profile") << dataFile("QM5S",
        { { "Range", "0,1" }, { "Units", "SI" }, { "Drift Limit", "5" }, { "Alignment", "Strata" },
            { "Interval", "2,5" }, { "IntervalUnits", "cm" }, { hyphens }, { "Position", "Value" },
            { "2,5", "10,5" }, { "5", "11,0" } })
                             << error.arg("QM5S") << QStringList { "2.5", "10.5" };
    QTest::newRow("drift test") << dataFile("DriftTest - QM5L",
        { { "Range", "0,1" }, { "Units", "SI" }, { hyphens }, { "Reference", "Time", "Value" },
            { "1", "0,0", "0,1" }, { "2", "2,6", "0,3" } })
                                << error.arg("QM5D") << QStringList { "1", "0.0", "0.1" };
}

// A file whose numbers use the other decimal separator stops reading at its
// first number and opens an empty data set. The message names the likely cause
// and the way to read the file; Save from that data set asks for a name, so the
// file is not replaced by the empty batch.
void DataFileCommandsTest::fileWrittenWithOtherSeparator()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, readingError);
    QFETCH(QStringList, firstRow);
    // A window of the test's own build, with the sample, profile and drift test windows installed,
    // so files of all three sections have windows to open in.
    m_window = makeTestMainWindow(m_fakes->appContext());
    // The windows are built with a meter, as in the application; nothing is
    // measured.
    m_window->setMeter(&m_meter);
    installSampleWindows(*m_window);
    installProfileWindows(*m_window);
    installDriftTest(*m_window);
    installDataFileCommands(*m_window, [] { return SavedAt; });
    const QString file = path(QStringLiteral("comma.sus"));
    QFile written(file);
    QVERIFY(written.open(QIODevice::WriteOnly));
    // Every byte must be written.
    QCOMPARE(written.write(bytes), bytes.size());
    written.close();

    m_files->openAnswers.enqueue(file);
    // Checked while the message shows: the data set window is already open and the status already
    // names the reading error.
    m_prompter->answer(PromptAnswer::Ok, [&](const Prompt &p) {
        // Told over the window that opened, with the section's status text.
        QVERIFY(m_window->dataSetWindow());
        QCOMPARE(status(), readingError);
        QCOMPARE(p.title, QStringLiteral("Error"));
        QCOMPARE(p.buttons, PromptButtons::Ok);
        // The message names the separator, both characters, the file reading setting and where to
        // change the number format.
        for (const char *part : { "decimal separator", "(\".\")", "\",\"", "Comma (,)",
                 "File reading", "Change Number Format" })
            QVERIFY2(p.text.contains(QString::fromLatin1(part)), qPrintable(p.text));
        QVERIFY2(p.text.contains(QStringLiteral("\r\n\r\n") + file + QStringLiteral("\r\n\r\n")),
            qPrintable(p.text));
    });
    trigger("mnuOpen");
    // The reading error is the only prompt.
    QCOMPARE(m_prompter->asked.size(), 1);
    QVERIFY(m_window->dataSetWindow());
    // Reading stopped at the first number, so no rows were read.
    QCOMPARE(int(m_state->MeasurementCount), 0);
    QCOMPARE(status(), readingError);

    // As after a reading taken into it: Save asks where to, and the file stays
    // as it was.
    m_state->DataSaved = false;
    // Save must ask for a path; the null answer leaves the file as it was.
    m_files->saveAnswers.enqueue(std::nullopt);
    trigger("mnuSave");
    // Two dialog calls: the open and this save.
    QCOMPARE(m_files->calls.size(), 2);
    QVERIFY(m_files->calls.last().save);
    QCOMPARE(status(), QStringLiteral("File save cancelled"));
    QCOMPARE(fileBytes(file), bytes);

    // What the message says to do reads the whole file.
    m_state->DataSaved = true;
    // DataSaved was set just before, and no prompt answer is queued for this Close.
    trigger("mnuClose");
    // Delivers pending deferred deletions, so the closed window is gone before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!m_window->dataSetWindow());
    // Reading with a comma as decimal separator takes in the whole file.
    m_state->DecimalSeparatorFileRead = QStringLiteral(",");
    m_files->openAnswers.enqueue(file);
    trigger("mnuOpen");
    // No new prompt came through the Close and the second Open.
    QCOMPARE(m_prompter->asked.size(), 1);
    QCOMPARE(int(m_state->MeasurementCount), 2);
    DataSetWindow *window = m_window->dataSetWindow();
    QVERIFY(window);
    QStringList row;
    for (int column = 0; column < firstRow.size(); ++column)
        row.append(window->model().numberForm(1, column));
    QCOMPARE(row, firstRow);
}

void DataFileCommandsTest::exportCsvFollowsScreenSeparator_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QByteArray>("expected");
    // A period on screen gives comma-separated fields, and a comma on screen gives semicolons with
    // decimal commas; both begin with the UTF-8 byte-order mark.
    QTest::newRow("period on screen")
        << "."
        << QByteArray("\xEF\xBB\xBFSample,Reading\r\ns1,1.0\r\n\"s2, wet\",-12.3\r\ns3; dry,\r\n"
                      "B\xC3\xBCrde \xC3\x98,1234.6\r\n");
    // Here a field is quoted when it holds the delimiter: "s2, wet" in the first row, "s3; dry" in
    // this one. 1234.56 is written with one decimal as 1234.6.
    QTest::newRow("comma on screen")
        << ","
        << QByteArray("\xEF\xBB\xBFSample;Reading\r\ns1;1,0\r\ns2, wet;-12,3\r\n\"s3; dry\";\r\n"
                      "B\xC3\xBCrde \xC3\x98;1234,6\r\n");
}

// The export writes the window's table for a spreadsheet of the screen's
// locale, whole and with the byte-order mark, and leaves the data set as it was.
void DataFileCommandsTest::exportCsvFollowsScreenSeparator()
{
    QFETCH(QString, screen);
    QFETCH(QByteArray, expected);
    QAction *exportCsv = m_window->menuItem(QStringLiteral("mnuExportCsv"));
    // Export is disabled until a data set is open.
    QVERIFY(!exportCsv->isEnabled());
    startDataSet({ { "s1", "1.0" }, { "s2, wet", "-12.3" }, { "s3; dry", "" },
        { QString::fromUtf8("B\u00FCrde \u00D8"), "1234.56" } });
    // The screen separator alone picks the layout.
    m_state->DecimalSeparatorScreen = screen;
    const QString target = path(QStringLiteral("batch9.csv"));
    m_files->saveAnswers.enqueue(target);
    trigger("mnuExportCsv");
    QCOMPARE(m_files->calls.size(), 1);
    QVERIFY(m_files->calls[0].save);
    QCOMPARE(m_files->calls[0].title, QStringLiteral("Export as CSV"));
    QCOMPARE(m_files->calls[0].filter, CsvFilter);
    QCOMPARE(m_files->calls[0].filterIndex, 0);
    QCOMPARE(status(), QStringLiteral("Data exported to CSV"));
    const QByteArray bytes = fileBytes(target);
    QCOMPARE(bytes.size(), expected.size());
    QCOMPARE(bytes, expected);
    // A successful export hands the focus back once.
    QCOMPARE(m_dataWindow->focusCount, 1);
    // A CSV file is not the data file: the data set is still to be saved.
    QVERIFY(!m_state->DataSaved);
    QVERIFY(m_state->DataFilePath.isEmpty());
    // Only the CSV is written, with no data file beside it.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList { "batch9.csv" });
    QCOMPARE(m_files->remembered, QStringList { target });

    closeDataSet();
    // Closing the data set disables export again.
    QVERIFY(!exportCsv->isEnabled());
}

void DataFileCommandsTest::exportCsvCancelled_data()
{
    // Two ways to cancel: the file dialog, or the uncorrected-readings warning that comes before
    // it.
    QTest::addColumn<bool>("uncorrected");
    QTest::newRow("file dialog cancelled") << false;
    QTest::newRow("uncorrected readings warning cancelled") << true;
}

void DataFileCommandsTest::exportCsvCancelled()
{
    QFETCH(bool, uncorrected);
    startDataSet({ { "s1", "1.0" } });
    m_state->UncorrectedReadings = uncorrected;
    if (uncorrected)
        m_prompter->answer(PromptAnswer::Cancel, [](const Prompt &p) {
            QCOMPARE(p.title, QStringLiteral("Warning"));
            QCOMPARE(p.text,
                QStringLiteral("If corrections are required before saving these data, "
                               "cancel and correct now."));
            QCOMPARE(p.defaultButton, PromptAnswer::Cancel);
        });
    else
        m_files->saveAnswers.enqueue(std::nullopt);
    trigger("mnuExportCsv");
    // The warning's Cancel stops the export before any dialog opens.
    QCOMPARE(m_files->calls.size(), uncorrected ? 0 : 1);
    QCOMPARE(status(), QStringLiteral("CSV export cancelled"));
    // A cancelled export writes no file and does not move the focus.
    QVERIFY(QDir(m_dir->path()).entryList(QDir::Files).isEmpty());
    QCOMPARE(m_dataWindow->focusCount, 0);
}

void DataFileCommandsTest::failedCsvExportReports_data()
{
    QTest::addColumn<QString>("kind");
    // parent puts a file where the folder should be, fifo puts a named pipe at the target, and
    // full puts an older export under a file size limit.
    QTest::newRow("folder is a file") << "parent";
    QTest::newRow("named pipe") << "fifo";
    QTest::newRow("disk full over an older export") << "full";
}

// A failed export says why and where, and an older file of that name survives.
void DataFileCommandsTest::failedCsvExportReports()
{
    QFETCH(QString, kind);
    startDataSet({ { "s1", "1.0" } });
    QString target = path(QStringLiteral("batch.csv"));
    std::unique_ptr<FifoGuard> fifo;
    // An older export that must survive the failed one.
    const QByteArray old = "old export\r\n";
    if (kind == QLatin1String("parent")) {
        QFile plain(path(QStringLiteral("plain")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        target = path(QStringLiteral("plain/batch.csv"));
    } else if (kind == QLatin1String("fifo")) {
        fifo = std::make_unique<FifoGuard>(target);
    } else {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(old), old.size());
        file.close();
        // 200 rows, so the new CSV runs past the 100-byte limit set below.
        for (int i = 2; i <= 200; ++i)
            m_dataWindow->table.append(
                QStringList { QStringLiteral("s%1").arg(i), QStringLiteral("1.5") });
        m_state->MeasurementCount = 200;
    }
    m_files->saveAnswers.enqueue(target);
    m_prompter->answer(PromptAnswer::Ok, [target](const Prompt &p) {
        QCOMPARE(p.title, QStringLiteral("Error"));
        QCOMPARE(p.buttons, PromptButtons::Ok);
        const QString head = QStringLiteral("File access error ");
        // The CSV message ends with the path and has no resave line.
        const QString tail = QStringLiteral("\r\n\r\n") + target;
        QVERIFY2(p.text.startsWith(head), qPrintable(p.text));
        QVERIFY2(p.text.endsWith(tail), qPrintable(p.text));
        // The system's description stands between the two.
        QVERIFY(p.text.size() > head.size() + tail.size());
    });
    {
        // The limit is set only for the full row, and it is lifted at the end of the block, before
        // the checks.
        std::unique_ptr<FileSizeLimit> limit;
        if (kind == QLatin1String("full"))
            limit = std::make_unique<FileSizeLimit>(rlim_t(100));
        trigger("mnuExportCsv");
    }
    QCOMPARE(status(), QStringLiteral("CSV export failed"));
    QCOMPARE(m_dataWindow->focusCount, 0);
    // After a failure the focus stays where it was and no path is remembered.
    QCOMPARE(m_files->remembered, QStringList());
    if (kind == QLatin1String("full")) {
        // The older export keeps its bytes, and no other file appears in the folder.
        QCOMPARE(fileBytes(target), old);
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList { "batch.csv" });
    }
    if (fifo) {
        QVERIFY2(!fifo->unblocked(), "the export waited on the named pipe");
        // Still the pipe: not replaced by a regular file.
        QVERIFY(QFileInfo::exists(target) && !QFileInfo(target).isFile());
    }
}

// QTEST_MAIN builds the application object that the widgets of these tests need.
QTEST_MAIN(DataFileCommandsTest)
#include "tst_datafilecommands.moc"
