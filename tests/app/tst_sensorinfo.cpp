/*
 * Checks the sensor table from sensorTable() and sensorInfo() against sources that do not read it:
 * the member pointers of settingKeys(), golden data files under GOLDEN_DIR, and headings written
 * out by hand per sensor. Two helpers support this: keyOf turns a settings field pointer back into
 * its key name, and fileLines splits a quoted, comma-separated data file into field lists. Each
 * data-driven slot is paired with a _data function whose columns it reads back with QFETCH in the
 * same order and types.
 */
#include "app/AppState.h"
#include "app/SensorInfo.h"
#include "app/Settings.h"

#include <QFile>
#include <QTest>

// Registers the enum as a metatype so it can be a QTest::addColumn type and be read back by QFETCH
// in headingsReadingsAndPlots.
Q_DECLARE_METATYPE(SensorKind)

// The sensor table against sources that do not read it: the settings key
// table, the data files the program has always written, and the headings and
// plots the windows and printouts showed before they read the table.
class SensorInfoTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyDataSetHasOneEntry();
    void settingsAreTheSensorsKeys_data();
    void settingsAreTheSensorsKeys();
    void columnsAndParametersAgreeWithDataFiles_data();
    void columnsAndParametersAgreeWithDataFiles();
    void headingsReadingsAndPlots_data();
    void headingsReadingsAndPlots();
};

namespace {

// The settings key that stores `field`; empty for a null field.
template <class T> QString keyOf(T AppState::*field)
{
    // A null pointer means the sensor has no such setting; the empty string lets callers compare
    // it against QString() the same way they compare a key name.
    if (!field)
        return QString();
    for (const SettingKey &key : settingKeys()) {
        // get_if only matches entries whose variant holds a pointer to a member of the same type
        // T, so a float field is never compared with a QString entry.
        const auto *held = std::get_if<T AppState::*>(&key.field);
        if (held && *held == field)
            return QString::fromLatin1(key.key);
    }
    // This text matches neither a key name nor the empty string, so a field that is not in the key
    // table fails the comparison instead of passing as if it were null.
    return QStringLiteral("(no key)");
}

// A data file's lines as lists of field texts.
QList<QStringList> fileLines(const QString &path)
{
    QFile file(path);
    // An unreadable file gives no lines, and the caller's size check then fails.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QStringList> lines;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromLatin1(raw).trimmed();
        // Trimming also removes a carriage return left by a CRLF line, and the empty piece after
        // the final newline is skipped.
        if (line.isEmpty())
            continue;
        // Each line is taken to be wrapped in double quotes with fields joined by "," so, for
        // example, "Sensor","QM5T" loses its outer quotes and splits into Sensor and QM5T.
        QStringList fields = line.mid(1, line.size() - 2).split(QStringLiteral("\",\""));
        lines.append(fields);
    }
    return lines;
}

} // namespace

void SensorInfoTest::everyDataSetHasOneEntry()
{
    const std::vector<SensorInfo> &table = sensorTable();
    // Seven entries: the six codes checked below plus the entry that the second loop reaches for
    // every other text.
    QCOMPARE(int(table.size()), 7);
    for (const QString &code : { SensorCode::QM5T, SensorCode::QM5D, SensorCode::QM5F,
             SensorCode::QM5L, SensorCode::QM5S, SensorCode::QM5W }) {
        const SensorInfo &info = sensorInfo(code);
        QCOMPARE(info.code, code);
        // Looking up by the entry's own section must return the same object, compared by address,
        // so no two entries share a section.
        QCOMPARE(&sensorInfo(info.section), &info);
        QVERIFY(SensorCode::isSensor(code));
    }
    // Any other ActiveSensor is a drift test: the named ones, a lower-case code
    // and nothing open.
    for (const QString &other : { QStringLiteral("DriftTest - QM5L"), QStringLiteral("qm5t"),
             QString(), QStringLiteral("QM5") }) {
        // The lookup is exact and case sensitive: a lower-case code, a bare prefix and an empty
        // text all fall to the drift-test section.
        QCOMPARE(sensorInfo(other).section, DataSection::DriftTest);
        QVERIFY(!SensorCode::isSensor(other));
    }
}

