// The recovery file on disk: a data set of each kind written and read back with
// its notes, notes that belong to older bytes, damaged files, the dated names it
// is kept aside under, and the one program that may hold the folder.

#include "app/AppState.h"
#include "datafile/RecoveryFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using Rows = QList<QStringList>;

// Returns a cell reader with 1-based rows and 0-based columns. It copies `rows`, so the reader can
// outlive its argument. A cell out of range reads as an empty string through QList::value: for { {
// "S1", "12.5" } }, (1, 1) gives "12.5" and (2, 0) gives "".
CellText cellsOf(const Rows &rows)
{
    return [rows](int row, int column) { return rows.value(row - 1).value(column); };
}

// The state of a data set of `sensor` holding `rows`, numbers written with a
// comma while the file-read setting says period: the recovery file must be
// read with the separator it was written with.
AppState dataSetState(const QString &sensor, int rows)
{
    // The write and read separators differ on purpose. A reader that used DecimalSeparatorFileRead
    // would take "12,5" apart, so a round trip passes only if the written separator travels with
    // the file.
    AppState state;
    state.ActiveSensor = sensor;
    state.BatchReference = QStringLiteral("Lake 7, core B");
    state.MeasurementCount = qint16(rows);
    state.DecimalSeparatorFileWrite = QStringLiteral(",");
    state.DecimalSeparatorFileRead = QStringLiteral(".");
    state.QM5LRange = 0.1f;
    state.ContainerVolume = 12.16f;
    return state;
}

// A file that cannot be opened reads as an empty array. Tests that need to know a file is gone
// check QFileInfo::exists instead.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// On failure, QVERIFY and QCOMPARE return only from this helper, and the calling test runs on. The
// QFile destructor closes the file, so the bytes are on disk before the caller reads them.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Only the first `columns` cells of each row are compared. The caller passes the width of the rows
// it wrote, so any further columns in the loaded content are ignored.
Rows loadedRows(const DataFileContent &content, int columns)
{
    Rows rows;
    for (const auto &row : content.rows) {
        QStringList cells;
        for (int c = 0; c < columns; ++c)
            cells.append(row[size_t(c)]);
        rows.append(cells);
    }
    return rows;
}

// The 250 milliseconds are kept through the notes round trip, since writtenAndReadBack compares
// the full value. The kept-aside names use the time only to the second.
const QDateTime ChangedAt(QDate(2024, 7, 23), QTime(10, 7, 5, 250));

} // namespace

// QTest runs each slot in turn, and each *_data slot feeds its rows to the test of the same name.
class RecoveryFileTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void writtenAndReadBack_data();
    void writtenAndReadBack();
    void notesBehindTheData_data();
    void notesBehindTheData();
    void damagedDataFile_data();
    void damagedDataFile();
    void corruptNotes_data();
    void corruptNotes();
    void keptAsideUnderDatedNames();
    void strayNotesRemoved();
    void oneProgramHoldsTheFolder();
    void describedRows_data();
    void describedRows();
};

void RecoveryFileTest::writtenAndReadBack_data()
{
    QTest::addColumn<QString>("sensor");
    QTest::addColumn<Rows>("cells");
    QTest::addColumn<QList<int>>("uncorrected");
    QTest::addColumn<Rows>("loaded");

    // The reference "S,2" contains the comma that dataSetState writes as its separator, so it must
    // come back whole.
    QTest::newRow("QM5T") << "QM5T" << Rows { { "S1", "12.5" }, { "S,2", "-3.0" } } << QList<int>()
                          << Rows { { "S1", "12.5" }, { "S,2", "-3.0" } };
    // Volume-specific: the volume stands in every row of the file, and the
    // weight column reads back empty.
    const Rows qm5d { { "A1", "", "45.6", "44.9", "1.54" }, { "A2", "", "98.0", "", "" } };
    QTest::newRow("QM5D") << "QM5D" << qm5d << QList<int>() << qm5d;
    const Rows qm5f { { "F1", "18.5", "33.3" }, { "F2", "22.0", "-1.2" } };
    QTest::newRow("QM5F") << "QM5F" << qm5f << QList<int>() << qm5f;
    const Rows places { { "0", "12.0" }, { "25", "13.5" }, { "37.5", "14.1" } };
    // The profile kinds share one set of rows but differ in their uncorrected lists, including an
    // empty one. This shows the notes carry whatever list they are given.
    QTest::newRow("QM5L") << "QM5L" << places << QList<int> { 2, 3 } << places;
    QTest::newRow("QM5S") << "QM5S" << places << QList<int> { 3 } << places;
    QTest::newRow("QM5W") << "QM5W" << places << QList<int> {} << places;
    const Rows drift { { "1", "0.0", "0.1" }, { "2", "0.5", "" }, { "3", "1.1", "-0.2" } };
    QTest::newRow("drift test") << "DriftTest - QM5S" << drift << QList<int>() << drift;
}

