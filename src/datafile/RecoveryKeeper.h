#pragma once

#include "app/AppContext.h"
#include "datafile/RecoveryFile.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class DataSetSession;

// Keeps the open data set in its recovery file (RecoveryFile) and offers it
// back at the next start.
//
// The windows of a data set report each change to the session
// (DataSetSession::markChanged); the keeper then writes the whole data set, as
// Save would, with the moment of the change, the path it was last saved to and
// the rows not yet drift-corrected. A data set with no rows is not written:
// there is nothing in it to lose. Closing the data set through its window
// removes the file; Exit keeps it when the data set is unsaved (and brings it
// up to date first), and removes it otherwise. A write that fails (a full
// disk, a folder without permission) never stops the measurement: the first
// failure is told in the status line and the activity log, each later change
// tries again, and the message goes when a write succeeds.
//
// At start, offerRestore asks whether to restore a data set found there. Yes
// opens it as Open opens a file, but not saved (DataSaved false, DataFilePath
// empty: the first Save asks for a name, as the data set may differ from the
// file last saved), and tells which readings were still uncorrected; No, and
// a file that cannot be read, keep the file aside under a dated name.
class RecoveryKeeper : public QObject {
    Q_OBJECT
public:
    // Follows `session`, which must outlive it; `folder` holds the recovery
    // file. `now` gives the moment of a change (the local date and time by
    // default).
    RecoveryKeeper(DataSetSession &session, const AppContext &context, const QString &folder,
        std::function<QDateTime()> now = {}, QObject *parent = nullptr);

    // Asks about a data set left in the recovery file, if any. Does nothing when
    // another running program holds the folder.
    void offerRestore();

    // False when another running program holds the recovery folder: this one
    // then neither writes nor offers a recovery file.
    bool active() const { return m_file.claimed(); }
    const RecoveryFile &file() const { return m_file; }
    // Recovery files written since the keeper was made.
    int writes() const { return m_writes; }

private:
    void write();
    void closed();
    void exiting();
    void restore(const RecoveredDataSet &found);
    // Keeps the file aside and says where in the status line, or reports why
    // it could not.
    void keepAside(const RecoveredDataSet &found);
    // Moves the file aside under the date of its last change; after a failure
    // the keeper stops for this run.
    std::optional<QString> keepAsideFile(const RecoveredDataSet &found, QString *keptAs);
    void reportWriteFailure(const QString &failure);
    void reportWriteRecovered();
    QString question(const RecoveredDataSet &found) const;

    DataSetSession &m_session;
    AppContext m_context;
    RecoveryFile m_file;
    std::function<QDateTime()> m_now;
    int m_writes = 0;
    // The status text that told of a failed write; empty when the last write
    // succeeded. Cleared when a write succeeds or the data set closes, so the
    // next failure is told again.
    QString m_failureTold;
    // A recovery file that could not be moved aside stays where it is: this
    // run writes and removes nothing there.
    bool m_stopped = false;
};
