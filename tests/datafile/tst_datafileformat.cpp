/*
 * Checks that data files are read and written correctly, using golden files, edited copies of them
 * and generated rows. For reading, parseDataFile takes bytes and an AppState's decimal separators
 * and returns a DataFileContent, which the tests check for outcome, rows, settings and failure
 * text, then copy into a state with applyTo. For writing, dataFileBytes turns a state, a cell
 * callback and a fixed time into bytes, which are compared whole or by their closing lines. The
 * anonymous-namespace helpers build the states, tables, edits and row counts the data tables need.
 * Later tests cover the Windows-1252 codec, referenceProblem, checkDataFileInput over a corpus,
 * and the disk functions writeFileSafely, writeFileInPlace and readDataFile with size limits,
 * pipes, devices, folders and read-only folders.
 */
#include "app/AppState.h"
#include "app/NumberText.h"
#include "app/Settings.h"
#include "datafile/DataFileFormat.h"
#include "datafile/DataFileIO.h"
#include "datafile/ReferenceCheck.h"
#include "datafile/Windows1252.h"

#include "DataFileFuzzCheck.h"
#include "FileSizeLimit.h"
#include "support/FifoGuard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <unistd.h>

namespace {

// Reads a file from the GOLDEN_DIR folder in one piece. A missing file stops the whole run with
// qFatal rather than failing one test, so the data functions that build rows from it never work on
// an empty array.
QByteArray golden(const QString &name)
{
    // GOLDEN_DIR is a string literal macro, so the folder path and "/" join at compile time before
    // the name is appended.
    QFile file(QStringLiteral(GOLDEN_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing golden file %s", qPrintable(name));
    return file.readAll();
}

// A state with the given separators and nothing else changed.
AppState stateWith(
    const QString &locale, const QString &screen, const QString &fileRead, const QString &fileWrite)
{
    // Starts from a default-constructed AppState, so every field other than the four separators
    // keeps its default and a test's result depends only on the separators it passes.
    AppState state;
    state.LocaleSeparator = locale;
    state.DecimalSeparatorScreen = screen;
    state.DecimalSeparatorFileRead = fileRead;
    state.DecimalSeparatorFileWrite = fileWrite;
    return state;
}

// The cells a measurement window hands the writer after opening from a file:
// the rows read as they are, in number form, whatever the screen shows.
QList<QStringList> windowTable(const DataFileContent &content)
{
    QList<QStringList> table;
    // Index 0 stands for the heading row, so data row r sits at table index r; the writer and
    // CellText both count rows from 1 this way, as cells(1, 0) being the first sample shows.
    table.append(QStringList()); // heading row
    for (const auto &row : content.rows)
        table.append(QStringList(row.begin(), row.end()));
    return table;
}

// Wraps a table in a CellText callback. The lambda captures the table by copy, so the callback
// stays valid after a temporary such as windowTable's result has gone.
CellText cellsOf(const QList<QStringList> &table)
{
    return [table](int row, int column) { return table.at(row).at(column); };
}

// Parses text such as "01-01-2024 00:00" into the time the writer stamps into the file; a fixed
// time keeps the written bytes repeatable. Text that does not fit the pattern gives an invalid
// QDateTime.
QDateTime at(const QString &text)
{
    return QDateTime::fromString(text, QStringLiteral("dd-MM-yyyy hh:mm"));
}

// Replaces the first occurrence of `from` by `to`; fails the test when absent.
QByteArray edited(QByteArray bytes, const QByteArray &from, const QByteArray &to)
{
    // indexOf returns -1 when `from` is absent, which is caught before replace could be given a
    // negative position.
    const qsizetype at = bytes.indexOf(from);
    if (at < 0)
        qFatal("edit target not found: %s", from.constData());
    // The replacement may differ in length from the original, as in "\"0.1\"" becoming "\"1e39\"",
    // so later offsets in the file move.
    return bytes.replace(at, from.size(), to);
}

// The golden file's first `lines` lines.
QByteArray firstLines(const QByteArray &bytes, int lines)
{
    // pos moves past one CRLF per step: for "a\r\nb\r\nc" and lines = 2 it becomes 3, then 6,
    // giving "a\r\nb\r\n". The input needs at least `lines` CRLF line ends for the cut to land
    // where intended.
    qsizetype pos = 0;
    for (int i = 0; i < lines; ++i)
        pos = bytes.indexOf("\r\n", pos) + 2;
    return bytes.left(pos);
}

// Keeps the first 12 lines of qm5t.sus, which end with the column headings, and appends `rows`
// generated rows with a CRLF after each; for i = 3 the row is "R3","3.5". These build large files
// for the 1500-row limit tests.
QByteArray qm5tWithRows(int rows)
{
    QByteArray bytes = firstLines(golden(QStringLiteral("qm5t.sus")), 12);
    for (int i = 1; i <= rows; ++i)
        bytes += "\"R" + QByteArray::number(i) + "\",\"" + QByteArray::number(i) + ".5\"\r\n";
    return bytes;
}

} // namespace

// Each private slot is a test that QTest runs in order of declaration. A slot ending in _data
// fills the table of rows that the slot of the same name runs over, once per row.
class DataFileFormatTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void goldenFilesReadAndWriteBack_data();
    void goldenFilesReadAndWriteBack();
    void settingsReadFromFile_data();
    void settingsReadFromFile();
    void loadedDataColumns_data();
    void loadedDataColumns();
    void corruptInputs_data();
    void corruptInputs();
    void sectionErrorLeavesNoStaleRows();
    void separatorThatWouldRead_data();
    void separatorThatWouldRead();
    void headerErrorChangesNothing();
    void numberTexts_data();
    void numberTexts();
    void volumeSpecificQm5dWritesVolumeInEveryRow();
    void emptyDataSet();
    void textsTheLayoutCannotCarry();
    void windows1252Table();
    void referenceProblem_data();
    void referenceProblem();
    void corpusReplay_data();
    void corpusReplay();
    void saveReplacesFileOnlyWhenComplete();
    void saveFailures_data();
    void saveFailures();
    void readFailures();
    void rowsBeyondTheLimitAreCounted_data();
    void rowsBeyondTheLimitAreCounted();
    void onlyRegularFilesAreRead_data();
    void onlyRegularFilesAreRead();
    void saveNeverReplacesAPipe();
    void saveWritesInPlaceWhereNoTemporaryFileFits();
    void saveWritesInPlaceInReadOnlyFolder();
};

void DataFileFormatTest::goldenFilesReadAndWriteBack_data()
{
    // Columns: the golden file, the locale, screen and file separators, the sensor code and batch
    // reference the header must give, the row count, and the save time and path the file records.
    // Writing back with that time and path must reproduce the file exactly.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("fileSeparator");
    QTest::addColumn<QString>("sensor");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("path");

    QTest::newRow("QM5T") << "qm5t.sus"
                          << "."
                          << "."
                          << "."
                          << "QM5T"
                          << "Lake core, batch 7" << 5 << "14-03-2024 09:05"
                          << "C:\\Data\\lake7.sus";
    // The locale and screen use a comma while the file uses a period: the exact round trip shows
    // that neither reaches the written bytes.
    QTest::newRow("QM5T, comma screen and locale")
        << "qm5t.sus"
        << ","
        << ","
        << "."
        << "QM5T"
        << "Lake core, batch 7" << 5 << "14-03-2024 09:05"
        << "C:\\Data\\lake7.sus";
    // A file written with comma decimals, read and written back with a comma file separator.
    QTest::newRow("QM5T, comma file") << "qm5t_comma.sus"
                                      << "."
                                      << "."
                                      << ","
                                      << "QM5T"
                                      << "Comma batch" << 2 << "01-12-2023 23:59"
                                      << "/home/lab/data/qm5t comma.sus";
    // Locale and file separators disagree here, so the round trip also covers the case where the
    // file separator is not the locale's.
    QTest::newRow("QM5T, comma file and screen, period locale")
        << "qm5t_comma.sus"
        << "."
        << ","
        << ","
        << "QM5T"
        << "Comma batch" << 2 << "01-12-2023 23:59"
        << "/home/lab/data/qm5t comma.sus";
    QTest::newRow("QM5D mass") << "qm5d_mass.sus"
                               << "."
                               << "."
                               << "."
                               << "QM5D"
                               << "Mass batch" << 2 << "02-01-2024 08:00"
                               << "D:\\QM5D\\mass.sus";
    QTest::newRow("QM5D volume") << "qm5d_volume.sus"
                                 << "."
                                 << "."
                                 << "."
                                 << "QM5D"
                                 << "Volume batch" << 2 << "02-01-2024 08:30"
                                 << "D:\\QM5D\\volume.sus";
    QTest::newRow("QM5F") << "qm5f.sus"
                          << "."
                          << "."
                          << "."
                          << "QM5F"
                          << "Fill heights" << 2 << "15-06-2024 14:45"
                          << "E:\\fill.sus";
    QTest::newRow("QM5L") << "qm5l.sus"
                          << "."
                          << "."
                          << "."
                          << "QM5L"
                          << "Core 12" << 3 << "20-07-2024 10:10"
                          << "C:\\cores\\core12.sus";
    QTest::newRow("QM5L, comma screen") << "qm5l.sus"
                                        << "."
                                        << ","
                                        << "."
                                        << "QM5L"
                                        << "Core 12" << 3 << "20-07-2024 10:10"
                                        << "C:\\cores\\core12.sus";
    QTest::newRow("QM5S") << "qm5s.sus"
                          << "."
                          << "."
                          << "."
                          << "QM5S"
                          << "Scan 3" << 3 << "21-07-2024 11:11"
                          << "C:\\cores\\scan3.sus";
    QTest::newRow("QM5S, comma screen") << "qm5s.sus"
                                        << "."
                                        << ","
                                        << "."
                                        << "QM5S"
                                        << "Scan 3" << 3 << "21-07-2024 11:11"
                                        << "C:\\cores\\scan3.sus";
    QTest::newRow("QM5W") << "qm5w.sus"
                          << "."
                          << "."
                          << "."
                          << "QM5W"
                          << "Auger hole 2" << 2 << "22-07-2024 12:12"
                          << "C:\\holes\\auger2.sus";
    QTest::newRow("QM5W, comma screen") << "qm5w.sus"
                                        << "."
                                        << ","
                                        << "."
                                        << "QM5W"
                                        << "Auger hole 2" << 2 << "22-07-2024 12:12"
                                        << "C:\\holes\\auger2.sus";
    // A drift test names its sensor as "DriftTest - " followed by a sensor code, and the whole
    // text becomes ActiveSensor.
    QTest::newRow("drift test") << "drifttest.sus"
                                << "."
                                << "."
                                << "."
                                << "DriftTest - QM5L"
                                << "Standard Drift Test" << 3 << "23-07-2024 00:00"
                                << "C:\\drift\\qm5l.sus";
}

void DataFileFormatTest::goldenFilesReadAndWriteBack()
{
    QFETCH(QString, file);
    QFETCH(QString, locale);
    QFETCH(QString, screen);
    QFETCH(QString, fileSeparator);
    QFETCH(QString, sensor);
    QFETCH(QString, reference);
    QFETCH(int, rows);
    QFETCH(QString, date);
    QFETCH(QString, path);

    const QByteArray bytes = golden(file);
    // The same separator is used for reading and writing, so numbers come back in the form the
    // file holds them.
    AppState state = stateWith(locale, screen, fileSeparator, fileSeparator);
    const DataFileContent content = parseDataFile(bytes, state);
    QCOMPARE(content.outcome, ReadOutcome::Ok);
    // An Ok outcome has an empty failure text; corruptInputs checks the texts for the other
    // outcomes.
    QCOMPARE(content.failureText(), QString());
    content.applyTo(state);
    QCOMPARE(state.ActiveSensor, sensor);
    QCOMPARE(state.BatchReference, reference);
    QCOMPARE(int(state.MeasurementCount), rows);

    // The window shows the rows, the user saves under the same path at the same
    // minute: the file comes out byte for byte.
    state.DataFilePath = path;
    // The cells are the parsed rows as windowTable passes them on, and the save time is the minute
    // the golden file records, so any difference comes from the writer itself.
    const QByteArray written = dataFileBytes(state, cellsOf(windowTable(content)), at(date));
    // Sizes are compared first, so a length mismatch is reported as a plain number before the
    // byte-by-byte comparison.
    QCOMPARE(written.size(), bytes.size());
    QCOMPARE(written, bytes);
}

void DataFileFormatTest::settingsReadFromFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("separator");
    // Each entry is "key=value", with the value in the same text form settingText produces.
    QTest::addColumn<QStringList>("expected"); // key=value in settings text form

