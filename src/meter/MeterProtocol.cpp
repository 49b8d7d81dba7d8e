#include "meter/MeterProtocol.h"

#include "app/AppState.h"
#include "app/NumberText.h"
#include "app/Settings.h"
#include "app/StatusLine.h"
#include "meter/MeterRules.h"
#include "platform/Alarm.h"
#include "platform/BusyPointer.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "platform/SerialPort.h"
#include "platform/Waiter.h"

#include <QCoreApplication>
#include <QtGlobal>

#include <algorithm>

namespace {
// The failure messages name the port after their first words (portName), as
// the system's description of the error does not. When the user may not open
// the device, a line saying what to do follows (accessAdviceLine).
const QString ResetFailureTextEnd = QStringLiteral(
    "\r\n\r\nCheck connections and port settings.  You may have selected a port which is not "
    "available.");
const QString FailureTextEnd = QStringLiteral(
    "\r\n\r\nCheck connections and port settings, then re-try.  You may have selected a port "
    "which is not available.");
const QString TimeoutText
    = QStringLiteral("No response from meter (time expiry)\r\n\r\nCheck connections and try again");
// A reply without a number is what a wrong baud rate or line noise gives.
const QString NoNumberTextEnd
    = QStringLiteral("\")\r\n\r\nCheck the baud rate, connections and port settings, then re-try.");

// Discarding input ends once nothing is waiting; a meter that never stops
// sending is given this long before the command goes on regardless.
constexpr double DiscardLimit = 2.0;
// The reply wait times out when more than ReplyTimeout seconds have passed; it
// wakes this little after that moment to see it.
constexpr double TimeoutMargin = 0.001;
} // namespace

// A command run from the event loop; see Meter.
class MeterProtocol::Job : public MeterJob {
public:
    Job(MeterProtocol &protocol, Kind kind)
        : MeterJob(&protocol)
        , m_protocol(protocol)
        , m_kind(kind)
    { }
    void start() override
    {
        if (m_started)
            return;
        m_started = true;
        m_protocol.startJob(this, m_kind);
    }
    void deliver(const MeterResult &result)
    {
        Q_EMIT finished(result);
        deleteLater();
    }

private:
    MeterProtocol &m_protocol;
    Kind m_kind;
    bool m_started = false;
};