void SensorInfoTest::settingsAreTheSensorsKeys_data()
{
    QTest::addColumn<QString>("activeSensor");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<bool>("profile");
    QTest::addColumn<QStringList>("containerKeys");
    // An empty list makes value(0..2) return empty strings, so all three container fields must be
    // null for that sensor.
    const QStringList none;
    QTest::newRow("QM5T") << "QM5T"
                          << "QM5T" << false << none;
    QTest::newRow("QM5D") << "QM5D"
                          << "QM5D" << false
                          << QStringList { "MeasureContainer", "ContainerMSSI", "ContainerMSCGS" };
    QTest::newRow("QM5F") << "QM5F"
                          << "QM5F" << false
                          << QStringList { "MeasureContainerG", "ContainerMSSIG",
                                 "ContainerMSCGSG" };
    QTest::newRow("QM5L") << "QM5L"
                          << "QM5L" << true << none;
    QTest::newRow("QM5S") << "QM5S"
                          << "QM5S" << true << none;
    QTest::newRow("QM5W") << "QM5W"
                          << "QM5W" << true << none;
    // The drift test uses the DT key prefix, has no profile interval and no container keys.
    QTest::newRow("drift test") << "DriftTest - QM5W"
                                << "DT" << false << none;
}

// Each field of a sensor's settings is the one its settings key names: a table
// entry pointing at another sensor's range would measure with the wrong factor.
void SensorInfoTest::settingsAreTheSensorsKeys()
{
    QFETCH(QString, activeSensor);
    QFETCH(QString, prefix);
    QFETCH(bool, profile);
    QFETCH(QStringList, containerKeys);
    const SensorSettings &set = sensorInfo(activeSensor).settings;
    // The drift test is told apart by its prefix because it alone has no drift limit key.
    const bool drift = prefix == QLatin1String("DT");

    QCOMPARE(keyOf(set.units), prefix + QStringLiteral("Units"));
    QCOMPARE(keyOf(set.range), prefix + QStringLiteral("Range"));
    QCOMPARE(keyOf(set.driftLimit), drift ? QString() : prefix + QStringLiteral("DriftLimit"));
    // Only the profile sensors (QM5L, QM5S, QM5W) carry interval fields; for the others both must
    // be null.
    QCOMPARE(keyOf(set.interval), profile ? prefix + QStringLiteral("Interval") : QString());
    QCOMPARE(
        keyOf(set.intervalUnits), profile ? prefix + QStringLiteral("IntervalUnits") : QString());
    // For QM5F, for example, the three fields must be stored under MeasureContainerG,
    // ContainerMSSIG and ContainerMSCGSG, in that order.
    QCOMPARE(keyOf(set.containerCorrection), containerKeys.value(0));
    QCOMPARE(keyOf(set.containerSI), containerKeys.value(1));
    QCOMPARE(keyOf(set.containerCGS), containerKeys.value(2));
}

void SensorInfoTest::columnsAndParametersAgreeWithDataFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("labelsAsInTable");
    for (const char *name : { "qm5t.sus", "qm5d_mass.sus", "qm5f.sus", "qm5l.sus", "qm5s.sus",
             "qm5w.sus", "drifttest.sus" })
        QTest::newRow(name) << QString::fromLatin1(name) << true;
    // A volume-specific QM5D file names two of its lines after the volume.
    QTest::newRow("qm5d_volume.sus") << QStringLiteral("qm5d_volume.sus") << false;
}

// The data files written before the table existed: their parameter lines,
// column headings and row widths per sensor.
void SensorInfoTest::columnsAndParametersAgreeWithDataFiles()
{
    QFETCH(QString, file);
    QFETCH(bool, labelsAsInTable);
    // GOLDEN_DIR must expand to a string literal for this concatenation to compile.
    const QList<QStringList> lines = fileLines(QStringLiteral(GOLDEN_DIR "/") + file);
    // At least ten lines are needed for the fixed positions below: the sensor line at index 6,
    // parameters from 7, then the rule, the headings and rows.
    QVERIFY(lines.size() > 9);
    QCOMPARE(lines[6].value(0), QStringLiteral("Sensor"));
    // The entry is looked up by the code written in the file, not by the row name.
    const SensorInfo &info = sensorInfo(lines[6].value(1));
    const bool mass = file != QLatin1String("qm5d_volume.sus");

    int line = 7;
    QStringList labels;
    // Parameter lines are the ones with exactly two fields; the loop stops at the first line of
    // another width.
    while (line < lines.size() && lines[line].size() == 2)
        labels.append(lines[line++].first());
    QStringList tableLabels;
    for (const FileParameter &p : info.fileParameters)
        tableLabels.append(QString::fromLatin1(p.label));
    if (labelsAsInTable)
        QCOMPARE(labels, tableLabels);
    else
        QCOMPARE(labels.size(), tableLabels.size());

    // value() returns an empty entry past the end, so a file without the dashed rule fails here
    // instead of indexing out of range.
    QVERIFY(lines.value(line).value(0).startsWith(QLatin1Char('-')));
    const QStringList headings = lines.value(line + 1);
    QStringList tableHeadings;
    for (const SensorColumn &column : info.columns)
        tableHeadings.append(
            column.massSpecificOnly && !mass ? QStringLiteral("Volume") : column.fileHeading);
    QCOMPARE(headings, tableHeadings);
    // Every data row must have exactly as many fields as the table has columns.
    for (int row = line + 2; row < lines.size(); ++row)
        QCOMPARE(lines[row].size(), info.columnCount());
}

