/*
 * Plays a scripted meter behind the SerialPort interface, with all timing driven by a
 * FakeTimeline, so nothing arrives until the test moves that timeline on. The script calls fill
 * hashes and fields that open() and write() read later. Replies are queued as timeline callbacks
 * that call deliver(), which appends to the receive buffer and emits readyRead for the code under
 * test to drain with readAll(). Each successful open bumps a session number that every scheduled
 * callback captures, so bytes or unplugs meant for one open never reach a later one. Each action
 * is appended to events with its timeline time for the test to read back.
 */
#include "support/ScriptedSerialPort.h"

#include "support/FakeTimeline.h"

ScriptedSerialPort::ScriptedSerialPort(FakeTimeline &timeline)
    : m_timeline(timeline)
{ }

void ScriptedSerialPort::replyTo(const QByteArray &command, const QList<Chunk> &chunks)
{
    // insert replaces any earlier script for the same command, so the last replyTo wins; an
    // unscripted command gets an empty list from value() and so no reply at all.
    m_replies.insert(command, chunks);
}

void ScriptedSerialPort::failOpen(int number, const QString &description)
{
    // A nonzero number arms the failure for every later open; nothing in this class sets it back
    // to 0.
    m_openErrorNumber = number;
    m_openErrorDescription = description;
}

void ScriptedSerialPort::failOpenDenied(const DeviceAccessDenial &denial)
{
    // Reuses error number 2 and the permission text; the denial only reaches accessDenial()
    // through a failed open, because open() resets it first.
    failOpen(2, QStringLiteral("Permission denied"));
    m_openDenial = denial;
}

void ScriptedSerialPort::failWrite(
    const QByteArray &command, int number, const QString &description)
{
    // Keyed by the exact bytes, so only an identical write fails; a later call for the same
    // command replaces the error.
    m_writeErrors.insert(command, { number, description });
}

void ScriptedSerialPort::unplugAfter(const QByteArray &command, double delay)
{
    // The delay counts from the time of the write; one entry per command, a later call replacing
    // it.
    m_unplugs.insert(command, delay);
}

void ScriptedSerialPort::receiveAfterOpen(
    const QByteArray &waiting, const QList<QByteArray> &pieces, double interval)
{
    // Kept, not consumed: every successful open copies these bytes into the buffer again, so each
    // reopen sees the same stale input.
    m_waitingAfterOpen = waiting;
    m_afterOpen = pieces;
    m_afterOpenInterval = interval;
}

void ScriptedSerialPort::streamWhileOpen(double interval)
{
    // Only opens after this call start a stream; a value of 0 or less starts none.
    m_streamInterval = interval;
}

void ScriptedSerialPort::fail(int number, const QString &description)
{
    // Like the real port: the first error since the open is the one kept.
    if (m_errorNumber != 0)
        return;
    m_errorNumber = number;
    m_errorDescription = description;
}

bool ScriptedSerialPort::setSettings(const QString &settingsText)
{
    // Text the parser rejects leaves the previous settings in place; the settings only show up in
    // the "open" log entry.
    if (!parsePortSettings(settingsText))
        return false;
    m_settings = settingsText;
    return true;
}

void ScriptedSerialPort::record(const QString &what)
{
    // Stamped with the timeline's time, not the wall clock, so tests can compare times exactly.
    events.append({ m_timeline.now(), what });
}

QStringList ScriptedSerialPort::log() const
{
    QStringList list;
    // The plain list drops the times, for tests that only check the order of actions.
    for (const Event &e : events)
        list.append(e.what);
    return list;
}

double ScriptedSerialPort::writeTime(const QByteArray &command) const
{
    const QString what = QStringLiteral("write ") + QString::fromLatin1(command);
    // Linear scan of the log, so the first matching write wins; -1 when the command was never
    // written.
    for (const Event &e : events)
        if (e.what == what)
            return e.time;
    return -1;
}

bool ScriptedSerialPort::open()
{
    // The error state belongs to one open: clearing it first means a failed open reports only its
    // own error, and fail() can keep a new first error.
    m_errorNumber = 0;
    m_errorDescription.clear();
    m_accessDenial.reset();
    // Logged before any check, so failed and repeated opens appear in the log too.
    record(QStringLiteral("open %1 %2").arg(m_device, m_settings));
    // A second open without a close fails and leaves the running session and its buffer untouched.
    if (m_open) {
        fail(3, QStringLiteral("The port is already open"));
        return false;
    }
    if (m_openErrorNumber != 0) {
        fail(m_openErrorNumber, m_openErrorDescription);
        m_accessDenial = m_openDenial;
        return false;
    }
    m_open = true;
    // Replaces the buffer rather than appending, so stale bytes from an earlier open never mix
    // with this one's.
    m_buffer = m_waitingAfterOpen;
    // The new number makes every callback scheduled under a previous open drop its bytes.
    const int session = ++m_session;
    double at = m_timeline.now();
    // Pieces are spaced cumulatively: three pieces at interval 0.5 after an open at time 10 arrive
    // at 10.5, 11.0 and 11.5; with interval 0 they are still scheduled, never delivered inside
    // open().
    for (const QByteArray &piece : m_afterOpen) {
        at += m_afterOpenInterval;
        m_timeline.schedule(at, [this, session, piece] { deliver(session, piece); });
    }
    if (m_streamInterval > 0)
        scheduleStream(session);
    return true;
}