void RecoveryFileTest::writtenAndReadBack()
{
    QFETCH(QString, sensor);
    QFETCH(Rows, cells);
    QFETCH(QList<int>, uncorrected);
    QFETCH(Rows, loaded);
    QTemporaryDir dir;
    // The folder "data" does not exist yet. The write below must still succeed and leave a file
    // that exists.
    RecoveryFile file(dir.filePath(QStringLiteral("data")));
    QVERIFY(!file.exists());
    const AppState state = dataSetState(sensor, int(cells.size()));
    // The saved path holds a comma, a newline and "%20", so the notes must carry such characters
    // unchanged.
    const RecoveryNotes notes { ChangedAt, QStringLiteral("/home/lab/core 7,\n%20b.sus"), true,
        uncorrected };
    // A successful write returns std::nullopt.
    QCOMPARE(file.write(state, cellsOf(cells), notes), std::nullopt);
    QVERIFY(file.exists());
    // The data file is what Save writes, dated with the change.
    QCOMPARE(readBytes(file.dataPath()), dataFileBytes(state, cellsOf(cells), ChangedAt));

    AppState fresh;
    // A fresh AppState has none of dataSetState's settings, so the separator and rows must come
    // from the recovery file itself.
    const RecoveredDataSet found = file.read(fresh);
    QVERIFY2(found.restorable(), qPrintable(found.problem));
    QVERIFY(found.notesMatch);
    QCOMPARE(found.content.activeSensor, sensor);
    QCOMPARE(found.content.batchReference, state.BatchReference);
    QCOMPARE(loadedRows(found.content, int(cells.first().size())), loaded);
    QCOMPARE(found.notes.changedAt, ChangedAt);
    QCOMPARE(found.notes.savedPath, notes.savedPath);
    QVERIFY(found.notes.saved);
    QCOMPARE(found.notes.uncorrectedRows, uncorrected);
    QCOMPARE(found.uncorrectedRows, uncorrected);
    // Only the QM5L row checks that applying the content restores QM5LRange to 0.1.
    if (sensor == QLatin1String("QM5L")) {
        AppState applied;
        found.content.applyTo(applied);
        QCOMPARE(applied.QM5LRange, 0.1f);
    }
}

// The program ended between the data file's write and the notes' write (or
// before the first notes were written): the notes describe fewer rows. The
// readings after those they knew of were uncorrected when taken.
void RecoveryFileTest::notesBehindTheData_data()
{
    QTest::addColumn<QString>("sensor");
    QTest::addColumn<bool>("notesKept");
    QTest::addColumn<QList<int>>("uncorrected");
    QTest::newRow("profile, older notes") << "QM5L" << true << QList<int> { 2, 4, 5 };
    QTest::newRow("profile, no notes") << "QM5W" << false << QList<int> { 1, 2, 3, 4, 5 };
    QTest::newRow("batch, older notes") << "QM5T" << true << QList<int> {};
}

void RecoveryFileTest::notesBehindTheData()
{
    QFETCH(QString, sensor);
    QFETCH(bool, notesKept);
    QFETCH(QList<int>, uncorrected);
    QTemporaryDir dir;
    RecoveryFile file(dir.path());
    const Rows rows { { "1", "1.0" }, { "2", "2.0" }, { "3", "3.0" }, { "4", "4.0" },
        { "5", "5.0" } };
    const bool profile = sensor != QLatin1String("QM5T");
    // The first write records three rows, with row 2 uncorrected for a profile. The second write
    // records five rows with an empty list. Putting the older notes back afterwards makes them
    // fall two rows behind the data. For QM5L this gives {2} from the notes plus rows 4 and 5 that
    // they never knew of, which is { 2, 4, 5 }. With no notes, all five rows count; for a batch,
    // none do.
    const RecoveryNotes before { ChangedAt, QString(), false,
        profile ? QList<int> { 2 } : QList<int> {} };
    QCOMPARE(file.write(dataSetState(sensor, 3), cellsOf(rows), before), std::nullopt);
    const QByteArray olderNotes = readBytes(file.notesPath());
    const RecoveryNotes after { ChangedAt.addSecs(60), QString(), false, {} };
    QCOMPARE(file.write(dataSetState(sensor, 5), cellsOf(rows), after), std::nullopt);
    if (notesKept)
        writeBytes(file.notesPath(), olderNotes);
    else
        QVERIFY(QFile::remove(file.notesPath()));

    const RecoveredDataSet found = file.read(AppState());
    QVERIFY(found.restorable());
    QVERIFY(!found.notesMatch);
    QCOMPARE(found.content.rows.size(), size_t(5));
    QCOMPARE(found.uncorrectedRows, uncorrected);
    // The data file's change is the newer one: the time comes from the file.
    QCOMPARE(found.notes.changedAt, QFileInfo(file.dataPath()).lastModified());
}

