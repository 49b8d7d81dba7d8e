#include "datafile/RecoveryFile.h"

#include "app/NumberText.h"
#include "datafile/DataFileIO.h"
#include "platform/FileAccess.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>

namespace {

const QByteArray NotesHeading = QByteArrayLiteral("Ferrodex recovery notes");
// A notes file is a few hundred bytes; 1500 uncorrected rows take under 8 kB.
constexpr qint64 MaxNotesBytes = 64 * 1024;
const QString DataName = QStringLiteral("recovery.sus");
const QString NotesName = QStringLiteral("recovery.notes");
const QString LockName = QStringLiteral("recovery.lock");

QByteArray checksumOf(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
}

std::optional<QByteArray> readWhole(const QString &path, qint64 limit, QString *problem)
{
    QFile file(path);
    if (const auto failure = FileAccess::open(file, QIODevice::ReadOnly)) {
        if (problem)
            *problem = *failure;
        return std::nullopt;
    }
    // read(limit) would first reserve `limit` bytes (64 MB for a data file of a
    // few kB): only what the file holds is asked for.
    QByteArray bytes = file.read(qBound(qint64(0), file.size(), limit));
    if (file.error() != QFileDevice::NoError) {
        if (problem)
            *problem = file.errorString();
        return std::nullopt;
    }
    return bytes;
}

// The place label and unit of a profile section's rows ("Depth", "mm"); a
// section without places has the heading of its first column and no unit.
std::pair<QString, QString> placeWords(const AppState &state)
{
    const SensorInfo &info = sensorInfo(state.ActiveSensor);
    const QString label = columnHeadings(info.section, state).value(0);
    if (!info.settings.intervalUnits)
        return { label, QString() };
    return { label, state.*info.settings.intervalUnits };
}

} // namespace

QString RecoveryFile::defaultFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    return folder;
}

RecoveryFile::RecoveryFile(QString folder)
    : m_folder(std::move(folder))
{ }

RecoveryFile::~RecoveryFile() = default;

QString RecoveryFile::dataPath() const
{
    return QDir(m_folder).filePath(DataName);
}

QString RecoveryFile::notesPath() const
{
    return QDir(m_folder).filePath(NotesName);
}

bool RecoveryFile::claim()
{
    if (claimed())
        return true;
    if (!QDir().mkpath(m_folder))
        return false;
    auto lock = std::make_unique<QLockFile>(QDir(m_folder).filePath(LockName));
    // Held for the whole run: a lock is stale only when its program is gone,
    // never because it is old.
    lock->setStaleLockTime(0);
    bool taken = lock->tryLock(0);
    // The process number in a lock left by a crash may belong to another
    // program by now. Removing the file succeeds only when no running program
    // holds its lock.
    if (!taken && lock->error() == QLockFile::LockFailedError && lock->removeStaleLockFile())
        taken = lock->tryLock(0);
    if (!taken)
        return false;
    m_lock = std::move(lock);
    return true;
}

bool RecoveryFile::claimed() const
{
    return m_lock && m_lock->isLocked();
}

bool RecoveryFile::exists() const
{
    return QFileInfo::exists(dataPath());
}

std::optional<QString> RecoveryFile::write(
    const AppState &state, const CellText &cells, const RecoveryNotes &notes)
{
    if (!QDir().mkpath(m_folder))
        return QStringLiteral("The folder %1 cannot be made.")
            .arg(QDir::toNativeSeparators(m_folder));
    // The data file first: should the program end between the two writes, the
    // newest data is on disk and the checksum tells that the notes are older.
    const QByteArray data = dataFileBytes(state, cells, notes.changedAt);
    if (const auto failure = writeFileSafely(dataPath(), data))
        return failure;
    const int rows = qBound(0, int(state.MeasurementCount), MaxRows);
    return writeFileSafely(
        notesPath(), recoveryNotesBytes(notes, state.DecimalSeparatorFileWrite, rows, data));
}

