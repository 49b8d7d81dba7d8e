/*
 * Mirrors the open data set into a recovery file as it changes and offers it back at the next
 * start. The constructor claims the folder and connects the session's changed, closed and exiting
 * signals to write, closed and exiting. Each of those slots, and offerRestore, returns at once
 * when the claim failed or m_stopped is set. A failed write is reported once through
 * m_failureTold, until a later write succeeds or the data set closes. offerRestore reads the file
 * and leads either to restore, which loads it into the session unsaved, or to keepAside, which
 * moves it under a stamped name; a failed move sets m_stopped for the rest of the run.
 */
#include "datafile/RecoveryKeeper.h"

#include "app/ActivityLog.h"
#include "app/AppState.h"
#include "app/StatusLine.h"
#include "dataset/DataSetModel.h"
#include "dataset/DataSetSession.h"
#include "dataset/DataSetWindow.h"
#include "platform/Prompter.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Category under which each activity-log entry of the keeper is filed.
const QString LogCategory = QStringLiteral("recovery");

// The sensor as the restore question shows it: a sensor code stays as it is, a drift-test name
// loses its prefix and is wrapped (the prefix followed by "A1" gives "Drift test (A1)"), and any
// other text is shown unchanged.
QString sensorName(const QString &activeSensor)
{
    if (SensorCode::isSensor(activeSensor))
        return activeSensor;
    // Checked after isSensor, so a valid sensor code keeps its name even if it starts with the
    // drift-test prefix.
    if (activeSensor.startsWith(SensorCode::DriftTestPrefix))
        return QStringLiteral("Drift test (%1)")
            .arg(activeSensor.mid(SensorCode::DriftTestPrefix.size()));
    return activeSensor;
}

QString shownDateTime(const QDateTime &moment)
{
    return moment.toString(QStringLiteral("dd-MM-yyyy hh:mm:ss"));
}

} // namespace