MeterProtocol::MeterProtocol(const AppContext &context, SerialPort &port, Waiter &waiter,
    AlarmClock *alarms, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_port(port)
    , m_waiter(waiter)
    , m_replyTimeout(MeterRules::ReplyTimeout)
{
    if (!alarms) {
        m_ownAlarms = std::make_unique<QtAlarmClock>(*context.clock);
        alarms = m_ownAlarms.get();
    }
    m_alarm = alarms->makeAlarm();
    m_idleAlarm = alarms->makeAlarm();
    // Replies and a broken link end a wait at once rather than at its deadline.
    connect(&m_port, &SerialPort::readyRead, this, &MeterProtocol::onPortSignal);
    connect(&m_port, &SerialPort::linkLost, this, &MeterProtocol::onLinkLost);
    // A job has no nested loop of its own to tell it of the quit.
    if (const QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &MeterProtocol::applicationQuitting);
}

MeterProtocol::~MeterProtocol()
{
    m_alarm->cancel();
    m_idleAlarm->cancel();
    m_port.close();
}

void MeterProtocol::setStatus(const QString &text)
{
    m_context.status->setInstructions(text);
}

void MeterProtocol::setBusy(bool busy)
{
    if (busy == m_busyShown)
        return;
    m_busyShown = busy;
    m_context.busy->setBusy(busy);
}

bool MeterProtocol::failed() const
{
    return m_port.hasFailed();
}

bool MeterProtocol::beginCommand()
{
    if (stopping()) {
        // The application is quitting: no new command starts.
        m_outcome = Outcome::Abandoned;
        return false;
    }
    if (m_inExchange) {
        // A careless handler may try to start a second command on the same port
        // while one waits; that one is refused.
        qWarning("Meter command refused: another command is still in progress");
        return false;
    }
    m_inExchange = true;
    // A held port now belongs to this command, which closes it or holds it
    // again at its end.
    m_idleAlarm->cancel();
    m_busyShown = false;
    m_progressStarted = false;
    m_result = MeterResult {};
    return true;
}

MeterProtocol::Step MeterProtocol::firstStep(Kind kind)
{
    switch (kind) {
    case Kind::Reset:
        return resetSteps();
    case Kind::Zero:
        return zeroSteps();
    case Kind::Measure:
        return measureSteps();
    }
    return end(Outcome::Abandoned);
}

MeterProtocol::Step MeterProtocol::end(Outcome outcome, std::optional<double> reading)
{
    m_outcome = outcome;
    m_result = MeterResult { outcome == Outcome::Ok, reading };
    setBusy(false);
    m_inExchange = false;
    m_next = nullptr;
    m_waitDone = nullptr;
    m_waitFailed = nullptr;
    return std::nullopt;
}

MeterProtocol::Step MeterProtocol::waitThen(Wait wait, Next next)
{
    m_next = std::move(next);
    return wait;
}

MeterResult MeterProtocol::runBlocking(Kind kind)
{
    if (!beginCommand())
        return MeterResult {};
    m_blocking = true;
    Step step = firstStep(kind);
    while (step) {
        switch (step->type) {
        case Wait::Events:
            m_waiter.waitUntil(step->until);
            break;
        case Wait::Pause:
            m_waiter.pauseUntil(step->until);
            break;
        case Wait::Turn:
            m_waiter.processPendingEvents();
            break;
        }
        const Next next = std::move(m_next);
        step = next();
    }
    m_blocking = false;
    return m_result;
}

void MeterProtocol::startJob(Job *job, Kind kind)
{
    if (!beginCommand()) {
        job->deliver(MeterResult {});
        return;
    }
    m_blocking = false;
    m_job = job;
    m_next = [this, kind] { return firstStep(kind); };
    drive();
}

void MeterProtocol::drive()
{
    m_waitingForEvents = false;
    m_advancing = true;
    const Next next = std::move(m_next);
    const Step step = next();
    m_advancing = false;
    if (!step) {
        const QPointer<MeterJob> job = m_job;
        m_job = nullptr;
        if (job)
            static_cast<Job *>(job.data())->deliver(m_result);
        return;
    }
    m_waitingForEvents = step->type == Wait::Events;
    const double at = step->type == Wait::Turn ? m_context.clock->now() : step->until;
    m_alarm->ringAt(at, [this] { drive(); });
}

bool MeterProtocol::stopping() const
{
    return m_quitting || m_waiter.stopping();
}

void MeterProtocol::applicationQuitting()
{
    m_quitting = true;
    // A job waiting for the meter stops now, as a blocking command stops when
    // its wait returns: no message, the port closed, the busy pointer and the
    // progress indicator cleared. A step under way (its message box) sees the
    // quit itself once it returns.
    if (!m_inExchange || m_blocking || m_advancing || !m_job)
        return;
    m_alarm->cancel();
    m_next = [this] { return windDown(false, [this] { return end(Outcome::Abandoned); }); };
    drive();
}

void MeterProtocol::onLinkLost()
{
    // Between the commands of a run the port has nobody to tell: it has closed
    // itself, and the next command opens it again and reports what that open
    // meets (a device that is gone).
    if (!m_inExchange) {
        releasePort();
        return;
    }
    onPortSignal();
}

void MeterProtocol::onPortSignal()
{
    if (m_blocking) {
        m_waiter.wake();
        return;
    }
    // A job waiting for the meter goes on at once; during a pause or a step the
    // characters are read when their turn comes.
    if (m_inExchange && m_waitingForEvents && !m_advancing) {
        m_alarm->cancel();
        drive();
    }
}

bool MeterProtocol::ResetMeter()
{
    return runBlocking(Kind::Reset).ok;
}

bool MeterProtocol::ZeroMeter()
{
    return runBlocking(Kind::Zero).ok;
}

std::optional<double> MeterProtocol::MeasureMeter()
{
    return runBlocking(Kind::Measure).reading;
}

void MeterProtocol::beginRun()
{
    m_inRun = true;
}

void MeterProtocol::endRun()
{
    m_inRun = false;
    // A measure under way closes the port at its own end.
    if (!m_inExchange)
        releasePort();
}

MeterJob *MeterProtocol::startReset()
{
    return new Job(*this, Kind::Reset);
}

MeterJob *MeterProtocol::startZero()
{
    return new Job(*this, Kind::Zero);
}

MeterJob *MeterProtocol::startMeasure()
{
    return new Job(*this, Kind::Measure);
}

void MeterProtocol::preparePort()
{
    const AppState &state = *m_context.state;
    const QString device = MeterRules::portDevice(state, state.Com);
    m_port.setDevice(device);
    if (state.Baud == QLatin1String("1200"))
        m_port.setSettings(PortSettings1200);
    else if (state.Baud == QLatin1String("9600"))
        m_port.setSettings(PortSettings9600);
    m_preparedFor = device + QLatin1Char('\n') + state.Baud;
}

bool MeterProtocol::heldPortFits() const
{
    return m_held && m_port.isOpen() && !m_port.hasFailed() && m_heldFor == m_preparedFor;
}

void MeterProtocol::holdPort()
{
    m_held = true;
    m_heldFor = m_preparedFor;
    m_idleAlarm->ringAt(m_context.clock->now() + HeldPortIdle, [this] { releasePort(); });
}

void MeterProtocol::releasePort()
{
    m_idleAlarm->cancel();
    if (!m_held)
        return;
    m_held = false;
    closePort();
}

MeterProtocol::Step MeterProtocol::discardInput(Next then, Next failed)
{
    if (!m_port.clearTransmit())
        return failed();
    m_discardGiveUp = m_context.clock->now() + DiscardLimit;
    return discardMore(std::move(then), std::move(failed));
}

MeterProtocol::Step MeterProtocol::discardMore(Next then, Next failed)
{
    if (m_port.bytesAvailable() > 0) {
        m_port.readAll();
        return waitThen({ Wait::Turn, 0 }, [this, then, failed] {
            if (this->failed())
                return failed();
            if (m_context.clock->now() >= m_discardGiveUp)
                return then();
            return discardMore(then, failed);
        });
    }
    return this->failed() ? failed() : then();
}

void MeterProtocol::closePort()
{
    m_port.close();
    m_context.status->setPortOut(QStringLiteral("closed"));
}

void MeterProtocol::readIntoTrace()
{
    const QByteArray bytes = m_port.readAll();
    if (!bytes.isEmpty())
        m_context.status->setPortIn(QString::fromLatin1(bytes));
}

MeterProtocol::Step MeterProtocol::timedWait(const QString &purpose, Next then, Next failed)
{
    const AppState &state = *m_context.state;
    StatusLine &status = *m_context.status;

    const MeterRules::WaitLength wait = MeterRules::waitLength(state);
    if (!wait.defined && !SensorCode::isSensor(state.ActiveSensor))
        setStatus(QStringLiteral("No wait period defined"));
    m_waitLength = wait.seconds;
    setStatus(MeterRules::waitStatusText(m_waitLength, state.LocaleSeparator, purpose));
    if (status.progressLevel() == 0) {
        status.setProgressLevel(1);
        m_progressStarted = true;
    }
    m_waitStart = m_context.clock->now();
    m_waitDone = std::move(then);
    m_waitFailed = std::move(failed);
    return timedWaitStep();
}

MeterProtocol::Step MeterProtocol::timedWaitStep()
{
    StatusLine &status = *m_context.status;
    const Clock &clock = *m_context.clock;
    const double start = m_waitStart;
    const double length = m_waitLength;
    const double end = start + length;
    const double eventsUntil = end - 1.5;
    if (clock.now() < eventsUntil) {
        // Sleep until the indicator's next step is due, a character arrives or
        // the event-handling part of the wait is over.
        double wakeAt = eventsUntil;
        const int percent = MeterRules::progressPercent(clock.now(), start, length);
        if (const auto next = MeterRules::nextBandPercent(status.progressLevel()))
            if (*next > percent)
                wakeAt = std::min(wakeAt, start + length * *next / 100.0);
        return waitThen({ Wait::Events, wakeAt }, [this] {
            if (stopping())
                return m_waitFailed();
            readIntoTrace();
            if (failed())
                return m_waitFailed();
            StatusLine &status = *m_context.status;
            const int now
                = MeterRules::progressPercent(m_context.clock->now(), m_waitStart, m_waitLength);
            const int level = MeterRules::progressLevel(now, status.progressLevel());
            if (level != status.progressLevel())
                status.setProgressLevel(level);
            return timedWaitStep();
        });
    }
    status.setProgressLevel(100);
    return waitThen({ Wait::Pause, end + 1.0 }, [this] {
        if (stopping())
            return m_waitFailed();
        m_context.status->setProgressLevel(0);
        m_progressStarted = false;
        setStatus(QString());
        return failed() ? m_waitFailed() : m_waitDone();
    });
}

MeterProtocol::Step MeterProtocol::resetSteps()
{
    StatusLine &status = *m_context.status;
    setStatus(QStringLiteral("Sending 'reset' signal to QM5 meter"));
    // A reset begins a data set or a test afresh: a port held from earlier
    // readings is closed and opened again.
    releasePort();
    preparePort();
    if (!m_port.open())
        return reportResetFailure();
    status.setPortOut(QStringLiteral("open"));
    if (!m_port.write("TR"))
        return reportResetFailure();
    status.setPortOut(QStringLiteral("TR"));
    setBusy(true);
    return timedWait(
        QStringLiteral("for QM5 meter to reset"),
        [this] {
            closePort();
            setBusy(false);
            return end(Outcome::Ok);
        },
        [this] { return reportResetFailure(); });
}

MeterProtocol::Step MeterProtocol::openAndSend(
    const QString &signal, const QByteArray &command, const Next &then)
{
    setStatus(QStringLiteral("Sending '") + signal + QStringLiteral("' signal to QM5 meter"));
    preparePort();
    const Next fail = [this] { return reportFailure(); };
    if (heldPortFits()) {
        // Still open from the run's last measure. What came in since is
        // dropped, as opening the port would have dropped it.
        m_held = false;
        if (!m_port.clearReceive())
            return fail();
    } else {
        // A changed "Com" or "Baud", or a port the link lost meanwhile: the
        // command opens the port anew.
        releasePort();
        m_context.status->setPortOut(QStringLiteral("open"));
        if (!m_port.open())
            return fail();
    }
    // Stale input goes before the command, never after it.
    return discardInput(
        [this, command, then, fail] {
            if (!m_port.write(command))
                return fail();
            m_context.status->setPortOut(QString::fromLatin1(command));
            return then();
        },
        fail);
}

MeterProtocol::Step MeterProtocol::zeroSteps()
{
    return openAndSend(QStringLiteral("zero"), "ZR", [this] {
        const Next fail = [this] { return reportFailure(); };
        setBusy(true);
        return timedWait(
            QStringLiteral("for QM5 meter to zero"),
            [this, fail] {
                m_context.status->setPortOut(QStringLiteral("closed"));
                return discardInput(
                    [this] {
                        m_port.close();
                        setBusy(false);
                        return end(Outcome::Ok);
                    },
                    fail);
            },
            fail);
    });
}

MeterProtocol::Step MeterProtocol::measureSteps()
{
    return openAndSend(QStringLiteral("measure"), "T", [this] {
        return waitThen({ Wait::Pause, m_context.clock->now() + MeterRules::MeasurePause },
            [this] { return measurePaused(); });
    });
}

MeterProtocol::Step MeterProtocol::measurePaused()
{
    // Input is cleared before "MR", never after: a meter may answer within
    // microseconds, and its reply must find the buffer already empty.
    if (stopping() || failed() || !m_port.clearReceive())
        return reportFailure();
    m_context.status->setPortOut(QStringLiteral("MR"));
    if (!m_port.write("MR"))
        return reportFailure();

    setBusy(true);
    m_sent = m_context.clock->now();
    m_expiry = m_sent + m_replyTimeout;
    m_reply.clear();
    m_lineEndDue.reset();
    m_slowReplyShown = false;
    m_secondsLeftShown = 0;
    return replyWait();
}

MeterProtocol::Step MeterProtocol::replyWait()
{
    StatusLine &status = *m_context.status;
    if (failed() || stopping())
        return reportFailure();
    MeterRules::appendToReply(m_reply, m_port.readAll());
    if (MeterRules::replyComplete(m_reply))
        return replyTaken();
    // A reply already received is read even when handling events (a modal
    // dialog opened meanwhile) took the clock past the time-out.
    const double now = m_context.clock->now();
    if (m_reply.size() >= MeterRules::ReplyLength) {
        // Once ReplyLength characters are in, the reply is taken as it is if its
        // line end has not come by this moment.
        if (!m_lineEndDue)
            m_lineEndDue = std::min(now + MeterRules::LineEndGrace, m_expiry);
        if (now >= *m_lineEndDue)
            return replyTaken();
    } else if (now - m_sent > m_replyTimeout) {
        return reportTimeout();
    }
    double wakeAt = m_lineEndDue ? *m_lineEndDue : m_expiry + TimeoutMargin;
    if (!m_lineEndDue) {
        // A meter that has not answered within a second may keep the user
        // waiting for the whole time-out: from then on the status line counts
        // down the seconds left, and the progress indicator fills towards the
        // time-out, as it does through a reset or zero.
        if (!m_slowReplyShown && now - m_sent >= MeterRules::SlowReplyAfter) {
            m_slowReplyShown = true;
            if (status.progressLevel() == 0) {
                status.setProgressLevel(1);
                m_progressStarted = true;
            }
        }
        if (m_slowReplyShown) {
            const int left = MeterRules::wholeSecondsLeft(m_expiry - now);
            if (left != m_secondsLeftShown) {
                m_secondsLeftShown = left;
                showSlowReply(left);
            }
            // Woken again when the count goes down.
            if (left > 1)
                wakeAt = std::min(wakeAt, m_expiry - (left - 1));
        }
        if (!m_slowReplyShown) {
            wakeAt = std::min(wakeAt, m_sent + MeterRules::SlowReplyAfter);
        } else if (m_progressStarted) {
            const int percent = MeterRules::progressPercent(now, m_sent, m_replyTimeout);
            const int level = MeterRules::progressLevel(percent, status.progressLevel());
            if (level != status.progressLevel())
                status.setProgressLevel(level);
            if (const auto next = MeterRules::nextBandPercent(status.progressLevel()))
                wakeAt = std::min(wakeAt, m_sent + m_replyTimeout * *next / 100.0);
        }
    }
    return waitThen({ Wait::Events, wakeAt }, [this] { return replyWait(); });
}

MeterProtocol::Step MeterProtocol::replyTaken()
{
    const AppState &state = *m_context.state;
    StatusLine &status = *m_context.status;
    if (m_progressStarted) {
        status.setProgressLevel(0);
        m_progressStarted = false;
    }

    status.setPortIn(QString::fromLatin1(m_reply));
    const std::optional<double> parsed = MeterRules::parseReply(m_reply);
    if (!parsed)
        return reportNoNumber(m_reply);
    const double number = *parsed;
    status.setPortIn(NumberText::general(number, QStringLiteral(".")));
    setBusy(false);
    m_reading = number * MeterRules::rangeFactor(state);
    if (m_reading == 0)
        m_reading = 0; // no "-0" from a reply of "-0.0"

    return discardInput(
        [this] {
            if (m_inRun)
                holdPort();
            else
                closePort();
            setStatus(QStringLiteral("Measurement completed (Meter value ")
                + screenNumber(*m_context.state, m_reading, ReadingFormat) + QStringLiteral(")"));
            return end(Outcome::Ok, m_reading);
        },
        [this] { return reportFailure(); });
}

void MeterProtocol::showSlowReply(int secondsLeft)
{
    // The first line is the command's own; a line added under it meanwhile
    // (why Close does nothing now) stays.
    const QString shown = m_context.status->instructions();
    const qsizetype lineEnd = shown.indexOf(QLatin1Char('\n'));
    setStatus(
        MeterRules::slowReplyText(secondsLeft) + (lineEnd >= 0 ? shown.mid(lineEnd) : QString()));
}

std::optional<MeterProtocol::Step> MeterProtocol::abandonIfStopping()
{
    if (!stopping())
        return std::nullopt;
    // Exit ends the application at once: no message, only the port closed.
    return windDown(false, [this] { return end(Outcome::Abandoned); });
}

MeterProtocol::Step MeterProtocol::windDown(bool drain, Next then)
{
    setBusy(false);
    const Next finish = [this, then, wasOpen = m_port.isOpen()] {
        if (wasOpen)
            closePort();
        if (m_progressStarted) {
            m_context.status->setProgressLevel(0);
            m_progressStarted = false;
        }
        return then();
    };
    if (m_port.isOpen() && drain) {
        m_port.clearTransmit();
        // What goes wrong while emptying the buffers is not reported.
        return discardInput(finish, finish);
    }
    return finish();
}

MeterProtocol::Step MeterProtocol::reportCommunicationsError(bool drain, const QString &text)
{
    return windDown(drain, [this, text] {
        m_context.prompter->ask(
            Prompt { QStringLiteral("Error"), text, PromptButtons::Ok, PromptAnswer::Ok });
        setStatus(QStringLiteral("Communications error"));
        return end(Outcome::CommunicationsError);
    });
}

QString MeterProtocol::accessAdviceLine() const
{
    // Named by its path: the first line may call it COMn.
    if (const std::optional<DeviceAccessDenial> denial = m_port.accessDenial())
        return QStringLiteral("\r\n") + MeterRules::accessAdvice(m_port.device(), *denial);
    return QString();
}

MeterProtocol::Step MeterProtocol::reportResetFailure()
{
    if (const std::optional<Step> abandoned = abandonIfStopping())
        return *abandoned;
    return reportCommunicationsError(false,
        QStringLiteral("Communications error on port ") + portName(*m_context.state)
            + accessAdviceLine() + ResetFailureTextEnd);
}

MeterProtocol::Step MeterProtocol::reportFailure()
{
    if (const std::optional<Step> abandoned = abandonIfStopping())
        return *abandoned;
    // The first error is the one reported; clean-up errors are not.
    const QString text = QStringLiteral("Communications error [No ")
        + QString::number(m_port.errorNumber()) + QLatin1Char(' ') + m_port.errorDescription()
        + QStringLiteral("] on port ") + portName(*m_context.state) + accessAdviceLine()
        + FailureTextEnd;
    return reportCommunicationsError(true, text);
}

MeterProtocol::Step MeterProtocol::reportNoNumber(const QByteArray &reply)
{
    return windDown(true, [this, reply] {
        setStatus(QStringLiteral("No number in reply from meter"));
        m_context.prompter->ask(Prompt { QStringLiteral("Error"),
            QStringLiteral("No number in reply from meter (received \"")
                + MeterRules::visibleReply(reply) + NoNumberTextEnd,
            PromptButtons::Ok, PromptAnswer::Ok });
        return end(Outcome::NoNumber);
    });
}

MeterProtocol::Step MeterProtocol::reportTimeout()
{
    Q_EMIT measureTimedOut();
    return windDown(false, [this] {
        setStatus(QStringLiteral("No response from meter"));
        m_context.prompter->ask(Prompt { QStringLiteral("Communications Error"), TimeoutText,
            PromptButtons::Ok, PromptAnswer::Ok });
        return end(Outcome::TimedOut);
    });
}
