#include "meter/MeterProtocol.h"

#include "app/AppState.h"
#include "app/NumberText.h"
#include "app/Settings.h"
#include "app/StatusLine.h"
#include "meter/MeterRules.h"
#include "platform/BusyPointer.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "platform/SerialPort.h"
#include "platform/Waiter.h"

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

// Marks one command in progress. The waits handle events, so a careless handler
// could start a second command on the same port meanwhile; that one is refused.
class MeterProtocol::Exchange {
public:
    explicit Exchange(MeterProtocol &protocol)
        : m_protocol(protocol)
    {
        if (protocol.m_waiter.stopping()) {
            // The application is quitting: no new command starts.
            m_refused = true;
            protocol.m_outcome = Outcome::Abandoned;
            return;
        }
        m_refused = protocol.m_inExchange;
        if (m_refused) {
            qWarning("Meter command refused: another command is still in progress");
            return;
        }
        protocol.m_inExchange = true;
        protocol.m_busyShown = false;
        protocol.m_progressStarted = false;
    }
    ~Exchange()
    {
        if (m_refused)
            return;
        m_protocol.setBusy(false);
        m_protocol.m_inExchange = false;
    }
    bool refused() const { return m_refused; }

private:
    MeterProtocol &m_protocol;
    bool m_refused;
};