RecoveredDataSet RecoveryFile::read(const AppState &state) const
{
    RecoveredDataSet found;
    std::optional<ParsedRecoveryNotes> parsed;
    if (const auto notesBytes = readWhole(notesPath(), MaxNotesBytes, nullptr))
        parsed = parseRecoveryNotes(*notesBytes);

    QString problem;
    const std::optional<QByteArray> bytes = readWhole(dataPath(), MaxDataFileBytes, &problem);
    if (!bytes) {
        found.problem = problem;
        return found;
    }
    // Numbers are read with the separator they were written with, whatever the
    // file-read setting says now.
    AppState reading = state;
    reading.DecimalSeparatorFileRead = parsed ? parsed->separator : state.DecimalSeparatorFileWrite;
    found.content = parseDataFile(*bytes, reading);
    if (found.content.outcome != ReadOutcome::Ok) {
        found.problem = found.content.failureText();
        return found;
    }

    found.notesMatch = parsed && parsed->checksum == checksumOf(*bytes);
    const int count = int(found.content.rows.size());
    int rowsKnown = 0;
    if (parsed) {
        found.notes = parsed->notes;
        rowsKnown = parsed->rows;
    }
    if (!found.notesMatch) {
        // The data file was written after the notes: its change is newer.
        found.notes.changedAt = QFileInfo(dataPath()).lastModified();
    }
    for (int row : std::as_const(found.notes.uncorrectedRows))
        if (row >= 1 && row <= count)
            found.uncorrectedRows.append(row);
    if (!found.notesMatch && isProfileSection(found.content.section())) {
        for (int row = qMax(rowsKnown, 0) + 1; row <= count; ++row)
            if (!found.uncorrectedRows.contains(row))
                found.uncorrectedRows.append(row);
    }
    // Ascending and each once, as the restore describes them in runs: notes
    // written by hand or damaged may list a row twice or out of order, and a
    // row they name may lie past the rows guessed above.
    std::sort(found.uncorrectedRows.begin(), found.uncorrectedRows.end());
    found.uncorrectedRows.erase(
        std::unique(found.uncorrectedRows.begin(), found.uncorrectedRows.end()),
        found.uncorrectedRows.end());
    return found;
}

std::optional<QString> RecoveryFile::keepAside(const QDateTime &stamp, QString *keptAs)
{
    const QDir dir(m_folder);
    const QString base
        = QStringLiteral("recovered-") + stamp.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString dataTarget;
    QString notesTarget;
    for (int n = 1;; ++n) {
        const QString name = n == 1 ? base : base + QLatin1Char('-') + QString::number(n);
        dataTarget = dir.filePath(name + QStringLiteral(".sus"));
        notesTarget = dir.filePath(name + QStringLiteral(".notes"));
        if (!QFileInfo::exists(dataTarget) && !QFileInfo::exists(notesTarget))
            break;
    }
    QFile data(dataPath());
    if (!data.rename(dataTarget))
        return data.errorString();
    // Notes that cannot be moved are left for the next write to replace.
    if (QFileInfo::exists(notesPath()))
        QFile::rename(notesPath(), notesTarget);
    FileAccess::syncFolder(m_folder);
    if (keptAs)
        *keptAs = dataTarget;
    return std::nullopt;
}

void RecoveryFile::remove()
{
    // The data file first: notes left alone are removed at the next start.
    QFile::remove(dataPath());
    QFile::remove(notesPath());
    FileAccess::syncFolder(m_folder);
}

void RecoveryFile::removeStrayNotes()
{
    if (!exists() && QFileInfo::exists(notesPath()))
        QFile::remove(notesPath());
}