    QTest::newRow("QM5T") << "qm5t.sus"
                          << "."
                          << QStringList { "QM5TRange=0.1", "QM5TUnits=SI", "QM5TDriftLimit=5" };
    QTest::newRow("QM5T comma") << "qm5t_comma.sus"
                                << ","
                                << QStringList { "QM5TRange=0.1", "QM5TUnits=CGS",
                                       "QM5TDriftLimit=2.5" };
    // ContainerVolume=7 here is the preset value from settingsReadFromFile, so a mass file leaves
    // container volume untouched while setting container weight to 12.27.
    QTest::newRow("QM5D mass") << "qm5d_mass.sus"
                               << "."
                               << QStringList { "QM5DRange=1", "QM5DUnits=CGS", "Frequency=HF",
                                      "QM5DDriftLimit=2.5", "Weight=1", "ContainerWeight=12.27",
                                      "ContainerVolume=7", "MeasureContainer=1",
                                      "ContainerMSSI=-0.6908", "ContainerMSCGS=-0.55" };
    // This time ContainerWeight=3 is the preset and ContainerVolume=10 comes from the file: a
    // volume file carries the volume, not the weight.
    QTest::newRow("QM5D volume") << "qm5d_volume.sus"
                                 << "."
                                 << QStringList { "QM5DRange=0.1", "Weight=0", "ContainerVolume=10",
                                        "ContainerWeight=3", "MeasureContainer=0",
                                        "ContainerMSSI=0", "ContainerMSCGS=0" };
    QTest::newRow("QM5F") << "qm5f.sus"
                          << "."
                          << QStringList { "QM5FRange=1", "QM5FDriftLimit=5", "MeasureContainerG=1",
                                 "ContainerMSSIG=-0.6908", "ContainerMSCGSG=-0.55" };
    QTest::newRow("QM5L") << "qm5l.sus"
                          << "."
                          << QStringList { "QM5LRange=1", "DiameterCorrection=1",
                                 "CoreDiameter=100", "SensorDiameter=125", "QM5LInterval=25",
                                 "QM5LIntervalUnits=mm" };
    QTest::newRow("QM5S") << "qm5s.sus"
                          << "."
                          << QStringList { "QM5SRange=0.1", "QM5SUnits=CGS", "Alignment=Core axis",
                                 "QM5SInterval=2.5", "QM5SIntervalUnits=cm" };
    QTest::newRow("QM5W") << "qm5w.sus"
                          << "."
                          << QStringList { "QM5WDriftLimit=10", "QM5WInterval=0.5",
                                 "QM5WIntervalUnits=inches" };
    // QM5LRange=7 is the preset: a drift test reads its range into DTRange and leaves the sensor's
    // own range alone.
    QTest::newRow("drift test") << "drifttest.sus"
                                << "." << QStringList { "DTRange=1", "DTUnits=SI", "QM5LRange=7" };
}

