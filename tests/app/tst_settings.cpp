/*
 * Tests how AppState is saved to and loaded from settings stores: the in-memory
 * MemorySettingsStore, the INI-backed QtSettingsStore, and ReportingSettingsStore, which wraps one
 * to report failed saves to a status line and an activity log. settingKeys() drives the checks,
 * and settingText gives each field's stored text, so comparing every key through it covers the
 * whole state at once. The cases cover defaults on first start, the text form of saved values, how
 * stored text is parsed back, which decimal separators are accepted, values that could not be read
 * back, and reporting when the file cannot be written.
 */
#include "app/ActivityLog.h"
#include "app/AppState.h"
#include "app/ReportingSettingsStore.h"
#include "app/Settings.h"
#include "app/Startup.h"
#include "app/StatusLine.h"
#include "platform/SettingsStore.h"
#include "support/Fakes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <limits>

class SettingsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tableHoldsEveryKeyOnceInLoadOrder();
    void firstStartGivesDefaults();
    void defaultsAreWrittenInTextForm_data();
    void defaultsAreWrittenInTextForm();
    void roundTripOfEveryKey();
    void roundTripInCommaLocale();
    void leadingNumberRule_data();
    void leadingNumberRule();
    void avgConfirmReadsBack_data();
    void avgConfirmReadsBack();
    void iniFileHoldsStartupSection();
    void iniRoundTripOfTextsWithCommasAndBlanks();
    void handWrittenIniIsReadAsText();
    void separatorIsPointOrComma_data();
    void separatorIsPointOrComma();
    void valueThatCannotReadBackIsNotSaved_data();
    void valueThatCannotReadBackIsNotSaved();
    void unwritableSettingsFileIsReportedOnce();
};

void SettingsTest::tableHoldsEveryKeyOnceInLoadOrder()
{
    const auto &keys = settingKeys();
    // The table holds 47 keys; positions 0 and 3 and the last one are pinned so that a change in
    // load order shows up here.
    QCOMPARE(int(keys.size()), 47);
    QStringList names;
    for (const SettingKey &k : keys)
        names.append(QString::fromLatin1(k.key));
    QCOMPARE(names.first(), QStringLiteral("DecimalSeparatorScreen"));
    QCOMPARE(names.at(3), QStringLiteral("DecimalSeparatorFileWrite"));
    QCOMPARE(names.last(), QStringLiteral("AvgConfirm"));
    // removeDuplicates returns how many names it dropped, so 0 means each key name appears once.
    QCOMPARE(names.removeDuplicates(), 0);
}

void SettingsTest::firstStartGivesDefaults()
{
    MemorySettingsStore empty;
    AppState state;
    // Spoil every field so that only loading can restore the defaults.
    state.ContainerMSSIG = 0;
    state.ContainerMSCGSG = 0;
    state.Com = 0;
    state.AvgConfirm = false;
    state.QM5DRange = 7;
    // The empty store has none of the keys, so loading must set every field to its default instead
    // of leaving the spoiled value.
    LoadAllSettings(state, empty);
    const AppState fresh;
    for (const SettingKey &k : settingKeys())
        QCOMPARE(settingText(state, k), settingText(fresh, k));
    QCOMPARE(state.ContainerMSSIG, -0.6908f);
    QCOMPARE(state.ContainerMSCGSG, -0.55f);
    QCOMPARE(state.Com, qint16(2));
    QVERIFY(state.AvgConfirm);
}

// clang-format off
void SettingsTest::defaultsAreWrittenInTextForm_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    // Each row gives a key and the exact text a default is saved as: flags as 0, booleans as True,
    // floats without trailing zeros.
    QTest::newRow("separator") << "DecimalSeparatorScreen" << ".";
    QTest::newRow("drift limit") << "QM5TDriftLimit" << "5";
    QTest::newRow("range") << "QM5DRange" << "1";
    QTest::newRow("flag") << "Weight" << "0";
    QTest::newRow("volume") << "ContainerVolume" << "10";
    QTest::newRow("negative") << "ContainerMSSIG" << "-0.6908";
    QTest::newRow("negative 2") << "ContainerMSCGSG" << "-0.55";
    QTest::newRow("com") << "Com" << "2";
    QTest::newRow("baud") << "Baud" << "1200";
    QTest::newRow("alignment") << "Alignment" << "Strata";
    QTest::newRow("boolean") << "AvgConfirm" << "True";
}
// clang-format on

void SettingsTest::defaultsAreWrittenInTextForm()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    MemorySettingsStore store;
    SaveAllSettings(AppState(), store);
    // The 47 keys of the table and the four port devices kept beside it.
    QCOMPARE(store.values.size(), 47 + int(portDeviceKeys().size()));
    // Every default is saved, since each row reads its key back from one full save.
    QCOMPARE(store.values.value(key), text);
}