RecoveryKeeper::RecoveryKeeper(DataSetSession &session, const AppContext &context,
    const QString &folder, std::function<QDateTime()> now, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_context(context)
    , m_file(folder)
    , m_now(std::move(now))
{
    // An empty clock falls back to local time, so m_now can be called anywhere without a check.
    if (!m_now)
        m_now = [] { return QDateTime::currentDateTime(); };
    // A failed claim leaves active() false for the whole run; the signals below are still
    // connected, but every slot then returns at once.
    if (!m_file.claim() && m_context.log)
        m_context.log->append(LogCategory,
            QStringLiteral("%1 is held by another running Ferrodex: no recovery file in this run")
                .arg(QDir::toNativeSeparators(folder)));
    connect(&session, &DataSetSession::changed, this, &RecoveryKeeper::write);
    connect(&session, &DataSetSession::closed, this, &RecoveryKeeper::closed);
    connect(&session, &DataSetSession::exiting, this, &RecoveryKeeper::exiting);
}

// Writes only while a window is open and the state counts at least one measurement, so an empty
// data set leaves any earlier file untouched. The notes carry the change moment, saved path, saved
// flag and the window's uncorrected rows, which restore later marks as uncorrectable.
void RecoveryKeeper::write()
{
    if (!active() || m_stopped)
        return;
    const AppState &state = *m_context.state;
    DataSetWindow *window = m_session.window();
    if (!window || state.MeasurementCount <= 0)
        return;
    const RecoveryNotes notes { m_now(), state.DataFilePath, state.DataSaved,
        window->uncorrectedRows() };
    const std::optional<QString> failure = m_file.write(state, window->model().cellText(), notes);
    // Raised before the failure check, so m_writes counts attempts, failed ones included.
    ++m_writes;
    // A failure after a failure adds nothing; a success after a failure clears the message.
    if (failure)
        reportWriteFailure(*failure);
    else if (!m_failureTold.isEmpty())
        reportWriteRecovered();
}

void RecoveryKeeper::reportWriteFailure(const QString &failure)
{
    // Every change tries again, a drift test once a second: only the first
    // failure in a row is told, and nothing waits for an answer, so the
    // measurement goes on as if the copy had been written.
    if (!m_failureTold.isEmpty())
        return;
    // A final full stop is dropped because the sentence built next adds its own: "Disk full."
    // becomes "...: Disk full. Save your data often."
    QString reason = failure.trimmed();
    if (reason.endsWith(QLatin1Char('.')))
        reason.chop(1);
    // Kept word for word so reportWriteRecovered can tell whether the status line still shows this
    // text.
    m_failureTold = QStringLiteral("Ferrodex cannot keep a recovery copy of this data set: ")
        + reason + QStringLiteral(". Save your data often.");
    const AppContext &context = m_context;
    if (context.log)
        context.log->append(LogCategory, m_file.dataPath() + QStringLiteral(": ") + failure);
    // The status line must be present in the context; only the log is checked for null here.
    context.status->setInstructions(m_failureTold);
}

void RecoveryKeeper::reportWriteRecovered()
{
    const AppContext &context = m_context;
    if (context.log)
        context.log->append(LogCategory, m_file.dataPath() + QStringLiteral(" written again"));
    // The message goes only while it is still shown: a text written since is
    // news of its own.
    if (context.status->instructions() == m_failureTold)
        context.status->setInstructions(QString());
    // Cleared whether or not the text was still shown, so the next failure is reported again.
    m_failureTold.clear();
}

void RecoveryKeeper::closed()
{
    // Cleared even when the keeper is inactive or stopped, so a new data set does not inherit an
    // old failure message.
    m_failureTold.clear();
    if (!active() || m_stopped)
        return;
    m_file.remove();
    // The log then tells which readings a later restore can bring back: none
    // of the data set that was closed.
    if (m_context.log)
        m_context.log->append(
            LogCategory, m_file.dataPath() + QStringLiteral(" removed: the data set was closed"));
}

// Keeps the file only for an open, unsaved data set with readings; a saved or empty data set, or
// none open, loses its file at exit.
void RecoveryKeeper::exiting()
{
    if (!active() || m_stopped)
        return;
    const AppState &state = *m_context.state;
    if (m_session.window() && !state.DataSaved && state.MeasurementCount > 0) {
        // Up to date, in case a change was still waiting for its write (the
        // drift test writes at most once a second during a run).
        write();
        // Returning here keeps the file that write has just refreshed.
        return;
    }
    m_file.remove();
}

void RecoveryKeeper::offerRestore()
{
    if (!active() || m_stopped)
        return;
    m_file.removeStrayNotes();
    // No file, no question.
    if (!m_file.exists())
        return;
    const AppContext &context = m_context;
    const RecoveredDataSet found = m_file.read(*context.state);
    // A damaged file is never restored: it is moved aside and the user is told where, or, when the
    // move failed, that it stays in place (keepAsideFile has then stopped the keeper).
    if (!found.restorable()) {
        QString keptAs;
        const std::optional<QString> failure = keepAsideFile(found, &keptAs);
        const QString where = failure
            ? QStringLiteral("It could not be moved aside (") + *failure
                + QStringLiteral(") and stays as\r\n") + QDir::toNativeSeparators(m_file.dataPath())
            : QStringLiteral("Its recovery file is kept as\r\n") + QDir::toNativeSeparators(keptAs)
                + QStringLiteral("\r\nFile > Open... shows what can be read of it.");
        context.prompter->ask({ QStringLiteral("Error"),
            QStringLiteral("The data set that was open when Ferrodex last ended cannot be "
                           "restored: its recovery file is damaged.\r\n")
                + found.problem + QStringLiteral("\r\n\r\n") + where,
            PromptButtons::Ok, PromptAnswer::Ok });
        return;
    }
    // Yes is the default answer; No moves the file aside, stamped as keepAsideFile chooses.
    const PromptAnswer answer = context.prompter->ask(
        { QStringLiteral("Warning"), question(found), PromptButtons::YesNo, PromptAnswer::Yes });
    if (answer == PromptAnswer::Yes)
        restore(found);
    else
        keepAside(found);
}

QString RecoveryKeeper::question(const RecoveredDataSet &found) const
{
    const DataFileContent &content = found.content;
    QString saved;
    // Three wordings: no saved path; a match with the saved flag set, described as saved;
    // otherwise described as changed since that save.
    if (found.notes.savedPath.isEmpty())
        saved = QStringLiteral("It had not been saved.");
    else if (found.notesMatch && found.notes.saved)
        saved = QStringLiteral("It had been saved as\r\n")
            + QDir::toNativeSeparators(found.notes.savedPath);
    else
        saved = QStringLiteral("It was last saved as\r\n")
            + QDir::toNativeSeparators(found.notes.savedPath)
            + QStringLiteral("\r\nbefore its last change.");
    return QStringLiteral("Ferrodex ended while a data set was open, and kept a copy of it:")
        + QStringLiteral("\r\n\r\nSensor: ") + sensorName(content.activeSensor)
        + QStringLiteral("\r\nBatch reference: ") + content.batchReference
        + QStringLiteral("\r\nReadings: ") + QString::number(content.readingCount())
        + QStringLiteral("\r\nLast change: ") + shownDateTime(found.notes.changedAt)
        + QStringLiteral("\r\n\r\n") + saved
        + QStringLiteral("\r\n\r\nRestore this data set now?\r\n(No keeps the copy in ")
        + QDir::toNativeSeparators(m_file.folder()) + QStringLiteral(".)");
}

std::optional<QString> RecoveryKeeper::keepAsideFile(const RecoveredDataSet &found, QString *keptAs)
{
    // The stamp prefers the change moment from the notes, then the file's modification time, then
    // the clock, moving on whenever one is invalid.
    QDateTime stamp = found.notes.changedAt;
    if (!stamp.isValid())
        stamp = QFileInfo(m_file.dataPath()).lastModified();
    if (!stamp.isValid())
        stamp = m_now();
    const std::optional<QString> failure = m_file.keepAside(stamp, keptAs);
    const AppContext &context = m_context;
    if (failure) {
        // Left in place, the file would be overwritten by the next data set's
        // first change: nothing is written or removed in this run.
        m_stopped = true;
        if (context.log)
            context.log->append(
                LogCategory, m_file.dataPath() + QStringLiteral(" not kept aside: ") + *failure);
    } else if (context.log) {
        context.log->append(LogCategory, QStringLiteral("kept aside as ") + *keptAs);
    }
    return failure;
}

void RecoveryKeeper::keepAside(const RecoveredDataSet &found)
{
    const AppContext &context = m_context;
    QString keptAs;
    if (const std::optional<QString> failure = keepAsideFile(found, &keptAs)) {
        context.prompter->ask({ QStringLiteral("Error"),
            QStringLiteral("The recovery file could not be moved aside:\r\n") + *failure
                + QStringLiteral("\r\n\r\nIt stays as\r\n")
                + QDir::toNativeSeparators(m_file.dataPath())
                + QStringLiteral("\r\n\r\nData sets of this session are not kept for recovery."),
            PromptButtons::Ok, PromptAnswer::Ok });
        return;
    }
    // On success the new name only goes to the status line; no dialog is shown.
    context.status->setInstructions(
        QStringLiteral("Recovery file kept as ") + QDir::toNativeSeparators(keptAs));
}

void RecoveryKeeper::restore(const RecoveredDataSet &found)
{
    const AppContext &context = m_context;
    AppState &state = *context.state;
    // A copy is taken first because applyTo writes into the state before load can fail.
    const AppState before = state;
    found.content.applyTo(state);
    if (!m_session.load(found.content)) {
        // No windows for this kind of data set: nothing of it reaches the state.
        state = before;
        keepAside(found);
        return;
    }
    // Restored, not saved: the unsaved-data question guards it, and the first
    // Save asks for a name.
    state.DataFilePath.clear();
    state.DataSaved = false;
    if (context.log)
        context.log->append(LogCategory,
            QStringLiteral("restored %1 \"%2\", %3 readings")
                .arg(state.ActiveSensor, state.BatchReference)
                .arg(state.MeasurementCount));
    DataSetWindow *window = m_session.window();
    // Without a window there is no status text and no warning about uncorrected rows.
    if (!window)
        return;
    context.status->setInstructions(QStringLiteral("Data set restored: not saved yet"));
    if (found.uncorrectedRows.isEmpty())
        return;
    // Marked before the warning, so the table already shows the rows the message names.
    window->markUncorrectable(found.uncorrectedRows);
    const QString rows = describeRows(state, found.uncorrectedRows, window->model().cellText());
    context.prompter->ask({ QStringLiteral("Warning"),
        QStringLiteral("These readings had not been drift-corrected when Ferrodex ended. The "
                       "meter's zero has moved since, so they cannot be corrected now:\r\n\r\n")
            + rows
            + QStringLiteral("\r\n\r\nThey are marked in the table. Measure those places again "
                             "for corrected readings."),
        PromptButtons::Ok, PromptAnswer::Ok });
}
