/*
 * Turns a fuzz input into a script of timed reply pieces and checks it in two stages: first the
 * reply rules alone, then, only if they pass, a whole measure command. checkRules compares a reply
 * read in one go with the same reply appended piece by piece, and bounds what is read and what is
 * shown. checkProtocol builds a context on a fake clock and timeline with a scripted port that
 * answers "MR" with the pieces. It runs MeasureMeter and checks the outcome, the number of
 * prompts, the port, the busy pointer and the time taken.
 */
#include "MeterReplyFuzzCheck.h"

#include "EmptyTablesState.h"
#include "app/AppState.h"
#include "app/StatusLine.h"
#include "meter/MeterProtocol.h"
#include "meter/MeterRules.h"
#include "platform/Prompter.h"
#include "support/FakeTimeline.h"
#include "support/ScriptedSerialPort.h"

#include <cmath>

namespace {

// delay is in seconds, counted from the previous piece.
struct Piece {
    double delay;
    QByteArray bytes;
};

// stale marks the first piece as input already waiting when the port opens. checkRules still reads
// it as part of the reply.
struct Script {
    bool stale = false;
    QList<Piece> pieces;
};

// Example: bytes 01 05 02 'A' 'B' 03 'C' 'D' 'E' give count 2, then a piece "AB" after 0.5 s and a
// last piece "CDE" after 0.3 s. Empty input gives no pieces.
Script scriptOf(const QByteArray &bytes)
{
    Script script;
    if (bytes.isEmpty())
        return script;
    const auto byte = [&bytes](qsizetype at) { return quint8(bytes.at(at)); };
    // Only bit 7 and the low three bits of the flag byte are used.
    script.stale = byte(0) & 0x80;
    const int count = (byte(0) & 0x07) + 1;
    qsizetype at = 1;
    for (int i = 0; i < count && at < bytes.size(); ++i) {
        const double delay = byte(at++) * 0.1;
        qsizetype length = bytes.size() - at;
        // Only pieces before the last read a length byte. If the input ends right after the delay,
        // the piece is empty, and a length past the end is cut short by mid.
        if (i < count - 1)
            length = at < bytes.size() ? byte(at++) : 0;
        script.pieces.append({ delay, bytes.mid(at, length) });
        at += length;
    }
    if (at < bytes.size() && !script.pieces.isEmpty())
        script.pieces.last().bytes += bytes.mid(at);
    return script;
}

bool hasDigit(const QByteArray &bytes)
{
    for (char c : bytes)
        if (c >= '0' && c <= '9')
            return true;
    return false;
}

// The most a reading can be: six characters of digits, times the range.
bool withinSixCharacters(double value, double range)
{
    return std::isfinite(value) && std::fabs(value) <= 999999.0 * range * (1 + 1e-12);
}

QString checkRules(const Script &script)
{
    QByteArray whole;
    QByteArray piecewise;
    for (const Piece &piece : script.pieces) {
        whole += piece.bytes;
        MeterRules::appendToReply(piecewise, piece.bytes);
    }
    // However many pieces arrive, appendToReply must keep a reply with no line end in it within
    // ReplyKeepLimit.
    if (piecewise.size() > MeterRules::ReplyKeepLimit && !piecewise.contains('\r')
        && !piecewise.contains('\n'))
        return QStringLiteral("a reply without a line end keeps %1 characters")
            .arg(piecewise.size());
    const std::optional<double> atOnce = MeterRules::parseReply(whole);
    const std::optional<double> inPieces = MeterRules::parseReply(piecewise);
    // NaN never equals itself, so a NaN read both ways counts as the same answer. The finiteness
    // check below still rejects it.
    if (atOnce.has_value() != inPieces.has_value()
        || (atOnce && *atOnce != *inPieces && !(std::isnan(*atOnce) && std::isnan(*inPieces))))
        return QStringLiteral("the reply reads differently in pieces");
    if (atOnce) {
        if (!hasDigit(whole))
            return QStringLiteral("a number read from a reply without a digit");
        if (!withinSixCharacters(*atOnce, 1.0))
            return QStringLiteral("a reply reads as %1").arg(*atOnce);
    }
    // Whatever the input's length, the shown reply must stay within 163 characters and hold only
    // printable ASCII.
    const QString shown = MeterRules::visibleReply(whole);
    if (shown.size() > 40 * 4 + 3)
        return QStringLiteral("a reply shown in %1 characters").arg(shown.size());
    for (QChar c : shown)
        if (c.unicode() < 0x20 || c.unicode() >= 0x7f)
            return QStringLiteral("a reply shown with character %1").arg(c.unicode());
    return QString();
}

// Every message box answered with its default, counted.
class CountingPrompter : public Prompter {
public:
    PromptAnswer ask(const Prompt &prompt) override
    {
        ++asked;
        return prompt.defaultButton;
    }
    int asked = 0;
};

QString checkProtocol(const Script &script)
{
    // Port 3 is given a device name so the protocol has a port to open. Only the context members
    // set here are given.
    AppState state = emptyTablesState();
    state.Com = 3;
    state.ComDevice3 = QStringLiteral("/dev/ttyFUZZ");
    FakeClock clock;
    FakeTimeline timeline(clock);
    ScriptedSerialPort port(timeline);
    CountingPrompter prompter;
    FakeBusyPointer busy;
    RecordingStatusLine status;
    AppContext context;
    context.state = &state;
    context.clock = &clock;
    context.prompter = &prompter;
    context.busy = &busy;
    context.status = &status;

    QList<ScriptedSerialPort::Chunk> chunks;
    QByteArray reply;
    for (qsizetype i = 0; i < script.pieces.size(); ++i) {
        const Piece &piece = script.pieces.at(i);
        // A stale first piece is queued at open rather than as a reply, so it is left out of the
        // reply checked for a digit.
        if (i == 0 && script.stale) {
            port.receiveAfterOpen(piece.bytes);
            continue;
        }
        chunks.append({ piece.delay, piece.bytes });
        reply += piece.bytes;
    }
    // Every other piece answers the measure command "MR", each after its own delay.
    port.replyTo("MR", chunks);

    MeterProtocol protocol(context, port, timeline, &timeline);
    // Time comes from the fake clock, so took counts only the waits the protocol makes on the
    // timeline.
    const double start = clock.now();
    const std::optional<double> reading = protocol.MeasureMeter();
    const double took = clock.now() - start;

    if (reading) {
        if (protocol.lastOutcome() != MeterProtocol::Outcome::Ok)
            return QStringLiteral("a reading with a failed outcome");
        if (!hasDigit(reply))
            return QStringLiteral("a reading %1 from a reply without a digit").arg(*reading);
        if (!withinSixCharacters(*reading, MeterRules::rangeFactor(state)))
            return QStringLiteral("a reading of %1").arg(*reading);
        if (prompter.asked != 0)
            return QStringLiteral("a message beside a reading");
    } else {
        if (protocol.lastOutcome() == MeterProtocol::Outcome::Ok)
            return QStringLiteral("no reading, yet the outcome is Ok");
        // A failed measure must tell the user exactly once. The prompter answers with the default
        // and counts each call.
        if (prompter.asked != 1)
            return QStringLiteral("a failed measure told %1 times").arg(prompter.asked);
    }
    if (port.isOpen())
        return QStringLiteral("the port is left open");
    if (busy.depth != 0)
        return QStringLiteral("the busy pointer is left at %1").arg(busy.depth);
    // The reply time-out, the line-end grace and the discarding of stale input
    // with room to spare: a command that takes longer hangs.
    if (took > MeterRules::ReplyTimeout + 10.0)
        return QStringLiteral("the measure took %1 s").arg(took);
    return QString();
}

} // namespace

QString checkMeterReplyInput(const QByteArray &bytes)
{
    // The protocol runs only when the rules hold, so a rule fault is reported on its own.
    const Script script = scriptOf(bytes);
    QString problem = checkRules(script);
    if (problem.isEmpty())
        problem = checkProtocol(script);
    return problem;
}