void DataFileFormatTest::settingsReadFromFile()
{
    QFETCH(QString, file);
    QFETCH(QString, separator);
    QFETCH(QStringList, expected);

    // Screen and locale stay at a period so settingText gives period decimals whatever separator
    // the file was read with.
    AppState state = stateWith(QStringLiteral("."), QStringLiteral("."), separator, separator);
    // Values no file holds, so a setting the file does not touch shows up.
    state.ContainerVolume = 7;
    state.ContainerWeight = 3;
    state.QM5LRange = 7;
    state.QM5WDriftLimit = 1;
    state.QM5TUnits = QStringLiteral("x");
    const DataFileContent content = parseDataFile(golden(file), state);
    QCOMPARE(content.outcome, ReadOutcome::Ok);
    content.applyTo(state);
    for (const QString &entry : expected) {
        // section() splits at the first '=' only, so a value keeps any further '=' and any spaces,
        // as in "Alignment=Core axis".
        const QString key = entry.section(QLatin1Char('='), 0, 0);
        const QString value = entry.section(QLatin1Char('='), 1);
        const auto &keys = settingKeys();
        // The key is looked up in settingKeys() by name. An unknown key fails with its name
        // printed, not with a compare against an empty value.
        const auto it = std::find_if(keys.begin(), keys.end(),
            [&](const SettingKey &k) { return key == QLatin1String(k.key); });
        QVERIFY2(it != keys.end(), qPrintable(key));
        // settingText formats the state's value the way settings are stored as text, e.g. a float
        // 0.1 as "0.1" and flag 1 as "1".
        QCOMPARE(settingText(state, *it), value);
    }
}

void DataFileFormatTest::loadedDataColumns_data()
{
    // row counts from 1. Every expectation lists five cells, with blanks where the sensor has
    // fewer columns.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("cells");

    QTest::newRow("QM5T reference with a comma")
        << "qm5t.sus"
        << "." << 4 << QStringList { "S4, top", "1234.5", "", "", "" };
    // A cancelled measurement reads back with an empty reading cell, not zero.
    QTest::newRow("QM5T cancelled measurement") << "qm5t.sus"
                                                << "." << 3 << QStringList { "S3", "", "", "", "" };
    QTest::newRow("QM5T Windows-1252 reference")
        << "qm5t.sus"
        << "." << 5
        << QStringList { QString::fromUtf8("B\u00DCrde \u00D8-3 \u20AC"), "0.0", "", "", "" };
    // With a comma locale the period in the file comes back as "-0,4": parsed cells use the
    // locale's separator, the form the window holds numbers in.
    QTest::newRow("QM5T comma locale") << "qm5t.sus"
                                       << "," << 2 << QStringList { "S2", "-0,4", "", "", "" };
    // The HF column is empty in this file and stays empty rather than becoming 0.
    QTest::newRow("QM5D mass, HF not taken")
        << "qm5d_mass.sus"
        << "." << 2 << QStringList { "A2", "14.00", "98.0", "", "" };
    // The volume file writes the container volume in column 1 of every row (see
    // volumeSpecificQm5dWritesVolumeInEveryRow), yet reading leaves that column empty.
    QTest::newRow("QM5D volume empties column 1")
        << "qm5d_volume.sus"
        << "." << 1 << QStringList { "V1", "", "45.6", "44.9", "1.54" };
    QTest::newRow("QM5F") << "qm5f.sus"
                          << "." << 2 << QStringList { "F2", "22.0", "-1.2", "", "" };
    // A depth keeps the digits the file gave it and only swaps the separator: "12,5" with a comma
    // locale.
    QTest::newRow("QM5L depth keeps its digits")
        << "qm5l.sus"
        << "," << 2 << QStringList { "12,5", "11,0", "", "", "" };
    // Positions keep a trailing zero, "5.0", not "5".
    QTest::newRow("QM5S position 5.0") << "qm5s.sus"
                                       << "." << 3 << QStringList { "5.0", "0.0", "", "", "" };
    QTest::newRow("drift test") << "drifttest.sus"
                                << "." << 2 << QStringList { "2", "2.6", "0.3", "", "" };
}

void DataFileFormatTest::loadedDataColumns()
{
    QFETCH(QString, file);
    QFETCH(QString, locale);
    QFETCH(int, row);
    QFETCH(QStringList, cells);

    // Locale and screen follow the row, while the file separator stays a period because every
    // golden file used here was written with one.
    const AppState reading = stateWith(locale, locale, QStringLiteral("."), QStringLiteral("."));
    const DataFileContent content = parseDataFile(golden(file), reading);
    QCOMPARE(content.outcome, ReadOutcome::Ok);
    // row - 1 turns the 1-based row of the data table into an index into content.rows.
    const auto &got = content.rows.at(row - 1);
    QCOMPARE(QStringList(got.begin(), got.end()), cells);
}