void ScriptedSerialPort::scheduleStream(int session)
{
    // Each tick schedules the next, so the stream lasts as long as the session; the check ends the
    // chain after a close or a reopen, and a new open starts its own.
    m_timeline.schedule(m_timeline.now() + m_streamInterval, [this, session] {
        if (session != m_session || !m_open)
            return;
        deliver(session, QByteArray("#"));
        scheduleStream(session);
    });
}

void ScriptedSerialPort::close()
{
    // Closing a closed port is silent and logs nothing.
    if (!m_open)
        return;
    record(QStringLiteral("close"));
    m_open = false;
    // The session number is not bumped here; callbacks still pending are stopped by the m_open
    // check in deliver() until a new open changes the session.
    m_buffer.clear();
}

void ScriptedSerialPort::deliver(int session, const QByteArray &bytes)
{
    // Bytes for an exchange that has ended go nowhere.
    if (session != m_session || !m_open)
        return;
    m_buffer.append(bytes);
    Q_EMIT readyRead();
}

bool ScriptedSerialPort::write(const QByteArray &bytes)
{
    // A write on a closed port is neither logged nor added to writes.
    if (!m_open) {
        fail(13, QStringLiteral("The port is not open"));
        return false;
    }
    // Logged before the error check, so a scripted write failure still shows in log() and
    // writeTime() but not in writes.
    record(QStringLiteral("write ") + QString::fromLatin1(bytes));
    if (m_writeErrors.contains(bytes)) {
        fail(m_writeErrors.value(bytes).first, m_writeErrors.value(bytes).second);
        return false;
    }
    writes.append(bytes);
    const int session = m_session;
    double at = m_timeline.now();
    // Delays add up from the write: chunks {0, A}, {0.2, B}, {0.3, C} written at time 5 give A
    // inside write(), B at 5.2 and C at 5.5.
    for (const Chunk &chunk : m_replies.value(bytes)) {
        at += chunk.delay;
        const QByteArray piece = chunk.bytes;
        // A meter that answers at once: the reply is in before write() returns,
        // as it can be on a real line.
        if (at <= m_timeline.now())
            deliver(session, piece);
        else
            m_timeline.schedule(at, [this, session, piece] { deliver(session, piece); });
    }
    if (m_unplugs.contains(bytes)) {
        // A close and reopen before the delay ends cancels the unplug through the session check;
        // after a plain close, unplugNow()'s own m_open check makes it do nothing.
        m_timeline.schedule(m_timeline.now() + m_unplugs.value(bytes), [this, session] {
            if (session == m_session)
                unplugNow();
        });
    }
    return true;
}

void ScriptedSerialPort::unplugNow()
{
    if (!m_open)
        return;
    record(QStringLiteral("unplugged"));
    // Error 5 is kept only when no other error came first since the open, as fail() keeps the
    // first.
    fail(5, QStringLiteral("The serial device stopped responding"));
    m_open = false;
    m_buffer.clear();
    // Unlike close(), this logs "unplugged" and emits linkLost, so the code under test learns of
    // the loss without calling anything.
    Q_EMIT linkLost();
}

QByteArray ScriptedSerialPort::readAll()
{
    // Counts every call, including those that find the buffer empty.
    ++readCount;
    QByteArray bytes = m_buffer;
    m_buffer.clear();
    return bytes;
}

bool ScriptedSerialPort::clearReceive()
{
    if (!m_open) {
        fail(13, QStringLiteral("The port is not open"));
        return false;
    }
    record(QStringLiteral("clearReceive"));
    // Only bytes already buffered are dropped; pieces still scheduled on the timeline arrive
    // afterwards.
    m_buffer.clear();
    return true;
}

bool ScriptedSerialPort::clearTransmit()
{
    if (!m_open) {
        fail(13, QStringLiteral("The port is not open"));
        return false;
    }
    // This port has nothing pending to send, so the log entry is the only trace of the call.
    record(QStringLiteral("clearTransmit"));
    return true;
}