void SettingsTest::roundTripOfEveryKey()
{
    // Each change moves a field away from its default, across text, float, flag and integer
    // fields, so a key that is not saved or not loaded shows up as a difference.
    AppState changed;
    changed.DecimalSeparatorScreen = QStringLiteral(",");
    changed.QM5DDriftLimit = 2.5f;
    changed.QM5WUnits = QStringLiteral("CGS");
    changed.QM5TRange = 0.1f;
    changed.DTRange = 0.1f;
    changed.Weight = 1;
    changed.Frequency = QStringLiteral("HF");
    changed.ContainerWeight = 12.27f;
    changed.ContainerMSSI = -1.234567f;
    changed.ContainerMSCGS = 0.00002f;
    changed.SensorDiameter = 1.5e7f;
    changed.QM5LIntervalUnits = QStringLiteral("inches");
    changed.CoreDiameter = 63.5f;
    changed.Alignment = QStringLiteral("Core axis");
    changed.Baud = QStringLiteral("9600");
    changed.Com = 4;
    changed.AvgConfirm = false;
    MemorySettingsStore store;
    SaveAllSettings(changed, store);
    AppState loaded;
    LoadAllSettings(loaded, store);
    for (const SettingKey &k : settingKeys())
        QCOMPARE(settingText(loaded, k), settingText(changed, k));
    QCOMPARE(loaded.QM5TRange, 0.1f);
    QCOMPARE(loaded.ContainerMSSI, -1.234567f);
    // Very small and very large values come back too: no exponent is written.
    QCOMPARE(loaded.ContainerMSCGS, 0.00002f);
    QCOMPARE(loaded.SensorDiameter, 1.5e7f);
    // 0.1f is really 0.100000001490116..., but it is saved as the shortest text that reads back to
    // the same float.
    QCOMPARE(store.values.value(QStringLiteral("QM5TRange")), QStringLiteral("0.1"));
}

void SettingsTest::roundTripInCommaLocale()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("ferrodex.ini"));
    {
        QtSettingsStore store(ini);
        AppState state;
        StartUp(state, store, QLocale(QStringLiteral("de_DE")));
        // A German locale gives a comma as the locale separator, yet the saved range below is
        // still written with a point and read back as 0.1.
        QCOMPARE(state.LocaleSeparator, QStringLiteral(","));
        state.QM5DRange = 0.1f;
        SaveAllSettings(state, store);
    }
    QtSettingsStore store(ini);
    QCOMPARE(store.read(QStringLiteral("QM5DRange"), QString()), QStringLiteral("0.1"));
    AppState reloaded;
    StartUp(reloaded, store, QLocale(QStringLiteral("de_DE")));
    QCOMPARE(reloaded.QM5DRange, 0.1f);
}

// clang-format off
void SettingsTest::leadingNumberRule_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("loaded");
    // Stored text is read as its longest leading number: no number gives 0, and trailing text is
    // dropped, so "7.5 units" gives 7.5.
    QTest::newRow("not a number") << "QM5TDriftLimit" << "abc" << "0";
    QTest::newRow("trailing text") << "QM5TDriftLimit" << "7.5 units" << "7.5";
    // A comma is not part of a number, so "0,1" reads as 0 whatever the separator settings are.
    QTest::newRow("comma stops") << "QM5DRange" << "0,1" << "0";
    // Flag fields round, so 0.6 becomes 1; Com accepts a leading blank but reads "COM3" as 0.
    QTest::newRow("flag rounds") << "Weight" << "0.6" << "1";
    QTest::newRow("com integer") << "Com" << " 3" << "3";
    QTest::newRow("com junk") << "Com" << "COM3" << "0";
    QTest::newRow("text kept") << "QM5TUnits" << "weird" << "weird";
    // 2^128: a number, but none a single-precision field can hold.
    QTest::newRow("beyond single precision") << "QM5TDriftLimit"
                                             << "340282366920938463463374607431768211456"
                                             << "5";
    // A number too large for a float keeps the field's default (5, or -0.6908 here) instead of
    // becoming infinite.
    QTest::newRow("beyond single precision, negative default")
        << "ContainerMSSIG"
        << "-340282366920938463463374607431768211456"
        << "-0.6908";
}
// clang-format on

void SettingsTest::leadingNumberRule()
{
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(QString, loaded);
    MemorySettingsStore store;
    store.values.insert(key, stored);
    AppState state;
    LoadAllSettings(state, store);
    // A key missing from the table (a misspelling here or a renamed key) fails
    // rather than leaving nothing compared.
    const auto &keys = settingKeys();
    const auto k = std::find_if(keys.begin(), keys.end(),
        [&key](const SettingKey &candidate) { return QLatin1String(candidate.key) == key; });
    // QVERIFY2 names the missing key in the failure message.
    QVERIFY2(k != keys.end(), qPrintable(key + QStringLiteral(" is not a setting key")));
    QCOMPARE(settingText(state, *k), loaded);
}

