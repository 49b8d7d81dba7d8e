/*
 * Checks the settings reading by building a store from each input in two ways: the input split at
 * zero bytes into texts for every key, and the raw input written as an INI file. Each store is
 * loaded into empty tables and the state must hold only usable values. That state is then saved
 * and read back through an in-memory map and through a fresh INI file, and every key's text must
 * match. All files go into one scratch folder made once per process.
 */
#include "SettingsFuzzCheck.h"

#include "EmptyTablesState.h"
#include "app/AppState.h"
#include "app/Settings.h"
#include "platform/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

// An in-memory settings store: a key never written reads as the caller's default, and writing a
// key replaces its text.
class MapStore : public SettingsStore {
public:
    QString read(const QString &key, const QString &defaultText) const override
    {
        return values.value(key, defaultText);
    }
    void write(const QString &key, const QString &text) override { values.insert(key, text); }
    QMap<QString, QString> values;
};

QString checkUsable(const AppState &state)
{
    // Both key tables are walked: the main settings and the port devices.
    for (const auto *table : { &settingKeys(), &portDeviceKeys() }) {
        for (const SettingKey &key : *table) {
            if (!isStorable(state, key))
                return QStringLiteral("%1 read as a number that cannot be stored")
                    .arg(QLatin1String(key.key));
            // Separator keys must read as "." or ","; any other text would change how numbers are
            // read or written.
            if (key.texts == SettingKey::Texts::DecimalSeparator) {
                const QString text = settingText(state, key);
                if (text != QLatin1String(".") && text != QLatin1String(","))
                    return QStringLiteral("%1 read as \"%2\"").arg(QLatin1String(key.key), text);
            }
        }
    }
    return QString();
}

// The first key whose text differs between the two states.
QString firstDifference(const AppState &a, const AppState &b)
{
    for (const auto *table : { &settingKeys(), &portDeviceKeys() })
        for (const SettingKey &key : *table)
            if (settingText(a, key) != settingText(b, key))
                return QStringLiteral("%1: \"%2\" saved, \"%3\" read back")
                    .arg(QLatin1String(key.key), settingText(a, key), settingText(b, key));
    return QString();
}

// The same state is saved through both store kinds. A difference after the map shows a save/load
// mismatch, and a difference only after the INI file points to how the file holds the texts.
QString checkStore(const SettingsStore &store, const QString &iniFolder)
{
    AppState loaded = emptyTablesState();
    LoadAllSettings(loaded, store);
    QString problem = checkUsable(loaded);
    if (!problem.isEmpty())
        return problem;

    MapStore saved;
    SaveAllSettings(loaded, saved);
    AppState again = emptyTablesState();
    LoadAllSettings(again, saved);
    problem = firstDifference(loaded, again);
    if (!problem.isEmpty())
        return QStringLiteral("through a store: ") + problem;

    const QString ini = QDir(iniFolder).filePath(QStringLiteral("saved.ini"));
    // The old file is removed first so that keys left by the previous input cannot be read back as
    // if just saved.
    QFile::remove(ini);
    {
        // The block ends this store's life before the same file is opened for reading below.
        QtSettingsStore file(ini);
        if (!SaveAllSettings(loaded, file))
            return QStringLiteral("the INI file could not be written");
    }
    AppState fromFile = emptyTablesState();
    LoadAllSettings(fromFile, QtSettingsStore(ini));
    problem = firstDifference(loaded, fromFile);
    if (!problem.isEmpty())
        return QStringLiteral("through an INI file: ") + problem;
    return QString();
}

// Every input writes and syncs two INI files: in memory (/dev/shm) where there
// is such a folder, since a disk's syncs would be most of the time.
const QString &scratchFolder()
{
    // QTemporaryDir replaces the trailing XXXXXX with random characters, so concurrent fuzz
    // processes get separate folders.
    static QTemporaryDir dir(QFileInfo(QStringLiteral("/dev/shm")).isDir()
            ? QStringLiteral("/dev/shm/ferrodex-fuzz-XXXXXX")
            : QDir::tempPath() + QStringLiteral("/ferrodex-fuzz-XXXXXX"));
    if (!dir.isValid())
        std::abort();
    static const QString path = dir.path();
    return path;
}

} // namespace

QString checkSettingsInput(const QByteArray &bytes)
{
    const QString &folder = scratchFolder();

    // Splitting always yields at least one piece, an empty input giving one empty piece, so the
    // modulo never divides by zero. For "a\0b" the keys receive a, b, a, b and so on in table
    // order.
    const QList<QByteArray> pieces = bytes.split('\0');
    MapStore store;
    int next = 0;
    for (const auto *table : { &settingKeys(), &portDeviceKeys() })
        for (const SettingKey &key : *table)
            store.values.insert(
                QLatin1String(key.key), QString::fromUtf8(pieces.at(next++ % pieces.size())));
    QString problem = checkStore(store, folder);
    if (!problem.isEmpty())
        return QStringLiteral("texts of the keys: ") + problem;

    const QString ini = QDir(folder).filePath(QStringLiteral("input.ini"));
    QFile file(ini);
    // The raw bytes, zero bytes included, become the INI file, so the settings file reader itself
    // is fuzzed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return QStringLiteral("the input INI file could not be written");
    file.close();
    problem = checkStore(QtSettingsStore(ini), folder);
    if (!problem.isEmpty())
        return QStringLiteral("the input as an INI file: ") + problem;
    return QString();
}