void RecoveryFileTest::damagedDataFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("problem");
    AppState state = dataSetState(QStringLiteral("QM5T"), 2);
    const QByteArray whole
        = dataFileBytes(state, cellsOf({ { "S1", "12.5" }, { "S2", "13.5" } }), ChangedAt);
    // Dropping the last 8 bytes leaves the file ending inside the S2 row.
    QTest::newRow("cut short in a row") << whole.left(
        whole.size() - 8) << "File reading error - this data may not be a valid QM5T Ferrodex file";
    // The explicit length of 11 keeps the embedded NUL bytes. QByteArray would stop at the first
    // NUL without it.
    QTest::newRow("not a data file")
        << QByteArray("\0\0\0\0garbage", 11) << "This is not a valid Ferrodex file";
    QTest::newRow("empty") << QByteArray() << "File open error";
}

void RecoveryFileTest::damagedDataFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, problem);
    QTemporaryDir dir;
    RecoveryFile file(dir.path());
    writeBytes(file.dataPath(), bytes);
    const RecoveredDataSet found = file.read(AppState());
    QVERIFY(!found.restorable());
    QCOMPARE(found.problem, problem);
}

void RecoveryFileTest::corruptNotes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    // A valid set of notes, built with separator "." and 4 rows. Each row below changes one piece
    // of it.
    const QByteArray good = recoveryNotesBytes(
        { ChangedAt, QStringLiteral("/a.sus"), false, { 3, 4 } }, QStringLiteral("."), 4, "x");
    QTest::newRow("as written") << good << true;
    // The helper stops the run if the text it should edit is absent. Without this, a change in the
    // notes layout would leave the notes valid and quietly make the "invalid" rows fail for the
    // wrong reason.
    const auto edited = [&good](const char *from, const char *to) {
        QByteArray bytes = good;
        if (!bytes.contains(from))
            qFatal("edit target missing: %s", from);
        return bytes.replace(from, to);
    };
    QTest::newRow("other heading") << edited("Ferrodex recovery notes", "Ferrodex notes") << false;
    QTest::newRow("key missing") << edited("Saved=0\n", "") << false;
    QTest::newRow("separator") << edited("Separator=.", "Separator=;") << false;
    QTest::newRow("row count") << edited("Rows=4", "Rows=1501") << false;
    QTest::newRow("row list") << edited("Uncorrected=3,4", "Uncorrected=3,x") << false;
    // A row number of 0 is rejected, so uncorrected row numbers start at 1.
    QTest::newRow("row zero") << edited("Uncorrected=3,4", "Uncorrected=0") << false;
    QTest::newRow("saved flag") << edited("Saved=0", "Saved=2") << false;
    QTest::newRow("date") << edited("Changed=2024", "Changed=x2024") << false;
    QTest::newRow("checksum") << edited("Checksum=", "Checksum=ab") << false;
    // The notes are cut just before the Saved key, so every key from there on is missing.
    QTest::newRow("cut short") << good.left(good.indexOf("Saved")) << false;
}

void RecoveryFileTest::corruptNotes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    // parseRecoveryNotes returns no value for any invalid notes. For the valid row it also yields
    // the row count and separator the notes record.
    const auto parsed = parseRecoveryNotes(bytes);
    QCOMPARE(parsed.has_value(), valid);
    if (valid) {
        QCOMPARE(parsed->notes.changedAt, ChangedAt);
        QCOMPARE(parsed->notes.savedPath, QStringLiteral("/a.sus"));
        QCOMPARE(parsed->notes.uncorrectedRows, (QList<int> { 3, 4 }));
        QCOMPARE(parsed->rows, 4);
        QCOMPARE(parsed->separator, QStringLiteral("."));
    }
}

void RecoveryFileTest::keptAsideUnderDatedNames()
{
    QTemporaryDir dir;
    RecoveryFile file(dir.path());
    const AppState state = dataSetState(QStringLiteral("QM5T"), 1);
    const Rows rows { { "S1", "1.0" } };
    QStringList kept;
    // Both passes write and keep aside at the same ChangedAt. The second name is already taken, so
    // it gets "-2". Each pass checks that both files left their places and that the kept copies
    // match byte for byte.
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(file.write(state, cellsOf(rows), { ChangedAt, {}, false, {} }), std::nullopt);
        const QByteArray data = readBytes(file.dataPath());
        const QByteArray notes = readBytes(file.notesPath());
        QString keptAs;
        QCOMPARE(file.keepAside(ChangedAt, &keptAs), std::nullopt);
        QVERIFY(!file.exists());
        QVERIFY(!QFileInfo::exists(file.notesPath()));
        QCOMPARE(readBytes(keptAs), data);
        QString notesAs = keptAs;
        // The kept notes share the kept data file's name, with ".notes" in place of ".sus".
        notesAs.replace(QStringLiteral(".sus"), QStringLiteral(".notes"));
        QCOMPARE(readBytes(notesAs), notes);
        kept.append(QFileInfo(keptAs).fileName());
    }
    QCOMPARE(
        kept, (QStringList { "recovered-20240723-100705.sus", "recovered-20240723-100705-2.sus" }));
}