QByteArray recoveryNotesBytes(
    const RecoveryNotes &notes, const QString &separator, int rows, const QByteArray &dataBytes)
{
    QByteArray text = NotesHeading + '\n';
    const auto line = [&text](const char *key, const QByteArray &value) {
        text += key;
        text += '=';
        text += value;
        text += '\n';
    };
    line("Changed", notes.changedAt.toString(Qt::ISODateWithMs).toLatin1());
    line("Separator", separator.toUtf8());
    line("Rows", QByteArray::number(rows));
    line("Checksum", checksumOf(dataBytes));
    // Any character a path may hold, line breaks too, as %XX.
    line("SavedPath", QUrl::toPercentEncoding(notes.savedPath, "/"));
    line("Saved", notes.saved ? "1" : "0");
    QByteArray list;
    for (int row : notes.uncorrectedRows) {
        if (!list.isEmpty())
            list += ',';
        list += QByteArray::number(row);
    }
    line("Uncorrected", list);
    return text;
}

std::optional<ParsedRecoveryNotes> parseRecoveryNotes(const QByteArray &bytes)
{
    const QList<QByteArray> lines = bytes.split('\n');
    if (lines.isEmpty() || lines.first() != NotesHeading)
        return std::nullopt;
    QHash<QByteArray, QByteArray> values;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype equals = lines[i].indexOf('=');
        if (equals > 0)
            values.insert(lines[i].left(equals), lines[i].mid(equals + 1));
    }
    for (const char *key :
        { "Changed", "Separator", "Rows", "Checksum", "SavedPath", "Saved", "Uncorrected" })
        if (!values.contains(key))
            return std::nullopt;

    ParsedRecoveryNotes parsed;
    parsed.notes.changedAt
        = QDateTime::fromString(QString::fromLatin1(values.value("Changed")), Qt::ISODateWithMs);
    parsed.separator = QString::fromUtf8(values.value("Separator"));
    bool rowsOk = false;
    parsed.rows = values.value("Rows").toInt(&rowsOk);
    parsed.checksum = values.value("Checksum");
    parsed.notes.savedPath = QUrl::fromPercentEncoding(values.value("SavedPath"));
    const QByteArray saved = values.value("Saved");
    parsed.notes.saved = saved == "1";
    if (!parsed.notes.changedAt.isValid()
        || (parsed.separator != QLatin1String(".") && parsed.separator != QLatin1String(","))
        || !rowsOk || parsed.rows < 0 || parsed.rows > MaxRows || parsed.checksum.size() != 32
        || (saved != "1" && saved != "0"))
        return std::nullopt;
    const QByteArray list = values.value("Uncorrected");
    if (!list.isEmpty()) {
        for (const QByteArray &item : list.split(',')) {
            bool ok = false;
            const int row = item.toInt(&ok);
            if (!ok || row < 1 || row > MaxRows)
                return std::nullopt;
            parsed.notes.uncorrectedRows.append(row);
        }
    }
    return parsed;
}

QString describeRows(
    const AppState &state, const QList<int> &rows, const CellText &cells, int maxLines)
{
    const auto [label, unit] = placeWords(state);
    const auto place = [&](int row) { return ToScreenText(state, cells(row, 0)); };
    const QString unitText = unit.isEmpty() ? QString() : QLatin1Char(' ') + unit;
    QStringList lines;
    int described = 0;
    for (qsizetype i = 0; i < rows.size() && lines.size() < maxLines;) {
        qsizetype last = i;
        while (last + 1 < rows.size() && rows[last + 1] == rows[last] + 1)
            ++last;
        const int first = rows[i];
        const int end = rows[last];
        if (first == end)
            lines.append(QStringLiteral("%1 %2%3 (row %4)")
                             .arg(label, place(first), unitText, QString::number(first)));
        else
            lines.append(QStringLiteral("%1 %2 to %3%4 (rows %5 to %6)")
                             .arg(label, place(first), place(end), unitText, QString::number(first),
                                 QString::number(end)));
        described += int(last - i + 1);
        i = last + 1;
    }
    const int more = int(rows.size()) - described;
    if (more > 0)
        lines.append(more == 1 ? QStringLiteral("and 1 more row")
                               : QStringLiteral("and %1 more rows").arg(more));
    return lines.join(QStringLiteral("\r\n"));
}