void DataFileFormatTest::corruptInputs_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("fileRead");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("sensor");

    const QByteArray qm5t = golden(QStringLiteral("qm5t.sus"));
    const QByteArray qm5d = golden(QStringLiteral("qm5d_mass.sus"));
    const QByteArray drift = golden(QStringLiteral("drifttest.sus"));
    // The failure text names the sensor read from the header; the rows below pair each outcome
    // with the text and sensor it must report.
    const QString qm5tError
        = QStringLiteral("File reading error - this data may not be a valid QM5T Ferrodex file");
    const QString qm5dError
        = QStringLiteral("File reading error - this data may not be a valid QM5D Ferrodex file");
    // Outcomes are stored as int because the column is declared int; corruptInputs compares them
    // the same way.
    const int ok = int(ReadOutcome::Ok);
    const int notFile = int(ReadOutcome::NotDataFile);
    const int header = int(ReadOutcome::HeaderError);
    const int section = int(ReadOutcome::SectionError);
    const QString notValid = QStringLiteral("This is not a valid Ferrodex file");
    const QString openError = QStringLiteral("File open error");

    // The file marker is compared with exact case: one lowercase letter makes the file not a data
    // file at all.
    QTest::newRow("one letter in other case")
        << edited(qm5t, "Ferrodex File", "Ferrodex file") << "." << notFile << notValid << 0 << "";
    QTest::newRow("other text file")
        << QByteArray("hello,world\r\n") << "." << notFile << notValid << 0 << "";
    // Bytes before the first field, even a UTF-8 byte order mark, make the first line differ, so
    // the file is refused as not a data file.
    QTest::newRow("utf-8 byte order mark")
        << QByteArray("\xEF\xBB\xBF") + qm5t << "." << notFile << notValid << 0 << "";
    QTest::newRow("unclosed quote in the first field")
        << QByteArray("\"Kestrand Instruments Ferrodex File\r\n") << "." << notFile << notValid << 0
        << "";
    QTest::newRow("unclosed quote in another text file")
        << QByteArray("\"abc,def\r\nghi\r\n") << "." << notFile << notValid << 0 << "";
    // An empty or short file is a header error with "File open error", not the not-a-data-file
    // text; the sensor stays empty because the line carrying it was never reached.
    QTest::newRow("empty file") << QByteArray() << "." << header << openError << 0 << "";
    QTest::newRow("six lines") << firstLines(qm5t, 6) << "." << header << openError << 0 << "";
    QTest::newRow("seventh line without sensor") << firstLines(qm5t, 6) + "\"Sensor\"\r\n"
                                                 << "." << header << openError << 0 << "";
    // Seven lines carry the sensor but no settings: from here on, failures are section errors
    // reporting the sensor code read.
    QTest::newRow("seven lines only")
        << firstLines(qm5t, 7) << "." << section << qm5tError << 0 << "QM5T";
    QTest::newRow("range not a number")
        << edited(qm5t, "\"0.1\"", "\"one\"") << "." << section << qm5tError << 0 << "QM5T";
    QTest::newRow("flag not a number")
        << edited(qm5d, "\"Weight Correction\",\"1\"", "\"Weight Correction\",\"yes\"") << "."
        << section << qm5dError << 0 << "QM5D";
    QTest::newRow("empty flag") << edited(
        qm5d, "\"Container Correction\",\"1\"", "\"Container Correction\",\"\"")
                                << "." << section << qm5dError << 0 << "QM5D";
    // 70000 does not fit in 16 bits (at most 65535 unsigned), so a flag that big is refused and
    // not cut down.
    QTest::newRow("flag beyond 16 bits")
        << edited(qm5d, "\"Weight Correction\",\"1\"", "\"Weight Correction\",\"70000\"") << "."
        << section << qm5dError << 0 << "QM5D";
    // 1e39 is above the largest single-precision value, about 3.4e38, so it is refused instead of
    // read as infinity.
    QTest::newRow("real beyond single precision")
        << edited(qm5t, "\"0.1\"", "\"1e39\"") << "." << section << qm5tError << 0 << "QM5T";
    // "\"S3\"" is 4 bytes, and +6 also keeps the comma and the opening quote of the next field.
    // The file stops inside row 3, and rows 1 and 2 are still handed back.
    QTest::newRow("file ends inside a row")
        << qm5t.left(qm5t.indexOf("\"S3\"") + 6) << "." << section << qm5tError << 2 << "QM5T";
    // +2 stops right after "\"S", inside the quoted field itself; again the two complete rows
    // survive.
    QTest::newRow("file ends inside a quoted field")
        << qm5t.left(qm5t.indexOf("\"S3\"") + 2) << "." << section << qm5tError << 2 << "QM5T";
    QTest::newRow("file ends inside the headings") << firstLines(qm5t, 11) + "\"Sample\""
                                                   << "." << section << qm5tError << 0 << "QM5T";
    // A blank line after the last row is a section error, yet the five rows read before it are
    // kept.
    QTest::newRow("blank line after the last row") << qm5t + "\r\n"
                                                   << "." << section << qm5tError << 5 << "QM5T";
    // chopped(2) removes the final CRLF: a last row with no line end still reads Ok.
    QTest::newRow("last line without line end")
        << qm5t.chopped(2) << "." << ok << QString() << 5 << "QM5T";
    QTest::newRow("1500 rows") << qm5tWithRows(1500) << "." << ok << QString() << 1500 << "QM5T";
    // Rows past 1500 are not kept and do not make the read fail; rowsBeyondTheLimitAreCounted
    // checks how many are counted.
    QTest::newRow("more than 1500 rows")
        << qm5tWithRows(1503) << "." << ok << QString() << 1500 << "QM5T";
    // The drift-test prefix is followed by a code no sensor has, and the read still succeeds with
    // the text kept as it stands.
    QTest::newRow("drift-test code of no sensor")
        << edited(drift, "DriftTest - QM5L", "DriftTest - QM5Z") << "." << ok << QString() << 3
        << "DriftTest - QM5Z";
    // The lowercase "qm5t" is not the QM5T header, and the file is still read as a drift test with
    // its three rows.
    QTest::newRow("any other code is a drift test")
        << edited(drift, "DriftTest - QM5L", "qm5t") << "." << ok << QString() << 3 << "qm5t";
    // A drift test that fails in its settings reports the QM5D failure text, whatever sensor code
    // follows the prefix.
    QTest::newRow("drift test error has the QM5D text") << edited(
        edited(drift, "DriftTest - QM5L", "DriftTest - QM5Z"), "\"Range\",\"1\"", "\"Range\",\"x\"")
                                                        << "." << section << qm5dError << 0
                                                        << "DriftTest - QM5Z";
    // A comma file read with a period fails in the settings, so no rows are read.
    QTest::newRow("comma file read with period")
        << golden(QStringLiteral("qm5t_comma.sus")) << "." << section << qm5tError << 0 << "QM5T";
    // Only the file-read separator is swapped for the locale's: a period file
    // read with "," on a period system reads as written.
    QTest::newRow("period file read with comma") << qm5t << "," << ok << QString() << 5 << "QM5T";
    // Unquoted fields are read with the blanks around them dropped, so "  Range , 0.1  " reads
    // like the quoted form.
    QTest::newRow("unquoted fields with blanks")
        << edited(qm5t, "\"Range\",\"0.1\"", "  Range , 0.1  ") << "." << ok << QString() << 5
        << "QM5T";
    // Anything between a closing quote and the next comma or line end is ignored.
    QTest::newRow("text after closing quote is skipped")
        << edited(qm5t, "\"Range\",\"0.1\"", "\"Range\" x,\"0.1\"yz") << "." << ok << QString() << 5
        << "QM5T";
    // Setting labels are not compared: values are taken by position, so a renamed label still
    // reads.
    QTest::newRow("labels are not checked")
        << edited(qm5t, "\"Drift Limit\"", "\"Whatever\"") << "." << ok << QString() << 5 << "QM5T";
}

void DataFileFormatTest::corruptInputs()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, fileRead);
    QFETCH(int, outcome);
    QFETCH(QString, text);
    QFETCH(int, rows);
    QFETCH(QString, sensor);

    // Locale and screen stay at a period, so in these rows only the file separator changes how
    // numbers read.
    const AppState reading
        = stateWith(QStringLiteral("."), QStringLiteral("."), fileRead, fileRead);
    const DataFileContent content = parseDataFile(bytes, reading);
    QCOMPARE(int(content.outcome), outcome);
    QCOMPARE(content.failureText(), text);
    QCOMPARE(int(content.rows.size()), rows);
    QCOMPARE(content.activeSensor, sensor);
}

// A section error still hands over the rows read before it. applyTo must replace the earlier row
// count, not keep a stale one.
void DataFileFormatTest::sectionErrorLeavesNoStaleRows()
{
    // An earlier data set of ten rows was open.
    AppState state;
    state.MeasurementCount = 10;
    const QByteArray qm5t = golden(QStringLiteral("qm5t.sus"));
    // The cut lands inside row 3, so only S1 and S2 are complete.
    const DataFileContent content = parseDataFile(qm5t.left(qm5t.indexOf("\"S3\"") + 6), state);
    QCOMPARE(content.outcome, ReadOutcome::SectionError);
    content.applyTo(state);
    // The count goes from 10 down to the 2 rows read, not staying at the old 10.
    QCOMPARE(int(state.MeasurementCount), 2);
    // The cells the window opens with: the two rows read, nothing after them.
    const CellText cells = content.cellText();
    QCOMPARE(cells(1, 0), QStringLiteral("S1"));
    QCOMPARE(cells(2, 0), QStringLiteral("S2"));
    // Rows 3 to 10 held data in the earlier set, and cellText must give them back empty.
    for (int r = 3; r <= 10; ++r)
        QVERIFY(cells(r, 0).isEmpty());
    // Row 0 is the heading row, which cellText leaves empty.
    QVERIFY(cells(0, 0).isEmpty());
    // The settings read before the failure keep their new values.
    QCOMPARE(state.QM5TRange, 0.1f);
    QCOMPARE(state.BatchReference, QStringLiteral("Lake core, batch 7"));
}