MeterProtocol::MeterProtocol(
    const AppContext &context, SerialPort &port, Waiter &waiter, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_port(port)
    , m_waiter(waiter)
    , m_replyTimeout(MeterRules::ReplyTimeout)
{
    // Replies and a broken link end a wait at once rather than at its deadline.
    connect(&m_port, &SerialPort::readyRead, this, [this] { m_waiter.wake(); });
    connect(&m_port, &SerialPort::linkLost, this, [this] { m_waiter.wake(); });
}

MeterProtocol::~MeterProtocol()
{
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

void MeterProtocol::preparePort()
{
    const AppState &state = *m_context.state;
    m_port.setDevice(MeterRules::portDevice(state, state.Com));
    if (state.Baud == QLatin1String("1200"))
        m_port.setSettings(PortSettings1200);
    else if (state.Baud == QLatin1String("9600"))
        m_port.setSettings(PortSettings9600);
}

bool MeterProtocol::discardInput()
{
    if (!m_port.clearTransmit())
        return false;
    const double giveUp = m_context.clock->now() + DiscardLimit;
    while (m_port.bytesAvailable() > 0) {
        m_port.readAll();
        m_waiter.processPendingEvents();
        if (failed())
            return false;
        if (m_context.clock->now() >= giveUp)
            break;
    }
    return !failed();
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

bool MeterProtocol::timedWait(const QString &purpose)
{
    const AppState &state = *m_context.state;
    StatusLine &status = *m_context.status;
    const Clock &clock = *m_context.clock;

    const MeterRules::WaitLength wait = MeterRules::waitLength(state);
    if (!wait.defined && !SensorCode::isSensor(state.ActiveSensor))
        setStatus(QStringLiteral("No wait period defined"));
    const double length = wait.seconds;
    setStatus(MeterRules::waitStatusText(length, state.LocaleSeparator, purpose));
    if (status.progressLevel() == 0) {
        status.setProgressLevel(1);
        m_progressStarted = true;
    }

    const double start = clock.now();
    const double end = start + length;
    const double eventsUntil = end - 1.5;
    while (clock.now() < eventsUntil) {
        // Sleep in the event loop until the indicator's next step is due, a
        // character arrives or the event-handling part of the wait is over.
        double wakeAt = eventsUntil;
        const int percent = MeterRules::progressPercent(clock.now(), start, length);
        if (const auto next = MeterRules::nextBandPercent(status.progressLevel()))
            if (*next > percent)
                wakeAt = std::min(wakeAt, start + length * *next / 100.0);
        m_waiter.waitUntil(wakeAt);
        if (m_waiter.stopping())
            return false;

        readIntoTrace();
        if (failed())
            return false;
        const int now = MeterRules::progressPercent(clock.now(), start, length);
        const int level = MeterRules::progressLevel(now, status.progressLevel());
        if (level != status.progressLevel())
            status.setProgressLevel(level);
    }
    status.setProgressLevel(100);
    m_waiter.pauseUntil(end + 1.0);
    if (m_waiter.stopping())
        return false;
    status.setProgressLevel(0);
    m_progressStarted = false;
    setStatus(QString());
    return !failed();
}

bool MeterProtocol::ResetMeter()
{
    Exchange exchange(*this);
    if (exchange.refused())
        return false;
    StatusLine &status = *m_context.status;

    setStatus(QStringLiteral("Sending 'reset' signal to QM5 meter"));
    preparePort();
    if (!m_port.open()) {
        reportResetFailure();
        return false;
    }
    status.setPortOut(QStringLiteral("open"));
    if (!m_port.write("TR")) {
        reportResetFailure();
        return false;
    }
    status.setPortOut(QStringLiteral("TR"));
    setBusy(true);
    if (!timedWait(QStringLiteral("for QM5 meter to reset"))) {
        reportResetFailure();
        return false;
    }
    closePort();
    setBusy(false);
    m_outcome = Outcome::Ok;
    return true;
}

bool MeterProtocol::ZeroMeter()
{
    Exchange exchange(*this);
    if (exchange.refused())
        return false;
    StatusLine &status = *m_context.status;

    setStatus(QStringLiteral("Sending 'zero' signal to QM5 meter"));
    preparePort();
    status.setPortOut(QStringLiteral("open"));
    if (!m_port.open() || !discardInput() || !m_port.write("ZR")) {
        reportFailure();
        return false;
    }
    status.setPortOut(QStringLiteral("ZR"));
    setBusy(true);
    if (!timedWait(QStringLiteral("for QM5 meter to zero"))) {
        reportFailure();
        return false;
    }
    status.setPortOut(QStringLiteral("closed"));
    if (!discardInput()) {
        reportFailure();
        return false;
    }
    m_port.close();
    setBusy(false);
    m_outcome = Outcome::Ok;
    return true;
}

std::optional<double> MeterProtocol::MeasureMeter()
{
    Exchange exchange(*this);
    if (exchange.refused())
        return std::nullopt;
    const AppState &state = *m_context.state;
    StatusLine &status = *m_context.status;
    const Clock &clock = *m_context.clock;

    setStatus(QStringLiteral("Sending 'measure' signal to QM5 meter"));
    preparePort();
    status.setPortOut(QStringLiteral("open"));
    if (!m_port.open() || !discardInput() || !m_port.write("T")) {
        reportFailure();
        return std::nullopt;
    }
    status.setPortOut(QStringLiteral("T"));
    m_waiter.pauseUntil(clock.now() + MeterRules::MeasurePause);
    // Input is cleared before "MR", never after: a meter may answer within
    // microseconds, and its reply must find the buffer already empty.
    if (m_waiter.stopping() || failed() || !m_port.clearReceive()) {
        reportFailure();
        return std::nullopt;
    }
    status.setPortOut(QStringLiteral("MR"));
    if (!m_port.write("MR")) {
        reportFailure();
        return std::nullopt;
    }

    setBusy(true);
    const double sent = clock.now();
    const double expiry = sent + m_replyTimeout;
    QByteArray reply;
    // Set once ReplyLength characters are in: the moment the reply is taken
    // as it is if its line end has not come by then.
    std::optional<double> lineEndDue;
    // A meter that has not answered within a second may keep the user waiting
    // for the whole time-out: from then on the status line counts down the
    // seconds left, and the progress indicator fills towards the time-out, as
    // it does through a reset or zero.
    bool slowReplyShown = false;
    int secondsLeftShown = 0;
    for (;;) {
        if (failed() || m_waiter.stopping()) {
            reportFailure();
            return std::nullopt;
        }
        MeterRules::appendToReply(reply, m_port.readAll());
        if (MeterRules::replyComplete(reply))
            break;
        // A reply already received is read even when handling events (a modal
        // dialog opened meanwhile) took the clock past the time-out.
        const double now = clock.now();
        if (reply.size() >= MeterRules::ReplyLength) {
            if (!lineEndDue)
                lineEndDue = std::min(now + MeterRules::LineEndGrace, expiry);
            if (now >= *lineEndDue)
                break;
        } else if (now - sent > m_replyTimeout) {
            reportTimeout();
            return std::nullopt;
        }
        double wakeAt = lineEndDue ? *lineEndDue : expiry + TimeoutMargin;
        if (!lineEndDue) {
            if (!slowReplyShown && now - sent >= MeterRules::SlowReplyAfter) {
                slowReplyShown = true;
                if (status.progressLevel() == 0) {
                    status.setProgressLevel(1);
                    m_progressStarted = true;
                }
            }
            if (slowReplyShown) {
                const int left = MeterRules::wholeSecondsLeft(expiry - now);
                if (left != secondsLeftShown) {
                    secondsLeftShown = left;
                    showSlowReply(left);
                }
                // Woken again when the count goes down.
                if (left > 1)
                    wakeAt = std::min(wakeAt, expiry - (left - 1));
            }
            if (!slowReplyShown) {
                wakeAt = std::min(wakeAt, sent + MeterRules::SlowReplyAfter);
            } else if (m_progressStarted) {
                const int percent = MeterRules::progressPercent(now, sent, m_replyTimeout);
                const int level = MeterRules::progressLevel(percent, status.progressLevel());
                if (level != status.progressLevel())
                    status.setProgressLevel(level);
                if (const auto next = MeterRules::nextBandPercent(status.progressLevel()))
                    wakeAt = std::min(wakeAt, sent + m_replyTimeout * *next / 100.0);
            }
        }
        m_waiter.waitUntil(wakeAt);
    }
    if (m_progressStarted) {
        status.setProgressLevel(0);
        m_progressStarted = false;
    }

    status.setPortIn(QString::fromLatin1(reply));
    const std::optional<double> parsed = MeterRules::parseReply(reply);
    if (!parsed) {
        reportNoNumber(reply);
        return std::nullopt;
    }
    const double number = *parsed;
    status.setPortIn(NumberText::general(number, QStringLiteral(".")));
    setBusy(false);
    double reading = number * MeterRules::rangeFactor(state);
    if (reading == 0)
        reading = 0; // no "-0" from a reply of "-0.0"

    if (!discardInput()) {
        reportFailure();
        return std::nullopt;
    }
    closePort();
    setStatus(QStringLiteral("Measurement completed (Meter value ")
        + screenNumber(state, reading, ReadingFormat) + QStringLiteral(")"));
    m_outcome = Outcome::Ok;
    return reading;
}

void MeterProtocol::showSlowReply(int secondsLeft)
{
    // The first line is the command's own; a line added under it meanwhile
    // (why Close does nothing now) stays.
    const QString shown = m_context.status->instructions();
    const qsizetype lineEnd = shown.indexOf(QLatin1Char('\n'));
    setStatus(MeterRules::slowReplyText(secondsLeft) + (lineEnd >= 0 ? shown.mid(lineEnd) : QString()));
}

bool MeterProtocol::abandonIfStopping()
{
    if (!m_waiter.stopping())
        return false;
    // Exit ends the application at once: no message, only the port closed.
    windDown(false);
    m_outcome = Outcome::Abandoned;
    return true;
}

void MeterProtocol::windDown(bool drain)
{
    setBusy(false);
    if (m_port.isOpen()) {
        if (drain) {
            m_port.clearTransmit();
            discardInput();
        }
        closePort();
    }
    if (m_progressStarted) {
        m_context.status->setProgressLevel(0);
        m_progressStarted = false;
    }
}

void MeterProtocol::reportCommunicationsError(bool drain, const QString &text)
{
    windDown(drain);
    m_context.prompter->ask(
        Prompt { QStringLiteral("Error"), text, PromptButtons::Ok, PromptAnswer::Ok });
    setStatus(QStringLiteral("Communications error"));
    m_outcome = Outcome::CommunicationsError;
}

QString MeterProtocol::accessAdviceLine() const
{
    // Named by its path: the first line may call it COMn.
    if (const std::optional<DeviceAccessDenial> denial = m_port.accessDenial())
        return QStringLiteral("\r\n") + MeterRules::accessAdvice(m_port.device(), *denial);
    return QString();
}

void MeterProtocol::reportResetFailure()
{
    if (abandonIfStopping())
        return;
    reportCommunicationsError(false,
        QStringLiteral("Communications error on port ") + portName(*m_context.state)
            + accessAdviceLine() + ResetFailureTextEnd);
}

void MeterProtocol::reportFailure()
{
    if (abandonIfStopping())
        return;
    // The first error is the one reported; clean-up errors are not.
    const QString text = QStringLiteral("Communications error [No ")
        + QString::number(m_port.errorNumber()) + QLatin1Char(' ') + m_port.errorDescription()
        + QStringLiteral("] on port ") + portName(*m_context.state) + accessAdviceLine()
        + FailureTextEnd;
    reportCommunicationsError(true, text);
}

void MeterProtocol::reportNoNumber(const QByteArray &reply)
{
    windDown(true);
    setStatus(QStringLiteral("No number in reply from meter"));
    m_context.prompter->ask(Prompt { QStringLiteral("Error"),
        QStringLiteral("No number in reply from meter (received \"")
            + MeterRules::visibleReply(reply) + NoNumberTextEnd,
        PromptButtons::Ok, PromptAnswer::Ok });
    m_outcome = Outcome::NoNumber;
}

void MeterProtocol::reportTimeout()
{
    emit measureTimedOut();
    windDown(false);
    setStatus(QStringLiteral("No response from meter"));
    m_context.prompter->ask(Prompt {
        QStringLiteral("Communications Error"), TimeoutText, PromptButtons::Ok, PromptAnswer::Ok });
    m_outcome = Outcome::TimedOut;
}
