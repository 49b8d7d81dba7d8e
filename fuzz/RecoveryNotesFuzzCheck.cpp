/*
 * Checks recovery notes in two ways: the notes parser on its own, and a full folder read beside a
 * fixed data file. The data file is written once into a temporary folder that lives for the whole
 * process. For each input, placeholder checksum lines are first replaced by the data file's real
 * MD5. Notes that parse must hold values in range and come back unchanged after being written and
 * parsed again. The notes file is then overwritten with the input and the folder is read, restored
 * and described, whether or not the notes parsed.
 */
#include "RecoveryNotesFuzzCheck.h"

#include "EmptyTablesState.h"
#include "app/AppState.h"
#include "datafile/DataFileFormat.h"
#include "datafile/RecoveryFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

// A core log of five readings, the last three awaiting correction when kept.
const QByteArray KeptDataFile
    = QByteArrayLiteral("\"Kestrand Instruments Ferrodex File\"\r\n"
                        "\"--------------------------------------------------------------\"\r\n"
                        "\"23-07-2024 10:07\",\"\",\"Ferrodex 32/2.44\"\r\n"
                        "\"--------------------------------------------------------------\"\r\n"
                        "\"Core 12\"\r\n"
                        "\"--------------------------------------------------------------\"\r\n"
                        "\"Sensor\",\"QM5L\"\r\n"
                        "\"Range\",\"1\"\r\n"
                        "\"Units\",\"SI\"\r\n"
                        "\"Drift Limit\",\"5\"\r\n"
                        "\"DiameterCorrection\",\"1\"\r\n"
                        "\"Core Diameter\",\"100\"\r\n"
                        "\"Sensor Diameter\",\"125\"\r\n"
                        "\"Interval\",\"25\"\r\n"
                        "\"IntervalUnits\",\"mm\"\r\n"
                        "\"--------------------------------------------------------------\"\r\n"
                        "\"Depth\",\"Value\"\r\n"
                        "\"0\",\"10.5\"\r\n"
                        "\"25\",\"11.0\"\r\n"
                        "\"50\",\"-3.2\"\r\n"
                        "\"75\",\"4.4\"\r\n"
                        "\"100\",\"0.0\"\r\n");

// The recovery folder, made once per process with the data file in it.
const RecoveryFile &recoveryFolder()
{
    // Function statics are built in the order they are declared, so the folder exists before the
    // RecoveryFile takes its path. The data file is written once, after both exist.
    static QTemporaryDir dir;
    static RecoveryFile file(dir.path());
    static const bool written = [] {
        QFile data(file.dataPath());
        // Every later check reads this data file, so a folder or write failure ends the process
        // rather than reporting a false problem for each input.
        if (!dir.isValid() || !data.open(QIODevice::WriteOnly)
            || data.write(KeptDataFile) != KeptDataFile.size())
            std::abort();
        return true;
    }();
    (void)written;
    return file;
}

// True only for strictly rising rows, so a repeat or a step back fails: [1,3,3] and [2,1] fail,
// [1,2,5] passes, and an empty or one-element list passes.
bool ascendingOnce(const QList<int> &rows)
{
    for (qsizetype i = 1; i < rows.size(); ++i)
        if (rows[i] <= rows[i - 1])
            return false;
    return true;
}

QString checkParsed(const ParsedRecoveryNotes &parsed)
{
    // The separator, row count, change moment and each uncorrected row (1 to MaxRows) are checked
    // before the round trip, so a bad value is named directly rather than shown as a difference
    // after writing.
    if (parsed.separator != QLatin1String(".") && parsed.separator != QLatin1String(","))
        return QStringLiteral("separator \"%1\"").arg(parsed.separator);
    if (parsed.rows < 0 || parsed.rows > MaxRows)
        return QStringLiteral("row count %1").arg(parsed.rows);
    if (!parsed.notes.changedAt.isValid())
        return QStringLiteral("no moment of the change");
    for (int row : parsed.notes.uncorrectedRows)
        if (row < 1 || row > MaxRows)
            return QStringLiteral("uncorrected row %1").arg(row);

    // The notes are written back with the separator and row count they were read with, then parsed
    // again. Each field read must come back equal, the change moment included, so the writer must
    // keep it exactly.
    const QByteArray again = recoveryNotesBytes(parsed.notes, parsed.separator, parsed.rows, {});
    const std::optional<ParsedRecoveryNotes> reparsed = parseRecoveryNotes(again);
    if (!reparsed)
        return QStringLiteral("written notes do not parse:\n") + QString::fromUtf8(again);
    if (reparsed->notes.changedAt != parsed.notes.changedAt
        || reparsed->notes.savedPath != parsed.notes.savedPath
        || reparsed->notes.saved != parsed.notes.saved
        || reparsed->notes.uncorrectedRows != parsed.notes.uncorrectedRows
        || reparsed->separator != parsed.separator || reparsed->rows != parsed.rows)
        return QStringLiteral("notes changed by writing:\n") + QString::fromUtf8(again);
    return QString();
}

QString checkRead(const QByteArray &notes)
{
    const RecoveryFile &file = recoveryFolder();
    // The same notes path is reused for every input. WriteOnly truncates it, so nothing from the
    // previous input's notes is left behind.
    QFile out(file.notesPath());
    if (!out.open(QIODevice::WriteOnly) || out.write(notes) != notes.size())
        return QStringLiteral("the notes file could not be written");
    out.close();

    // Each read starts from fresh empty tables, so nothing read for one input carries into the
    // next.
    AppState state = emptyTablesState();
    const RecoveredDataSet found = file.read(state);
    if (!found.restorable())
        return QStringLiteral("the data file does not restore: ") + found.problem;
    const int count = int(found.content.rows.size());
    // Uncorrected rows count from 1. With five rows restored, a reported row 0 or 6 is out of the
    // data set.
    for (int row : found.uncorrectedRows)
        if (row < 1 || row > count)
            return QStringLiteral("uncorrected row %1 of %2").arg(row).arg(count);
    if (!ascendingOnce(found.uncorrectedRows))
        return QStringLiteral("uncorrected rows out of order or repeated");

    found.content.applyTo(state);
    const QString described = describeRows(state, found.uncorrectedRows, found.content.cellText());
    // describeRows must return text exactly when some row is uncorrected. An empty description for
    // listed rows, or text for none, breaks the rule.
    if (found.uncorrectedRows.isEmpty() != described.isEmpty())
        return QStringLiteral("rows described as \"%1\"").arg(described);
    return QString();
}

} // namespace

// With no placeholder in the input, the replace leaves the notes as given. Every occurrence is
// replaced, so several checksum lines all receive the data file's hash.
QString checkRecoveryNotesInput(const QByteArray &bytes)
{
    QByteArray notes = bytes;
    notes.replace("Checksum=MATCH",
        "Checksum=" + QCryptographicHash::hash(KeptDataFile, QCryptographicHash::Md5).toHex());
    // Input that does not parse is not a failure of the parser check. The folder read below still
    // runs, since stale or broken notes must still let the data file restore.
    if (const std::optional<ParsedRecoveryNotes> parsed = parseRecoveryNotes(notes)) {
        const QString problem = checkParsed(*parsed);
        if (!problem.isEmpty())
            return problem;
    }
    return checkRead(notes);
}