void RecoveryFileTest::strayNotesRemoved()
{
    QTemporaryDir dir;
    RecoveryFile file(dir.path());
    writeBytes(file.notesPath(), "Ferrodex recovery notes\n");
    // With no data file beside it, the notes file is deleted.
    file.removeStrayNotes();
    QVERIFY(!QFileInfo::exists(file.notesPath()));
    // Beside a data file, notes are never stray.
    writeBytes(file.notesPath(), "Ferrodex recovery notes\n");
    writeBytes(file.dataPath(), "x");
    file.removeStrayNotes();
    QVERIFY(QFileInfo::exists(file.notesPath()));
}

void RecoveryFileTest::oneProgramHoldsTheFolder()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("made/on/claim"));
    {
        // The claim creates the missing nested folders. The second claim fails while the first
        // object holds the folder, and the holder gives it up when it leaves the block.
        RecoveryFile first(folder);
        QVERIFY(first.claim());
        RecoveryFile second(folder);
        QVERIFY(!second.claim());
        QVERIFY(!second.claimed());
    }
    // Released when its holder ends normally...
    RecoveryFile later(folder);
    QVERIFY(later.claim());
#ifdef Q_OS_UNIX
    // ... and taken over from a holder that ended without releasing it.
    QTemporaryDir other;
    // The child claims the folder and leaves through _exit, which skips destructors. The lock file
    // stays on disk, yet the next claim still succeeds, so a leftover lock file alone does not
    // block a claim once its holder has ended.
    const pid_t child = fork();
    if (child == 0) {
        RecoveryFile holder(other.path());
        _exit(holder.claim() ? 0 : 1);
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    QVERIFY(QFileInfo::exists(QDir(other.path()).filePath(QStringLiteral("recovery.lock"))));
    RecoveryFile next(other.path());
    QVERIFY(next.claim());
#endif
}

void RecoveryFileTest::describedRows_data()
{
    QTest::addColumn<QString>("sensor");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<int>("maxLines");
    QTest::addColumn<QString>("text");
    // Each label comes from the first cell of the listed rows, with the screen separator applied,
    // as in 12,5. Adjacent rows merge into one line, so { 2, 3, 5 } gives "rows 2 to 3" and "row
    // 5", joined by CRLF.
    QTest::newRow("one row") << "QM5L"
                             << "." << QList<int> { 2 } << 12 << "Depth 12.5 mm (row 2)";
    QTest::newRow("ranges") << "QM5S"
                            << "," << QList<int> { 2, 3, 5 } << 12
                            << "Position 12,5 to 25 cm (rows 2 to 3)\r\nPosition 50 cm (row 5)";
    // With one line allowed, row 1 is shown. The rest are counted by rows, not by lines: rows 3 to
    // 5 would make one line, yet the text says "3 more rows". With one row left, the text uses the
    // singular "row".
    QTest::newRow("cut off") << "QM5W"
                             << "." << QList<int> { 1, 3, 4, 5 } << 1
                             << "Depth 0 mm (row 1)\r\nand 3 more rows";
    QTest::newRow("one left") << "QM5W"
                              << "." << QList<int> { 1, 3 } << 1
                              << "Depth 0 mm (row 1)\r\nand 1 more row";
}

void RecoveryFileTest::describedRows()
{
    QFETCH(QString, sensor);
    QFETCH(QString, screen);
    QFETCH(QList<int>, rows);
    QFETCH(int, maxLines);
    QFETCH(QString, text);
    AppState state;
    state.ActiveSensor = sensor;
    state.DecimalSeparatorScreen = screen;
    // QM5SIntervalUnits supplies "cm" for QM5S. The QM5L and QM5W rows show "mm" without this
    // setting.
    state.QM5SIntervalUnits = QStringLiteral("cm");
    const Rows cells { { "0" }, { "12.5" }, { "25" }, { "37.5" }, { "50" } };
    QCOMPARE(describeRows(state, rows, cellsOf(cells), maxLines), text);
}

QTEST_MAIN(RecoveryFileTest)
#include "tst_recoveryfile.moc"