void DataFileFormatTest::separatorThatWouldRead_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("fileRead");
    // likely is empty where no other separator is named.
    QTest::addColumn<QString>("likely");

    const QByteArray qm5t = golden(QStringLiteral("qm5t.sus"));
    const QByteArray comma = golden(QStringLiteral("qm5t_comma.sus"));
    const QByteArray drift = golden(QStringLiteral("drifttest.sus"));
    QTest::newRow("comma file read with period") << comma << "."
                                                 << "."
                                                 << ",";
    // Only a period file read with "," on a comma system fails: elsewhere the
    // file-read separator is swapped for the locale's, which reads it anyway.
    QTest::newRow("period file read with comma on a comma system") << qm5t << ","
                                                                   << ","
                                                                   << ".";
    // One comma number among period numbers is enough for the comma to be named once the period
    // read fails.
    QTest::newRow("drift test with a comma range")
        << edited(drift, "\"Range\",\"1\"", "\"Range\",\"0,1\"") << "."
        << "."
        << ",";
    // Cut short as well: the other separator still reads further.
    QTest::newRow("comma file cut inside a row") << comma.left(comma.indexOf("\"K2\"") + 6) << "."
                                                 << "."
                                                 << ",";
    // Reading this period file with a comma gets no further than the period already did, so no
    // separator is named.
    QTest::newRow("period file cut inside a row") << qm5t.left(qm5t.indexOf("\"S3\"") + 6) << "."
                                                  << "."
                                                  << "";
    // "one" fails with either separator, so neither is named.
    QTest::newRow("range not a number") << edited(qm5t, "\"0.1\"", "\"one\"") << "."
                                        << "."
                                        << "";
    // A comma file read with a comma reads whole, with no section error and nothing to suggest.
    QTest::newRow("comma file read with comma") << comma << "."
                                                << ","
                                                << "";
    QTest::newRow("file read whole") << qm5t << "."
                                     << "."
                                     << "";
}

// After a section error, the separator the file's numbers were most likely
// written with: named only when reading with it gets further.
void DataFileFormatTest::separatorThatWouldRead()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, locale);
    QFETCH(QString, fileRead);
    QFETCH(QString, likely);
    // Locale and screen are kept equal so that only the locale-versus-file combinations in the
    // table decide the outcome.
    const AppState reading = stateWith(locale, locale, fileRead, fileRead);
    const DataFileContent content = parseDataFile(bytes, reading);
    QCOMPARE(content.likelySeparator, likely);
    // Only a named separator implies a failed read; an empty one says nothing about the outcome.
    if (!likely.isEmpty()) {
        QCOMPARE(content.outcome, ReadOutcome::SectionError);
        // The content is what the chosen separator read, nothing of the other.
        QCOMPARE(int(content.rows.size()), 0);
        QVERIFY(content.settings.empty());
    }
}

// A header error must leave the state as it was: applyTo copies nothing, not even the sensor.
void DataFileFormatTest::headerErrorChangesNothing()
{
    AppState state;
    state.BatchReference = QStringLiteral("kept");
    state.MeasurementCount = 4;
    const DataFileContent content
        = parseDataFile(firstLines(golden(QStringLiteral("qm5t.sus")), 6), state);
    QCOMPARE(content.outcome, ReadOutcome::HeaderError);
    content.applyTo(state);
    QCOMPARE(state.BatchReference, QStringLiteral("kept"));
    QCOMPARE(int(state.MeasurementCount), 4);
    // ActiveSensor was never set, so it stays empty; a header error does not fill in the sensor.
    QVERIFY(state.ActiveSensor.isEmpty());
}

void DataFileFormatTest::numberTexts_data()
{
    QTest::addColumn<QString>("sensor");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("fileWrite");
    QTest::addColumn<QStringList>("cells");
    // cells is the one data row handed to the writer; rowLine is the line it must end the file
    // with.
    QTest::addColumn<QByteArray>("rowLine");

    // 12.25 is exact in binary, so this is a true half and it rounds away from zero to 12.3.
    QTest::newRow("reading halves away from zero")
        << "QM5T"
        << "."
        << "."
        << "." << QStringList { "a", "12.25" } << QByteArray("\"a\",\"12.3\"");
    QTest::newRow("negative half")
        << "QM5T"
        << "."
        << "."
        << "." << QStringList { "a", "-12.25" } << QByteArray("\"a\",\"-12.3\"");
    // -0.04 rounds to zero, and the minus sign is dropped so the file never holds "-0.0".
    QTest::newRow("rounds to zero without sign")
        << "QM5T"
        << "."
        << "."
        << "." << QStringList { "a", "-0.04" } << QByteArray("\"a\",\"0.0\"");
    // A QM5T reading always has one decimal, so 7 becomes "7.0".
    QTest::newRow("whole number gets a decimal")
        << "QM5T"
        << "."
        << "."
        << "." << QStringList { "a", "7" } << QByteArray("\"a\",\"7.0\"");
    // A cell already in the column's format is written as it is; anything else
    // goes through the formatting, whose result must not change.
    QTest::newRow("leading zeros dropped")
        << "QM5T"
        << "."
        << "."
        << "." << QStringList { "a", "007.5" } << QByteArray("\"a\",\"7.5\"");
    QTest::newRow("negative zero without sign")
        << "QM5T"
        << "."
        << "."
        << "." << QStringList { "a", "-0.0" } << QByteArray("\"a\",\"0.0\"");
    QTest::newRow("one decimal too many")
        << "QM5T"
        << "."
        << "."
        << "." << QStringList { "a", "12.50" } << QByteArray("\"a\",\"12.5\"");
    // 12345678901234567.5 is beyond a double's 53-bit significand; the nearest double is
    // 12345678901234568, which is written with the reading's one decimal.
    QTest::newRow("more digits than a double keeps")
        << "QM5T"
        << "."
        << "."
        << "." << QStringList { "a", "12345678901234567.5" }
        << QByteArray("\"a\",\"12345678901234568.0\"");
    // A cell that is not a number, such as "-" or "?", is written as it stands.
    QTest::newRow("mark kept") << "QM5T"
                               << "."
                               << "."
                               << "." << QStringList { "a", "-" } << QByteArray("\"a\",\"-\"");
    QTest::newRow("question mark kept")
        << "QM5T"
        << "."
        << "."
        << "." << QStringList { "a", "?" } << QByteArray("\"a\",\"?\"");
    // Cells come in number form: the screen separator never reaches the file.
    QTest::newRow("screen comma to file period")
        << "QM5T"
        << "."
        << ","
        << "." << QStringList { "a", "12.3" } << QByteArray("\"a\",\"12.3\"");
    // The screen comma does not decide the output; the file-write comma turns "12.3" into "12,3".
    QTest::newRow("screen comma to file comma")
        << "QM5T"
        << "."
        << ","
        << "," << QStringList { "a", "12.3" } << QByteArray("\"a\",\"12,3\"");
    // With a comma locale the cells arrive in comma form, so "12,34" is read as a number and
    // rounded to "12,3".
    QTest::newRow("comma locale and file, period screen")
        << "QM5T"
        << ","
        << "."
        << "," << QStringList { "a", "12,34" } << QByteArray("\"a\",\"12,3\"");
    QTest::newRow("comma locale, period screen and file")
        << "QM5T"
        << ","
        << "."
        << "." << QStringList { "a", "12.3" } << QByteArray("\"a\",\"12.3\"");
    // The sample reference is text and keeps its comma even when the file uses a period, while the
    // reading 1 becomes "1.0".
    QTest::newRow("reference verbatim")
        << "QM5T"
        << "."
        << ","
        << "." << QStringList { "1,5", "1" } << QByteArray("\"1,5\",\"1.0\"");
    QTest::newRow("depth 12.5 shown with comma")
        << "QM5L"
        << "."
        << ","
        << "." << QStringList { "12.5", "3.0" } << QByteArray("\"12.5\",\"3.0\"");
    // A QM5W depth keeps every digit given, "12.50", while the reading still gets its one decimal.
    QTest::newRow("depth keeps its digits")
        << "QM5W"
        << "."
        << "."
        << "." << QStringList { "12.50", "3" } << QByteArray("\"12.50\",\"3.0\"");
    QTest::newRow("position shown with comma")
        << "QM5S"
        << "."
        << ","
        << "." << QStringList { "2.5", "1" } << QByteArray("\"2.5\",\"1.0\"");
    // Only the separator of a depth changes for a comma file, "12,50"; the digits stay as given.
    QTest::newRow("depth to file comma")
        << "QM5W"
        << "."
        << "."
        << "," << QStringList { "12.50", "3" } << QByteArray("\"12,50\",\"3,0\"");
    // QM5D columns use their own decimals: mass 15.2 becomes "15.20", LF 123.45 becomes "123.5",
    // the empty HF cell stays empty, and frequency dependence 2.675 becomes "2.68" even though the
    // nearest double to 2.675 lies just below it.
    QTest::newRow("QM5D mass and frequency dependence")
        << "QM5D"
        << "."
        << "."
        << "." << QStringList { "s", "15.2", "123.45", "", "2.675" }
        << QByteArray("\"s\",\"15.20\",\"123.5\",\"\",\"2.68\"");
    QTest::newRow("QM5F fill height")
        << "QM5F"
        << "."
        << "."
        << "." << QStringList { "f", "18.25", "1" } << QByteArray("\"f\",\"18.3\",\"1.0\"");
    // Drift values round in the same way: 2.55 becomes "2.6" and 0.05 becomes "0.1", both ending
    // in 5 although their doubles lie slightly below the half.
    QTest::newRow("drift elapsed time")
        << "DriftTest - QM5T"
        << "."
        << "."
        << "." << QStringList { "1", "2.55", "0.05" } << QByteArray("\"1\",\"2.6\",\"0.1\"");
}