// clang-format off
void SettingsTest::avgConfirmReadsBack_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("value");
    QTest::newRow("True") << "True" << true;
    QTest::newRow("False") << "False" << false;
    // Case is ignored on reading, but saving always writes True or False with a capital letter.
    QTest::newRow("lower case") << "false" << false;
}
// clang-format on

void SettingsTest::avgConfirmReadsBack()
{
    QFETCH(QString, stored);
    QFETCH(bool, value);
    MemorySettingsStore store;
    store.values.insert(QStringLiteral("AvgConfirm"), stored);
    AppState state;
    LoadAllSettings(state, store);
    QCOMPARE(state.AvgConfirm, value);
    MemorySettingsStore out;
    SaveAllSettings(state, out);
    QCOMPARE(out.values.value(QStringLiteral("AvgConfirm")),
        value ? QStringLiteral("True") : QStringLiteral("False"));
}

void SettingsTest::iniFileHoldsStartupSection()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("f.ini"));
    {
        QtSettingsStore store(ini);
        FakeBusyPointer busy;
        // The save must leave the fake busy pointer's depth back at 0, so each level it raises
        // during the save is lowered again.
        SaveAllSettings(AppState(), store, &busy);
        QCOMPARE(busy.depth, 0);
    }
    QFile file(ini);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // All keys are written to the [Startup] section, and it comes first in the file.
    QVERIFY(text.startsWith(QStringLiteral("[Startup]")));
    QVERIFY(text.contains(QStringLiteral("ContainerMSSIG=-0.6908")));
    QVERIFY(text.contains(QStringLiteral("AvgConfirm=True")));
}

void SettingsTest::iniRoundTripOfTextsWithCommasAndBlanks()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("f.ini"));
    // Commas and blanks inside text values must come back unchanged through the INI file.
    AppState changed;
    changed.DecimalSeparatorScreen = QStringLiteral(",");
    changed.DecimalSeparatorPrint = QStringLiteral(",");
    changed.DecimalSeparatorFileRead = QStringLiteral(",");
    changed.DecimalSeparatorFileWrite = QStringLiteral(",");
    changed.Alignment = QStringLiteral("Core axis");
    changed.ContainerWeight = 12.5f;
    {
        QtSettingsStore store(ini);
        SaveAllSettings(changed, store);
    }
    QtSettingsStore store(ini);
    AppState loaded;
    LoadAllSettings(loaded, store);
    for (const SettingKey &k : settingKeys())
        QCOMPARE(settingText(loaded, k), settingText(changed, k));
}

void SettingsTest::handWrittenIniIsReadAsText()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("f.ini"));
    QFile file(ini);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The values are written by hand without quotes and must still be read as text; keys that are
    // not in the file keep their defaults, as ContainerMSSIG shows.
    file.write("[Startup]\nDecimalSeparatorScreen=,\nQM5TDriftLimit=2.5\nCom=3\n");
    file.close();
    QtSettingsStore store(ini);
    AppState state;
    LoadAllSettings(state, store);
    QCOMPARE(state.DecimalSeparatorScreen, QStringLiteral(","));
    QCOMPARE(state.QM5TDriftLimit, 2.5f);
    QCOMPARE(state.Com, qint16(3));
    QCOMPARE(state.ContainerMSSIG, -0.6908f);
}

// clang-format off
void SettingsTest::separatorIsPointOrComma_data()
{
    // The value as the INI file holds it, and the separator it gives.
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QString>("separator");
    QTest::newRow("point") << QByteArray(".") << ".";
    QTest::newRow("comma") << QByteArray(",") << ",";
    // Only a point or a comma, quoted or not, is accepted; any other text, including an empty one
    // or a comma after a blank, gives a point.
    QTest::newRow("quoted comma") << QByteArray("\",\"") << ",";
    // "2.2" would be shown and saved as "22".
    QTest::newRow("empty") << QByteArray("") << ".";
    QTest::newRow("empty quotes") << QByteArray("\"\"") << ".";
    QTest::newRow("semicolon") << QByteArray(";") << ".";
    QTest::newRow("letter") << QByteArray("x") << ".";
    QTest::newRow("two points") << QByteArray("..") << ".";
    QTest::newRow("comma after a blank") << QByteArray("\" ,\"") << ".";
    QTest::newRow("digit") << QByteArray("1") << ".";
}
// clang-format on