void SensorInfoTest::headingsReadingsAndPlots_data()
{
    QTest::addColumn<QString>("activeSensor");
    QTest::addColumn<QStringList>("screen");
    QTest::addColumn<QStringList>("print");
    QTest::addColumn<std::vector<int>>("readings");
    QTest::addColumn<SensorKind>("kind");
    QTest::addColumn<bool>("hasPlot");
    QTest::newRow("QM5T") << "QM5T" << QStringList { "Sample", "Sus" }
                          << QStringList { "Sample", "Sus" } << std::vector<int> { 1 }
                          << SensorKind::Batch << false;
    // QM5D is the only sensor whose printed headings differ from the on-screen ones.
    QTest::newRow("QM5D") << "QM5D" << QStringList { "Sample", "Weight", "LF", "HF", "fd%" }
                          << QStringList { "Sample", "Weight", "LF sus", "HF sus", "Freq.Dep.%" }
                          << std::vector<int> { 2, 3 } << SensorKind::Batch << false;
    QTest::newRow("QM5F") << "QM5F" << QStringList { "Sample", "Fill Height", "Sus" }
                          << QStringList { "Sample", "Fill Height", "Sus" }
                          << std::vector<int> { 2 } << SensorKind::Batch << false;
    QTest::newRow("QM5L") << "QM5L" << QStringList { "Depth", "Value" }
                          << QStringList { "Depth", "Value" } << std::vector<int> { 1 }
                          << SensorKind::Profile << true;
    QTest::newRow("QM5S") << "QM5S" << QStringList { "Position", "Value" }
                          << QStringList { "Position", "Value" } << std::vector<int> { 1 }
                          << SensorKind::Profile << true;
    QTest::newRow("QM5W") << "QM5W" << QStringList { "Depth", "Value" }
                          << QStringList { "Depth", "Value" } << std::vector<int> { 1 }
                          << SensorKind::Profile << true;
    QTest::newRow("drift test") << "DriftTest - QM5D"
                                << QStringList { "Reference", "Time", "Value" }
                                << QStringList { "Reference", "Time", "Value" }
                                << std::vector<int> { 2 } << SensorKind::DriftTest << true;
}

// What the windows headed, the listing printed and the menus offered per
// sensor before they read the table (a mass-specific QM5D data set).
void SensorInfoTest::headingsReadingsAndPlots()
{
    QFETCH(QString, activeSensor);
    QFETCH(QStringList, screen);
    QFETCH(QStringList, print);
    QFETCH(std::vector<int>, readings);
    QFETCH(SensorKind, kind);
    QFETCH(bool, hasPlot);
    const SensorInfo &info = sensorInfo(activeSensor);
    QStringList shown;
    QStringList printed;
    for (const SensorColumn &column : info.columns) {
        shown.append(column.heading);
        printed.append(column.printHeading);
    }
    QCOMPARE(shown, screen);
    QCOMPARE(printed, print);
    // Reading columns are zero-based indices into columns: for QM5D {2, 3} are LF and HF, and for
    // the drift test {2} is Value.
    QCOMPARE(info.readingColumns(), readings);
    QCOMPARE(info.kind, kind);
    QCOMPARE(info.hasPlot, hasPlot);
    // Only the QM5D's weight column is left out of volume-specific data sets.
    for (int c = 0; c < info.columnCount(); ++c)
        QCOMPARE(
            info.columns[size_t(c)].massSpecificOnly, activeSensor == SensorCode::QM5D && c == 1);
}

// The test needs no GUI, so it runs under a core application without a display.
QTEST_GUILESS_MAIN(SensorInfoTest)
#include "tst_sensorinfo.moc"