void DataFileFormatTest::numberTexts()
{
    QFETCH(QString, sensor);
    QFETCH(QString, locale);
    QFETCH(QString, screen);
    QFETCH(QString, fileWrite);
    QFETCH(QStringList, cells);
    QFETCH(QByteArray, rowLine);

    // The file-read separator plays no part in writing. Weight = 1 selects the mass layout for
    // QM5D, and MeasurementCount = 1 makes the writer read exactly table row 1.
    AppState state = stateWith(locale, screen, QStringLiteral("."), fileWrite);
    state.ActiveSensor = sensor;
    state.Weight = 1;
    state.MeasurementCount = 1;
    QList<QStringList> table { QStringList(), cells };
    const QByteArray bytes
        = dataFileBytes(state, cellsOf(table), at(QStringLiteral("01-01-2024 00:00")));
    // A CRLF before and after rowLine proves it is a whole last line and not the tail of a longer
    // one.
    QVERIFY(bytes.endsWith("\r\n" + rowLine + "\r\n"));
}

// Weight = 0 selects the volume-specific QM5D layout. There the container volume is written in
// column 1 of each row, even though the table leaves that column empty.
void DataFileFormatTest::volumeSpecificQm5dWritesVolumeInEveryRow()
{
    AppState state;
    state.ActiveSensor = SensorCode::QM5D;
    state.Weight = 0;
    state.ContainerVolume = 12.5f;
    state.ContainerWeight = 99;
    state.DecimalSeparatorFileWrite = QStringLiteral(",");
    state.QM5DRange = 0.1f;
    // Two rows are written, so the writer reads table rows 1 and 2.
    state.MeasurementCount = 2;
    // Column 1 of a volume-specific table is empty.
    QList<QStringList> table { {}, { "v1", "", "1", "", "" }, { "v2", "", "2", "2", "0" } };
    const QByteArray bytes
        = dataFileBytes(state, cellsOf(table), at(QStringLiteral("01-01-2024 00:00")));
    // Settings are also written with the file-write comma: 0.1 becomes "0,1".
    QVERIFY(bytes.contains("\"Range\",\"0,1\"\r\n"));
    // In this layout the volume correction flag is written as 0 and the container volume follows
    // directly; ContainerWeight (99) is set but is not checked here.
    QVERIFY(bytes.contains("\"Volume Correction\",\"0\"\r\n\"Container volume\",\"12,5\"\r\n"));
    QVERIFY(bytes.contains("\"Sample\",\"Volume\",\"LF Sus\",\"HF Sus\",\"Freq.Dep.%\"\r\n"));
    // Both rows get "12,5" in column 1. Readings have one decimal ("1,0", "2,0"), frequency
    // dependence has two ("0,00"), and cells left empty stay empty.
    QVERIFY(bytes.endsWith("\"v1\",\"12,5\",\"1,0\",\"\",\"\"\r\n"
                           "\"v2\",\"12,5\",\"2,0\",\"2,0\",\"0,00\"\r\n"));
}

// A data set with no rows must still write a file that reads back, and any cell request would stop
// the run through qFatal.
void DataFileFormatTest::emptyDataSet()
{
    AppState state;
    state.ActiveSensor = SensorCode::QM5T;
    state.BatchReference = QStringLiteral("nothing yet");
    state.MeasurementCount = 0;
    const QByteArray bytes = dataFileBytes(
        state, [](int, int) -> QString { qFatal("no cell may be read"); },
        at(QStringLiteral("01-01-2024 00:00")));
    QVERIFY(bytes.endsWith("\"Sample\",\"Reading\"\r\n"));
    // 12 line ends: the header, settings and heading lines with no rows after them, the same 12
    // lines qm5tWithRows keeps.
    QCOMPARE(bytes.count("\r\n"), 12);
    AppState reading;
    reading.MeasurementCount = 9;
    const DataFileContent content = parseDataFile(bytes, reading);
    QCOMPARE(content.outcome, ReadOutcome::Ok);
    content.applyTo(reading);
    // Reading the empty set brings the count from 9 down to 0 instead of keeping the earlier
    // value.
    QCOMPARE(int(reading.MeasurementCount), 0);
    QCOMPARE(reading.BatchReference, QStringLiteral("nothing yet"));
}

void DataFileFormatTest::textsTheLayoutCannotCarry()
{
    // Refused where they are typed; if one arrives anyway the file must still
    // read back with every row.
    AppState state;
    state.ActiveSensor = SensorCode::QM5T;
    // The double quote in the reference cannot be carried in the quoted layout and comes back as
    // an apostrophe.
    state.BatchReference = QStringLiteral("say \"hi\"");
    // A path with a quote and a comma must not break the line it is written on; the read still
    // succeeds.
    state.DataFilePath = QStringLiteral("/tmp/a\"b,c.sus");
    state.MeasurementCount = 2;
    QList<QStringList> table { {}, { QString::fromUtf8("\u0142\u00F3d\u017A"), "1" },
        { "x\"y,z", "2" } };
    const QByteArray bytes
        = dataFileBytes(state, cellsOf(table), at(QStringLiteral("01-01-2024 00:00")));
    AppState reading;
    const DataFileContent content = parseDataFile(bytes, reading);
    QCOMPARE(content.outcome, ReadOutcome::Ok);
    // Each double quote became an apostrophe, so the quoted fields still split where they should.
    QCOMPARE(content.batchReference, QStringLiteral("say 'hi'"));
    QCOMPARE(content.activeSensor, QStringLiteral("QM5T"));
    QCOMPARE(int(content.rows.size()), 2);
    // ó is in the code page, ł and ź are not.
    QCOMPARE(content.rows[0][0], QString::fromUtf8("?\u00F3d?"));
    // The comma inside the quoted cell stays, and only the double quote is replaced.
    QCOMPARE(content.rows[1][0], QStringLiteral("x'y,z"));
}

