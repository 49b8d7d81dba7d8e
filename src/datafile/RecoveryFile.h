#pragma once

#include "datafile/DataFileFormat.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class QLockFile;

// What the data file layout cannot carry about a data set kept for recovery.
struct RecoveryNotes {
    // The moment of the change that was written (local time).
    QDateTime changedAt;
    // DataFilePath and DataSaved at that moment: where the data set was last
    // saved, and whether it had been saved since its last change.
    QString savedPath;
    bool saved = false;
    // Rows whose readings had not been drift-corrected (a profile data set's
    // readings since its last correction pass or zero), ascending.
    QList<int> uncorrectedRows;
};

// A data set found in the recovery folder, as far as it could be read.
struct RecoveredDataSet {
    // The data file read back; restorable only when its outcome is Ok.
    DataFileContent content;
    // Why the data file cannot be restored (it could not be read, or it is not
    // a whole data file); empty when it can.
    QString problem;
    RecoveryNotes notes;
    // False when the notes file is missing, unreadable, or was written for other
    // bytes than the data file holds (the program ended between the two
    // writes). The notes' uncorrected rows are then completed by guess, see
    // uncorrectedRows.
    bool notesMatch = false;
    // The rows to report as not drift-corrected, ascending, each once: the
    // notes' rows; when the notes do not match a profile data set, also every
    // row after those they knew of, since a reading taken after them was
    // uncorrected when taken.
    QList<int> uncorrectedRows;

    bool restorable() const { return problem.isEmpty(); }
};

// The copy of the open data set that is kept on disk while it is open, so that
// a crash, a power cut or Exit loses none of its readings. Two files in one
// folder: "recovery.sus", the bytes the data file writer gives for Save (with
// the file-write separator in force), and "recovery.notes", a few key=value
// lines with what that layout cannot carry (RecoveryNotes), the separator the
// numbers were written with and a checksum that ties the notes to the data
// file's bytes. Each file is replaced only once its new content is complete and
// synced to the disk.
//
// One running program owns the folder at a time (claim): a second one started
// meanwhile must neither offer nor overwrite the first one's data set.
class RecoveryFile {
public:
    // The per-user application data folder (where the activity log is).
    static QString defaultFolder();

    explicit RecoveryFile(QString folder);
    ~RecoveryFile();
    RecoveryFile(const RecoveryFile &) = delete;
    RecoveryFile &operator=(const RecoveryFile &) = delete;

    QString folder() const { return m_folder; }
    QString dataPath() const;
    QString notesPath() const;

    // Takes the folder for this program (a lock file that a program ended by
    // a crash leaves behind is taken over). False when another running program
    // holds it, or the folder cannot be made.
    bool claim();
    bool claimed() const;

    // True when a recovery data file is there.
    bool exists() const;

    // Writes the data set described by `state` with the table `cells` (as Save
    // writes it), then its notes. Returns the system's description of a failure.
    std::optional<QString> write(
        const AppState &state, const CellText &cells, const RecoveryNotes &notes);

    // Reads the data file back with the separators of `state`, except the
    // file-read separator, which is the one the file was written with.
    RecoveredDataSet read(const AppState &state) const;

    // Moves the two files aside under a name dated `stamp`
    // ("recovered-20240723-100700.sus" and its ".notes"; "-2", "-3" ... added
    // when that name is taken); `keptAs` receives the data file's new path.
    // Returns the system's description of a failure.
    std::optional<QString> keepAside(const QDateTime &stamp, QString *keptAs);

    // Removes both files: the data set has been closed.
    void remove();
    // Removes a notes file left without its data file (the program ended
    // between the two removals).
    void removeStrayNotes();

private:
    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
};

// The notes file's bytes for `notes`, the separator the numbers of the data
// file were written with, its row count and its bytes.
QByteArray recoveryNotesBytes(
    const RecoveryNotes &notes, const QString &separator, int rows, const QByteArray &dataBytes);

// The notes read from a notes file's bytes, if they are notes.
struct ParsedRecoveryNotes {
    RecoveryNotes notes;
    QString separator;
    int rows = 0;
    QByteArray checksum;
};
std::optional<ParsedRecoveryNotes> parseRecoveryNotes(const QByteArray &bytes);

// The rows of a profile data set in `rows`, by place as the screen shows it,
// consecutive rows taken together: "Depth 50 to 100 mm (rows 3 to 5)", one line
// each, at most `maxLines` lines and then "and N more rows". `cells` gives
// each row's place in number form (column 0).
QString describeRows(
    const AppState &state, const QList<int> &rows, const CellText &cells, int maxLines = 12);