void SettingsTest::separatorIsPointOrComma()
{
    QFETCH(QByteArray, written);
    QFETCH(QString, separator);
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("f.ini"));
    QFile file(ini);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Startup]\n");
    for (const char *key : { "DecimalSeparatorScreen", "DecimalSeparatorPrint",
             "DecimalSeparatorFileRead", "DecimalSeparatorFileWrite" })
        file.write(QByteArray(key) + '=' + written + '\n');
    file.close();
    QtSettingsStore store(ini);
    AppState state;
    // Setting "?" first means each separator must be assigned by loading, even when the point is
    // the answer.
    state.DecimalSeparatorScreen = state.DecimalSeparatorPrint = state.DecimalSeparatorFileRead
        = state.DecimalSeparatorFileWrite = QStringLiteral("?");
    LoadAllSettings(state, store);
    QCOMPARE(state.DecimalSeparatorScreen, separator);
    QCOMPARE(state.DecimalSeparatorPrint, separator);
    QCOMPARE(state.DecimalSeparatorFileRead, separator);
    QCOMPARE(state.DecimalSeparatorFileWrite, separator);
}

// clang-format off
void SettingsTest::valueThatCannotReadBackIsNotSaved_data()
{
    QTest::addColumn<float>("value");
    // 2^128 typed as a drift level is infinite in single precision.
    QTest::newRow("2^128") << float(340282366920938463463374607431768211456.0);
    QTest::newRow("minus infinity") << -std::numeric_limits<float>::infinity();
    QTest::newRow("not a number") << std::numeric_limits<float>::quiet_NaN();
}
// clang-format on

void SettingsTest::valueThatCannotReadBackIsNotSaved()
{
    QFETCH(float, value);
    MemorySettingsStore store;
    store.values.insert(QStringLiteral("QM5TDriftLimit"), QStringLiteral("2.5"));
    AppState state;
    state.QM5TDriftLimit = value;
    state.QM5DDriftLimit = 7;
    // The save still reports success; only the unsaveable key is skipped, and the value stored
    // earlier stays.
    QVERIFY(SaveAllSettings(state, store));
    // The stored value stays; every other key is saved.
    QCOMPARE(store.values.value(QStringLiteral("QM5TDriftLimit")), QStringLiteral("2.5"));
    QCOMPARE(store.values.value(QStringLiteral("QM5DDriftLimit")), QStringLiteral("7"));
    AppState loaded;
    LoadAllSettings(loaded, store);
    QCOMPARE(loaded.QM5TDriftLimit, 2.5f);
}

void SettingsTest::unwritableSettingsFileIsReportedOnce()
{
    QTemporaryDir dir;
    // A file stands where the settings folder should be: no one can write there.
    const QString folder = dir.filePath(QStringLiteral("config"));
    // Removes any folder and puts a plain file in its place, so the settings file inside it cannot
    // be written; it returns whether that file could be created.
    const auto block = [&folder] {
        QDir(folder).removeRecursively();
        QFile blocker(folder);
        return blocker.open(QIODevice::WriteOnly);
    };
    QVERIFY(block());
    QtSettingsStore ini(folder + QStringLiteral("/ferrodex.ini"));
    ActivityLog log(dir.filePath(QStringLiteral("ferrodex.log")));
    ReportingSettingsStore store(ini, ini.fileName(), &log);
    RecordingStatusLine status;
    store.setStatusLine(&status);
    const QString failure = QStringLiteral("Settings could not be saved to ") + ini.fileName();
    // The failure text can be read before any save has failed.
    QCOMPARE(store.failureText(), failure);

    AppState state;
    state.QM5TDriftLimit = 2.5f;
    QVERIFY(!SaveAllSettings(state, store));
    // A second failed save adds nothing to the status history: one failure is reported once.
    QVERIFY(!SaveAllSettings(state, store));
    QCOMPARE(status.history, QStringList { failure });

    // The folder can be written again: the session's settings reach the file.
    QFile::remove(folder);
    QVERIFY(QDir().mkdir(folder));
    // Saving again after the folder is back succeeds and adds no message.
    QVERIFY(SaveAllSettings(state, store));
    QCOMPARE(status.history, QStringList { failure });
    // A fresh store reading the file confirms that the value was really written.
    QCOMPARE(QtSettingsStore(ini.fileName()).read(QStringLiteral("QM5TDriftLimit"), QString()),
        QStringLiteral("2.5"));

    // A new failure is told again.
    QVERIFY(block());
    QVERIFY(!SaveAllSettings(state, store));
    // A failure after a success counts as new and is reported again.
    QCOMPARE(status.history, (QStringList { failure, failure }));
    QFile file(log.path());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The log must hold one line per reported failure, so two, and none for the repeated one.
    QCOMPARE(QString::fromUtf8(file.readAll()).count(QStringLiteral(" settings: ") + failure), 2);
}

QTEST_GUILESS_MAIN(SettingsTest)
#include "tst_settings.moc"