// All 256 bytes decode to 256 characters and encode back to the same bytes, so the table has no
// gaps. The spot checks cover bytes in 0x80 to 0x9F that map elsewhere, the undefined 0x81 that
// maps to its own code point, and bytes above 0x9F that keep their value.
void DataFileFormatTest::windows1252Table()
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = Windows1252::decode(all);
    QCOMPARE(text.size(), 256);
    QCOMPARE(Windows1252::encode(text), all);
    QCOMPARE(text.at(0x80), QChar(0x20AC));
    QCOMPARE(text.at(0x8A), QChar(0x0160));
    QCOMPARE(text.at(0x92), QChar(0x2019));
    QCOMPARE(text.at(0x9F), QChar(0x0178));
    QCOMPARE(text.at(0x81), QChar(0x0081));
    QCOMPARE(text.at(0xE9), QChar(0x00E9));
    QCOMPARE(text.at(0xFF), QChar(0x00FF));
    // No byte of its own: one replacement per character, also outside the BMP.
    QCOMPARE(
        Windows1252::encode(QString::fromUtf8("a\u0142b\U0001F600c\u0080")), QByteArray("a?b?c?"));
}

void DataFileFormatTest::referenceProblem_data()
{
    QTest::addColumn<QString>("reference");
    // An empty shown means the reference must be accepted; otherwise the message must contain it.
    QTest::addColumn<QString>("shown"); // empty: accepted; else a part of the message

    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("ascii with comma") << "Core 3, top"
                                      << "";
    QTest::newRow("western letters and euro")
        << QString::fromUtf8("B\u00FCrde \u00D8 \u20AC \u2019") << "";
    // A double quote is refused outright, since the file could not hold it (see
    // textsTheLayoutCannotCarry).
    QTest::newRow("double quote") << "6\" core"
                                  << "cannot contain a double quote";
    // A refused character is shown in quotes with its code point, e.g. "Ł" (U+0141).
    QTest::newRow("polish letter")
        << QString::fromUtf8("\u0141\u00F3d\u017A") << QString::fromUtf8("\"\u0141\" (U+0141)");
    QTest::newRow("greek") << QString::fromUtf8("\u03C7 value")
                           << QString::fromUtf8("\"\u03C7\" (U+03C7)");
    QTest::newRow("emoji") << QString::fromUtf8("a \U0001F600")
                           << QString::fromUtf8("\"\U0001F600\" (U+1F600)");
    // Invisible: only the code point tells the user what to remove.
    QTest::newRow("zero-width space")
        << QString::fromUtf8("a\u200Bb") << QString::fromUtf8("\"\u200B\" (U+200B)");
    // U+0081 is refused as a reference character even though the codec maps byte 0x81 back and
    // forth.
    QTest::newRow("undefined byte of the code page")
        << QString(QChar(0x81)) << QString::fromUtf8("\"\u0081\" (U+0081)");
}

void DataFileFormatTest::referenceProblem()
{
    QFETCH(QString, reference);
    QFETCH(QString, shown);
    // The :: prefix is needed because inside this slot the unqualified name would find the member
    // function of the same name, not the free function.
    const std::optional<QString> problem
        = ::referenceProblem(reference, QStringLiteral("batch reference"));
    if (shown.isEmpty()) {
        // value_or puts the unexpected message, if any, into the failure output.
        QVERIFY2(!problem, qPrintable(problem.value_or(QString())));
        return;
    }
    QVERIFY(problem);
    // The message names the box the reference was typed in.
    QVERIFY2(problem->startsWith(QStringLiteral("The batch reference ")), qPrintable(*problem));
    QVERIFY2(problem->contains(shown), qPrintable(*problem));
}

void DataFileFormatTest::corpusReplay_data()
{
    QTest::addColumn<QString>("path");
    // The golden files are the fuzzer's seed corpus; fuzz/regressions holds the
    // inputs that once broke the reader.
    for (const char *dir : { GOLDEN_DIR, REGRESSIONS_DIR }) {
        const QDir folder(QString::fromLocal8Bit(dir));
        // QDir::Hidden also lists dot files; .gitattributes is repository metadata, not an input,
        // and is skipped.
        for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden))
            if (name != QLatin1String(".gitattributes"))
                QTest::newRow(qPrintable(name)) << folder.filePath(name);
    }
}

void DataFileFormatTest::corpusReplay()
{
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // checkDataFileInput returns an empty string when the input passes its checks, and otherwise a
    // description that is printed on failure.
    const QString problem = checkDataFileInput(file.readAll());
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

// Uses a size limit during writes: a safe write that fails must leave neither a changed file nor a
// temporary file, while an in-place write leaves what it managed to write.
void DataFileFormatTest::saveReplacesFileOnlyWhenComplete()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("batch.sus"));
    const QByteArray first(300, 'a');
    // writeFileSafely returns nullopt on success and the failure reason otherwise.
    QCOMPARE(writeFileSafely(path, first), std::nullopt);
    const QByteArray second(5000, 'b');
    {
        // The disk fills up while the new file is written: the message names
        // the reason, which the system gives only for the write after the one
        // that stopped part way.
        FileSizeLimit limit(1000);
        QCOMPARE(writeFileSafely(path, second), QStringLiteral("File too large"));
        // Where no file can be made beside it, the file is written in place.
        QCOMPARE(writeFileInPlace(path, second), QStringLiteral("File too large"));
        QFile cut(path);
        QVERIFY(cut.open(QIODevice::ReadOnly));
        // The in-place write stopped at the 1000-byte limit and left exactly that much of the new
        // data.
        QCOMPARE(cut.readAll(), second.left(1000));
        // Writing the 300-byte content in place over the 1000-byte file must leave exactly 300
        // bytes, which the read below confirms: the old tail is removed.
        QCOMPARE(writeFileInPlace(path, first), std::nullopt);
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), first);
    file.close();
    // No half-written temporary file is left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList { "batch.sus" });
    // Without the limit, the same 5000 bytes now replace the file whole.
    QCOMPARE(writeFileSafely(path, second), std::nullopt);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), second);
}

void DataFileFormatTest::saveFailures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("parent is a file") << "parent";
    QTest::newRow("directory in the file's place") << "directory";
    QTest::newRow("folder missing") << "missing";
}

void DataFileFormatTest::saveFailures()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QString path;
    // A plain file stands where the folder should be, so no file can be made under it.
    if (kind == QLatin1String("parent")) {
        QFile plain(dir.filePath(QStringLiteral("plain")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.write("x");
        plain.close();
        path = dir.filePath(QStringLiteral("plain/batch.sus"));
    } else if (kind == QLatin1String("directory")) {
        path = dir.filePath(QStringLiteral("batch.sus"));
        // A folder sits at the file's path, and it must still be a folder after the failed save.
        QVERIFY(QDir().mkdir(path));
    } else {
        // The parent folder does not exist and the save must not create it.
        path = dir.filePath(QStringLiteral("nowhere/batch.sus"));
    }
    const std::optional<QString> failure = writeFileSafely(path, QByteArray("data"));
    QVERIFY(failure);
    // A failure carries a message to show, never an empty one.
    QVERIFY(!failure->isEmpty());
    if (kind == QLatin1String("directory"))
        QVERIFY(QFileInfo(path).isDir());
}

void DataFileFormatTest::readFailures()
{
    QTemporaryDir dir;
    const AppState state;
    // A missing file and a folder both come back as header errors, without a crash or an
    // exception.
    QCOMPARE(readDataFile(dir.filePath(QStringLiteral("missing.sus")), state).outcome,
        ReadOutcome::HeaderError);
    QCOMPARE(readDataFile(dir.path(), state).outcome, ReadOutcome::HeaderError);
    const QString path = dir.filePath(QStringLiteral("qm5t.sus"));
    // The golden file is written through writeFileSafely, so the Ok read also shows that the save
    // kept every byte.
    QCOMPARE(writeFileSafely(path, golden(QStringLiteral("qm5t.sus"))), std::nullopt);
    const DataFileContent content = readDataFile(path, state);
    QCOMPARE(content.outcome, ReadOutcome::Ok);
    QCOMPARE(int(content.rows.size()), 5);
}

void DataFileFormatTest::rowsBeyondTheLimitAreCounted_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("beyond");
    // beyond is the number of rows past 1500 that rowsBeyondLimit must report.
    QTest::newRow("1500 rows") << qm5tWithRows(1500) << 0;
    QTest::newRow("1503 rows") << qm5tWithRows(1503) << 3;
    // A blank line after row 1500 counts as no extra row and, unlike a blank line after the last
    // of 5 rows, causes no section error.
    QTest::newRow("1500 rows and a blank line") << qm5tWithRows(1500) + "\r\n" << 0;
    // Row 1501 is complete and "R1502" is cut short; both count, giving 2, and the cut row causes
    // no section error past the limit.
    QTest::newRow("1501 rows and one cut short") << qm5tWithRows(1501) + "\"R1502\"\r\n" << 2;
    // A last row with no line end is counted all the same, giving 1.
    QTest::newRow("1501 rows, the last without line end") << qm5tWithRows(1501).chopped(2) << 1;
}

void DataFileFormatTest::rowsBeyondTheLimitAreCounted()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, beyond);
    // A default AppState supplies the separators; the generated rows use period decimals.
    const DataFileContent content = parseDataFile(bytes, AppState());
    QCOMPARE(content.outcome, ReadOutcome::Ok);
    QCOMPARE(int(content.rows.size()), 1500);
    QCOMPARE(content.rowsBeyondLimit, beyond);
}

void DataFileFormatTest::onlyRegularFilesAreRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("problem");
    // accessProblem must name the kind of entry found, so the user learns why the file was
    // refused.
    QTest::newRow("named pipe") << "fifo"
                                << "Not a regular file: a named pipe (FIFO)";
    QTest::newRow("device") << "device"
                            << "Not a regular file: a character device";
    QTest::newRow("folder") << "folder"
                            << "Not a regular file: a folder";
}

void DataFileFormatTest::onlyRegularFilesAreRead()
{
    QFETCH(QString, kind);
    QFETCH(QString, problem);
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("batch.sus"));
    // A FifoGuard is made only for the pipe case, and unique_ptr disposes of it when the test
    // ends.
    std::unique_ptr<FifoGuard> fifo;
    if (kind == QLatin1String("fifo")) {
        // Opening it would wait for a writer that never comes.
        fifo = std::make_unique<FifoGuard>(path);
        QVERIFY(fifo->created());
    } else if (kind == QLatin1String("device")) {
        // /dev/null is a character device found on every Unix system, so no device needs to be
        // created.
        path = QStringLiteral("/dev/null");
    } else {
        // A folder made at the file's path stands in the place of the file.
        QVERIFY(QDir().mkdir(path));
    }
    const DataFileContent content = readDataFile(path, AppState());
    if (fifo)
        QVERIFY2(!fifo->unblocked(), "the reader waited on the named pipe");
    QCOMPARE(content.outcome, ReadOutcome::HeaderError);
    // Every kind of non-regular entry gives the same header error and "File open error"; only
    // accessProblem tells them apart.
    QCOMPARE(content.failureText(), QStringLiteral("File open error"));
    QCOMPARE(content.accessProblem, problem);
}

// A save aimed at a named pipe must fail without opening it, and without putting a file in its
// place or leaving a temporary file beside it.
void DataFileFormatTest::saveNeverReplacesAPipe()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("batch.sus"));
    FifoGuard fifo(path);
    QVERIFY(fifo.created());
    const std::optional<QString> failure
        = writeFileSafely(path, golden(QStringLiteral("qm5t.sus")));
    // The failure text is the same one readDataFile gives for a pipe.
    QCOMPARE(failure, QStringLiteral("Not a regular file: a named pipe (FIFO)"));
    QVERIFY(!fifo.unblocked());
    // Still the pipe, not a file renamed over it; nothing left beside it.
    QVERIFY(!QFileInfo(path).isFile());
    QVERIFY(QFileInfo::exists(path));
    // QDir::System is needed in the listing because on Unix QDir lists FIFOs only under that flag.
    // Exactly one entry means the pipe is still there and nothing was added.
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System),
        QStringList { "batch.sus" });
}

void DataFileFormatTest::saveWritesInPlaceWhereNoTemporaryFileFits()
{
    // The longest name a folder entry can have: the file exists and can be
    // written, but "name.XXXXXX" beside it cannot be made, whoever runs this.
    QTemporaryDir dir;
    // 251 'b' plus ".sus" makes 255 characters, the longest name common file systems allow, so a
    // name with a suffix added beside it is too long.
    const QString name = QString(255 - 4, QLatin1Char('b')) + QStringLiteral(".sus");
    const QString path = dir.filePath(name);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // 5000 bytes is more than the golden file, so an in-place write that did not shorten the file
    // would leave old bytes after the new ones.
    file.write(QByteArray(5000, 'x'));
    file.close();
    const QByteArray bytes = golden(QStringLiteral("qm5t.sus"));
    // The safe write still succeeds by writing in place when no temporary file can be made.
    QCOMPARE(writeFileSafely(path, bytes), std::nullopt);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), bytes);
    // Only the file itself is in the folder, so no partly made temporary file was left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList { name });
}

void DataFileFormatTest::saveWritesInPlaceInReadOnlyFolder()
{
    // The test relies on a folder without write permission refusing new files, which the root user
    // can override, so it is skipped for root.
    if (::geteuid() == 0)
        QSKIP("root creates files in a folder without write permission: this needs an "
              "unprivileged user");
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("readonly"));
    QVERIFY(QDir().mkdir(folder));
    const QString path = folder + QStringLiteral("/batch.sus");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("old");
    file.close();
    // Owner read and execute only: existing files in the folder stay writable, but no entry can be
    // added or renamed there.
    QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const QByteArray bytes = golden(QStringLiteral("qm5t.sus"));
    const std::optional<QString> written = writeFileSafely(path, bytes);
    // A new file in that folder is still refused.
    const std::optional<QString> created
        = writeFileSafely(folder + QStringLiteral("/new.sus"), bytes);
    // Write permission is restored before any check, because a failed QCOMPARE returns from the
    // test at once and QTemporaryDir could not then remove the folder.
    QFile::setPermissions(
        folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(written, std::nullopt);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), bytes);
    QVERIFY(created);
    // The refused save left no file behind.
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/new.sus")));
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, with no GUI needed.
QTEST_GUILESS_MAIN(DataFileFormatTest)
#include "tst_datafileformat.moc"
