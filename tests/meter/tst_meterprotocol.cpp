/*
 * Checks MeterProtocol's reset, zero and measure commands against a MeterRig, whose scripted port,
 * fake clock and fake timeline make every wait exact. The port's log, the status line's history,
 * traces and progress levels, and the prompter's messages can therefore be compared to the
 * hundredth of a second. Each test sets rig.state (sensor, range, units, COM, baud), scripts
 * replies or faults on rig.port, then either calls a blocking command or starts a MeterJob, and
 * inspects what the rig recorded. Later tests cover runs that hold the port open between beginRun
 * and endRun, the idle close, refusal of overlapping commands, and quitting during a wait.
 */
#include "MeterRig.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {
// The messages name the device the rig's COM3 stands for.
const QString ResetFailure = QStringLiteral(
    "Communications error on port /dev/ttyTEST3\r\n\r\nCheck connections and port settings.  "
    "You may have selected a port which is not available.");
// Builds the message for a failed zero or measure; the two arg calls fill the error number, then
// the system's description, so failureText(2, "Permission denied") yields "Communications error
// [No 2 Permission denied] on port /dev/ttyTEST3" followed by the advice lines.
QString failureText(int number, const QString &description)
{
    return QStringLiteral("Communications error [No %1 %2] on port /dev/ttyTEST3\r\n\r\nCheck "
                          "connections and port settings, then re-try.  You may have selected a "
                          "port which is not available.")
        .arg(number)
        .arg(description);
}
// The text shown, under the title "Communications Error", when the meter gives no usable reply
// before the reply time-out.
const QString TimeoutText
    = QStringLiteral("No response from meter (time expiry)\r\n\r\nCheck connections and try again");
// `received` is the reply as the message shows it, already escaped: control and high bytes as \xNN
// and line ends as \r and \n. For example, the bytes "\x01\xfe?#*!\r\n" appear as
// "\\x01\\xfe?#*!\\r\\n".
QString noNumberText(const QString &received)
{
    return QStringLiteral("No number in reply from meter (received \"") + received
        + QStringLiteral("\")\r\n\r\nCheck the baud rate, connections and port settings, then "
                         "re-try.");
}
} // namespace

// Qt Test runs the private slots in declaration order, and each slot ending in _data supplies the
// rows of the slot with the same name without the suffix.
class MeterProtocolTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void measureBytesOrderAndPause();
    void portPreparation_data();
    void portPreparation();
    void measureReplies_data();
    void measureReplies();
    void measureReplyAtOnce();
    void measureReplyWithoutNumber_data();
    void measureReplyWithoutNumber();
    void measureUsesScreenSeparator();
    void measureDriftTestUsesDTRange();
    void measureTimesOutAfter20Seconds();
    void measureReplyJustInTime();
    void measureDiscardsStaleInput();
    void measureEndsAgainstEndlessStream();
    void resetAndZeroBytesAndWaits();
    void timedWaitProgressLevels_data();
    void timedWaitProgressLevels();
    void timedWaitTracesCharactersReceived();
    void undefinedRangeWaitsOneSecond_data();
    void undefinedRangeWaitsOneSecond();
    void failures_data();
    void failures();
    void resetThenZeroOnBadPortGiveTwoMessages();
    void permissionFailureSaysWhatToDo();
    void secondCommandDuringAWaitIsRefused();
    void quittingStopsACommandQuietly_data();
    void quittingStopsACommandQuietly();
    // Reuses the blocking variant's rows, so the job variant covers the same three commands and
    // the same last byte written before the quit.
    void quittingStopsAJobQuietly_data() { quittingStopsACommandQuietly_data(); }
    void quittingStopsAJobQuietly();
    void jobsDoWhatTheBlockingCallsDo_data();
    void jobsDoWhatTheBlockingCallsDo();
    void secondJobIsRefused();
    void runKeepsThePortOpenBetweenMeasures();
    void heldPortClosesAfterIdleTime();
    void heldPortIsNotUsedForChangedSettings_data();
    void heldPortIsNotUsedForChangedSettings();
    void failuresInAHeldRun_data();
    void failuresInAHeldRun();
};

void MeterProtocolTest::measureBytesOrderAndPause()
{
    MeterRig rig;
    rig.state.ActiveSensor = QStringLiteral("QM5T");
    rig.state.QM5TRange = 0.1f;
    // The meter answers "MR" with "  12.3\r\n"; with the QM5T range of 0.1 the reading is the
    // meter's number times the range: 12.3 × 0.1 = 1.23.
    rig.answer("  12.3\r\n");
    QList<double> userEvents;
    int busyDuringReplyWait = -1;
    // Called each time the protocol lets user events through. Once both "T" and "MR" are written,
    // the busy pointer's depth is recorded, so the reply wait can be shown to run with the busy
    // pointer set.
    rig.timeline.onUserEvents = [&] {
        userEvents.append(rig.clock.now());
        if (rig.port.writes.size() == 2)
            busyDuringReplyWait = rig.busy.depth;
    };

    const std::optional<double> reading = rig.meter->MeasureMeter();

    QVERIFY(reading);
    QCOMPARE(*reading, 1.23);
    // 1200 baud opens with 7 data bits. Transmit is cleared before "T", receive is cleared before
    // "MR" so that nothing stale is taken as the reply, and transmit is cleared again before the
    // close.
    QCOMPARE(rig.port.log(),
        QStringList({ "open /dev/ttyTEST3 1200,N,7,2", "clearTransmit", "write T", "clearReceive",
            "write MR", "clearTransmit", "close" }));
    // Only the two commands reach the meter; the clears write nothing.
    QCOMPARE(rig.port.writes, QList<QByteArray>({ "T", "MR" }));
    const double t = rig.port.writeTime("T");
    // On the fake clock, "MR" follows "T" by exactly 0.02 s.
    QCOMPARE(rig.port.writeTime("MR") - t, 0.02);
    // The 0.02 s between the two commands is a pause: no user input handled.
    bool pauseFound = false;
    // The single Pause call must span exactly that 0.02 s, and the loop after it checks that no
    // user event fell inside it.
    for (const FakeTimeline::Call &call : rig.timeline.calls) {
        if (call.kind == FakeTimeline::Call::Pause) {
            QCOMPARE(call.from, t);
            QCOMPARE(call.to, t + 0.02);
            pauseFound = true;
        }
    }
    QVERIFY(pauseFound);
    for (double at : userEvents)
        QVERIFY(at <= t || at >= t + 0.02);
    // The reply wait sleeps until the reply comes: one wait, not a spin.
    int waits = 0;
    // Exactly one Wait call means the reply wait slept until the data came, rather than waking
    // repeatedly to poll.
    for (const FakeTimeline::Call &call : rig.timeline.calls)
        waits += call.kind == FakeTimeline::Call::Wait;
    QCOMPARE(waits, 1);
    QCOMPARE(busyDuringReplyWait, 1);
    QCOMPARE(rig.busy.depth, 0);
    QVERIFY(!rig.port.isOpen());
    // The completion line shows the value to one decimal: 1.23 appears as "1.2".
    QCOMPARE(rig.status.history,
        QStringList({ "Sending 'measure' signal to QM5 meter",
            "Measurement completed (Meter value 1.2)" }));
    // outTrace records the port's life and the bytes written. inTrace records the raw reply, then
    // the number text taken from it.
    QCOMPARE(rig.status.outTrace, QStringList({ "open", "T", "MR", "closed" }));
    QCOMPARE(rig.status.inTrace, QStringList({ "  12.3\r\n", "12.3" }));
    // No progress level is set when the reply comes this soon.
    QCOMPARE(rig.status.levels, QList<int>());
    QVERIFY(rig.prompter.asked.isEmpty());
    QCOMPARE(rig.meter->lastOutcome(), MeterProtocol::Outcome::Ok);
}

// The COM number picks the matching ComDeviceN path. 1200 baud opens with 7 data bits and 9600
// baud with 8, both with no parity and 2 stop bits.
void MeterProtocolTest::portPreparation_data()
{
    QTest::addColumn<int>("com");
    QTest::addColumn<QString>("baud");
    QTest::addColumn<QString>("opened");
    QTest::newRow("COM1 1200") << 1 << "1200"
                               << "open /dev/one 1200,N,7,2";
    QTest::newRow("COM4 9600") << 4 << "9600"
                               << "open /dev/four 9600,N,8,2";
    // Any other baud text leaves the port's settings as they were.
    QTest::newRow("other baud") << 2 << "4800"
                                << "open /dev/two (unset)";
}

// Only the first log entry, the open with its settings, is compared; the measure itself only needs
// to succeed.
void MeterProtocolTest::portPreparation()
{
    QFETCH(int, com);
    QFETCH(QString, baud);
    QFETCH(QString, opened);
    MeterRig rig;
    rig.state.ComDevice1 = QStringLiteral("/dev/one");
    rig.state.ComDevice2 = QStringLiteral("/dev/two");
    rig.state.ComDevice4 = QStringLiteral("/dev/four");
    rig.state.Com = qint16(com);
    rig.state.Baud = baud;
    rig.answer("  12.3\r\n");
    QVERIFY(rig.meter->MeasureMeter());
    QCOMPARE(rig.port.log().first(), opened);
}

// The rows show when a reply counts as complete. A line end ends it ("in pieces": taken at 0.1 +
// 0.01 + 0.01 = 0.12, on the "\r"). After six characters, a line end still counts if it comes
// within 0.1 s ("slowly": sixth character at 0.1, line end at 0.199). Otherwise the six characters
// are taken as they are ("line end too late": taken at 0.2, giving 123.0).
void MeterProtocolTest::measureReplies_data()
{
    QTest::addColumn<QList<QByteArray>>("pieces");
    // Of each piece: seconds after the previous one, the first after "MR".
    QTest::addColumn<QList<double>>("delays");
    QTest::addColumn<double>("reading");
    // When the reply is taken, in seconds after "MR".
    QTest::addColumn<double>("takenAfter");
    using L = QList<QByteArray>;
    using D = QList<double>;
    QTest::newRow("one piece") << L { "  12.3\r\n" } << D { 0.3 } << 12.3 << 0.3;
    QTest::newRow("in pieces") << L { "  1", "2", ".3\r", "\n" } << D { 0.1, 0.01, 0.01, 0.01 }
                               << 12.3 << 0.12;
    QTest::newRow("six characters, line end later")
        << L { "  12.3", "\r\n" } << D { 0.1, 0.05 } << 12.3 << 0.15;
    // The seventh character comes after the sixth: it is still part of the number.
    QTest::newRow("split after the sixth character")
        << L { "  123.", "4\r\n" } << D { 0.1, 0.02 } << 123.4 << 0.12;
    QTest::newRow("split after the sixth, slowly")
        << L { "  123.", "4", "\r\n" } << D { 0.1, 0.09, 0.009 } << 123.4 << 0.199;
    // A line end that does not come within the grace: the reply is taken as it is.
    QTest::newRow("line end too late") << L { "  123.", "4\r\n" } << D { 0.1, 0.5 } << 123.0 << 0.2;
    // The grace never reaches past the time-out.
    QTest::newRow("six characters just in time")
        << L { "  123.", "4\r\n" } << D { 19.95, 0.1 } << 123.0 << 20.0;
    // Only the first of several lines is read.
    QTest::newRow("too much") << L { "  12.3\r\n  45.6\r\n  78.9\r\n" } << D { 0.1 } << 12.3 << 0.1;
    // The expected 234567 shows that the leading '1' of the seven digits is not part of the
    // reading.
    QTest::newRow("seven digits") << L { "1234567\r" } << D { 0.1 } << 234567.0 << 0.1;
    // The meter's "-0.0" must come back as an unsigned zero, which the signbit check in the test
    // slot confirms.
    QTest::newRow("negative zero") << L { "  -0.0\r\n" } << D { 0.1 } << 0.0 << 0.1;
}

void MeterProtocolTest::measureReplies()
{
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(QList<double>, delays);
    QFETCH(double, reading);
    QFETCH(double, takenAfter);
    MeterRig rig;
    // Turns the parallel piece and delay lists into scripted chunks, each delay counted from the
    // previous chunk.
    QList<ScriptedSerialPort::Chunk> chunks;
    for (int i = 0; i < pieces.size(); ++i)
        chunks.append({ delays.at(i), pieces.at(i) });
    rig.port.replyTo("MR", chunks);
    const std::optional<double> result = rig.meter->MeasureMeter();
    QVERIFY(result);
    QCOMPARE(*result, reading);
    // Holds for every row, but only a zero reading can fail it: a zero must not carry a negative
    // sign.
    QVERIFY(!std::signbit(*result) || *result != 0);
    QVERIFY(!rig.port.isOpen());
    // The last port event is the close, so its time after "MR" shows the port is closed the moment
    // the reply is taken.
    QCOMPARE(rig.port.events.last().time - rig.port.writeTime("MR"), takenAfter);
    QVERIFY(rig.prompter.asked.isEmpty());
}

void MeterProtocolTest::measureReplyAtOnce()
{
    // The reply is in before the write of "MR" has returned.
    MeterRig rig;
    // A delay of 0.0 puts the reply in the buffer before the write returns. The close then happens
    // at the very time of the write, and the reply must still be found.
    rig.answer("  12.3\r\n", 0.0);
    QCOMPARE(rig.meter->MeasureMeter(), std::optional<double>(12.3));
    QCOMPARE(rig.port.events.last().time, rig.port.writeTime("MR"));
    QVERIFY(rig.prompter.asked.isEmpty());
    QCOMPARE(rig.meter->lastOutcome(), MeterProtocol::Outcome::Ok);
}

// Each row gives the raw reply and its escaped form in the message. None of them yields a number:
// letters without a line end, noise bytes, letters before digits, or blanks only.
void MeterProtocolTest::measureReplyWithoutNumber_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("received");
    QTest::newRow("letters, no line end") << QByteArray("abcdef") << "abcdef";
    QTest::newRow("line noise") << QByteArray("\x01\xfe?#*!\r\n") << "\\x01\\xfe?#*!\\r\\n";
    QTest::newRow("letters before digits") << QByteArray("abc123\r\n") << "abc123\\r\\n";
    QTest::newRow("blanks") << QByteArray("      \r\n") << "      \\r\\n";
}

void MeterProtocolTest::measureReplyWithoutNumber()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, received);
    MeterRig rig;
    rig.answer(reply);
    // Runs while the message is showing. The port must already be closed and the busy pointer
    // released, so a slow user does not keep the device open.
    rig.prompter.answer(PromptAnswer::Ok, [&](const Prompt &p) {
        QCOMPARE(p.title, QStringLiteral("Error"));
        QCOMPARE(p.buttons, PromptButtons::Ok);
        QVERIFY(!rig.port.isOpen());
        QCOMPARE(rig.busy.depth, 0);
    });

    // A reply without a number returns no reading and sets the NoNumber outcome.
    QCOMPARE(rig.meter->MeasureMeter(), std::nullopt);

    QCOMPARE(rig.prompter.texts(), QStringList({ noNumberText(received) }));
    QCOMPARE(rig.meter->lastOutcome(), MeterProtocol::Outcome::NoNumber);
    QCOMPARE(rig.status.history,
        QStringList({ "Sending 'measure' signal to QM5 meter", "No number in reply from meter" }));
    // The trace holds what came, and no number.
    QCOMPARE(rig.status.inTrace, QStringList({ QString::fromLatin1(reply) }));
    QCOMPARE(rig.status.outTrace, QStringList({ "open", "T", "MR", "closed" }));
    QVERIFY(!rig.port.isOpen());
    QCOMPARE(rig.busy.depth, 0);
}

// The screen separator changes only the status text ("-12,3"); the returned value is still -12.3.
void MeterProtocolTest::measureUsesScreenSeparator()
{
    MeterRig rig;
    rig.state.DecimalSeparatorScreen = QStringLiteral(",");
    rig.answer(" -12.3\r\n");
    QCOMPARE(rig.meter->MeasureMeter(), std::optional<double>(-12.3));
    QCOMPARE(
        rig.status.instructions(), QStringLiteral("Measurement completed (Meter value -12,3)"));
}

// In a drift test the DT range applies, not the named sensor's range: 12.3 × 1.0 = 12.3, where
// QM5LRange would have given 1.23.
void MeterProtocolTest::measureDriftTestUsesDTRange()
{
    MeterRig rig;
    rig.state.ActiveSensor = QStringLiteral("DriftTest - QM5L");
    rig.state.QM5LRange = 0.1f;
    rig.state.DTRange = 1.0f;
    rig.answer("  12.3\r\n");
    QCOMPARE(rig.meter->MeasureMeter(), std::optional<double>(12.3));
}

void MeterProtocolTest::measureTimesOutAfter20Seconds()
{
    MeterRig rig;
    // Five characters are fewer than the six a reply needs to be taken without a line end, so this
    // reply never completes.
    rig.port.replyTo("MR", { { 0.5, "12.3\r" } }); // five characters: never enough
    // The spy shows that measureTimedOut is emitted before the message appears.
    QSignalSpy timedOut(rig.meter.get(), &MeterProtocol::measureTimedOut);
    double promptedAt = 0;
    rig.prompter.answer(PromptAnswer::Ok, [&](const Prompt &p) {
        QCOMPARE(p.title, QStringLiteral("Communications Error"));
        QCOMPARE(p.text, TimeoutText);
        QCOMPARE(timedOut.count(), 1);
        QVERIFY(!rig.port.isOpen());
        QCOMPARE(rig.status.instructions(), QStringLiteral("No response from meter"));
        promptedAt = rig.clock.now();
    });

    // Close refused during the wait adds a line under the count, which stays.
    rig.timeline.onUserEvents = [&rig] {
        const QString shown = rig.status.instructions();
        if (shown == QLatin1String("No reply from QM5 meter yet: waiting up to 15 s more"))
            rig.status.setInstructions(shown + QStringLiteral("\nClose refused"));
    };

    QCOMPARE(rig.meter->MeasureMeter(), std::nullopt);

    // Measured from the write of "MR" to the message: just over the 20 s time-out, and under 20.01
    // s.
    const double elapsed = promptedAt - rig.port.writeTime("MR");
    QVERIFY2(elapsed > 20.0 && elapsed < 20.01, qPrintable(QString::number(elapsed)));
    QCOMPARE(rig.prompter.asked.size(), 1);
    QCOMPARE(rig.busy.depth, 0);
    QCOMPARE(rig.meter->lastOutcome(), MeterProtocol::Outcome::TimedOut);
    QCOMPARE(rig.status.instructions(), QStringLiteral("No response from meter"));
    // A silent meter does not look frozen: after a second the wait is shown,
    // and the indicator fills towards the time-out, then clears.
    QStringList countDown { "Sending 'measure' signal to QM5 meter" };
    // Expects one countdown line per remaining second, from 19 down to 1. Lines below 15 keep the
    // "Close refused" line that the user-event hook added.
    for (int left = 19; left >= 1; --left)
        countDown.append(QStringLiteral("No reply from QM5 meter yet: waiting up to %1 s more%2")
                             .arg(left)
                             .arg(left < 15 ? QStringLiteral("\nClose refused") : QString()));
    // Index 6 follows "Sending" and the lines for 19 to 15. The line for 15 appears twice: once as
    // the countdown set it, and once after the hook appended its refusal.
    countDown.insert(
        6, QStringLiteral("No reply from QM5 meter yet: waiting up to 15 s more\nClose refused"));
    QCOMPARE(rig.status.history.mid(0, countDown.size()), countDown);
    // The indicator starts at 1, clears to 0 at the end, and the step before the clear is at least
    // 90, showing it filled towards the time-out.
    QVERIFY(rig.status.levels.size() >= 3);
    QCOMPARE(rig.status.levels.first(), 1);
    QCOMPARE(rig.status.levels.last(), 0);
    QVERIFY2(rig.status.levels.at(rig.status.levels.size() - 2) >= 90,
        qPrintable(QString::number(rig.status.levels.at(rig.status.levels.size() - 2))));
}

void MeterProtocolTest::measureReplyJustInTime()
{
    MeterRig rig;
    // At 19.99 s the reply is still inside the 20 s time-out. The countdown has started by then,
    // and the indicator is cleared on success.
    rig.answer("  12.3\r\n", 19.99);
    QCOMPARE(rig.meter->MeasureMeter(), std::optional<double>(12.3));
    QVERIFY(rig.status.history.contains(
        QStringLiteral("No reply from QM5 meter yet: waiting up to 19 s more")));
    QCOMPARE(rig.status.levels.first(), 1);
    QCOMPARE(rig.status.progressLevel(), 0);
    QCOMPARE(rig.status.instructions(), QStringLiteral("Measurement completed (Meter value 12.3)"));
}

void MeterProtocolTest::measureDiscardsStaleInput()
{
    MeterRig rig;
    // An old reply sits in the buffer after the open, and more follows.
    rig.port.receiveAfterOpen("  99.9\r\n", { "  88.8\r\n", "  77.7\r\n" });
    rig.answer("  12.3\r\n");
    QCOMPARE(rig.meter->MeasureMeter(), std::optional<double>(12.3));
    QVERIFY(rig.port.readCount >= 3);
    QCOMPARE(rig.status.inTrace.first(), QStringLiteral("  12.3\r\n"));
}

void MeterProtocolTest::measureEndsAgainstEndlessStream()
{
    MeterRig rig;
    // A meter that never stops sending, while handling events takes time.
    rig.port.streamWhileOpen(0.001);
    rig.timeline.onUserEvents = [&] { rig.clock.advance(0.01); };
    const double start = rig.clock.now();
    rig.prompter.answer(PromptAnswer::Ok);
    // Its "######" holds no number.
    QCOMPARE(rig.meter->MeasureMeter(), std::nullopt);
    QCOMPARE(rig.meter->lastOutcome(), MeterProtocol::Outcome::NoNumber);
    QCOMPARE(rig.prompter.asked.size(), 1);
    QVERIFY(rig.prompter.asked.first().text.startsWith(
        QLatin1String("No number in reply from meter (received \"######")));
    QVERIFY(!rig.port.isOpen());
    QVERIFY(rig.clock.now() - start < 10);
}

void MeterProtocolTest::resetAndZeroBytesAndWaits()
{
    MeterRig rig;
    // The QM5D wait at SI range 1.0 is 1.2 × 1.256 = 1.5072 s, shown as "1.5". The port closes one
    // further second later: 2.5072 s after "TR".
    rig.state.ActiveSensor = QStringLiteral("QM5D"); // SI, range 1.0: 1.5072 s
    QList<double> userEvents;
    rig.timeline.onUserEvents = [&] { userEvents.append(rig.clock.now()); };

    rig.meter->ResetMeter();
    // A reset writes "TR" with no clears around it, unlike the zero checked below.
    QCOMPARE(rig.port.log(), QStringList({ "open /dev/ttyTEST3 1200,N,7,2", "write TR", "close" }));
    const double resetTime = rig.port.events.last().time - rig.port.writeTime("TR");
    QCOMPARE(resetTime, 1.2 * 1.256 + 1.0);
    QCOMPARE(rig.status.history,
        QStringList(
            { "Sending 'reset' signal to QM5 meter", "Waiting 1.5 s for QM5 meter to reset", "" }));
    QCOMPARE(rig.status.outTrace, QStringList({ "open", "TR", "closed" }));
    // Events are handled only in the first 0.0072 s (1.5 s before the end); the
    // indicator jumps from 1 to 100.
    QCOMPARE(rig.status.levels, QList<int>({ 1, 100, 0 }));
    for (double at : userEvents)
        QVERIFY(at < rig.port.writeTime("TR") + 0.0072);
    QCOMPARE(rig.busy.depth, 0);

    // Clears the recorded events, history and trace, so the zero's checks see only its own. writes
    // is kept, which lets the final check see both commands.
    rig.port.events.clear();
    rig.status.history.clear();
    rig.status.outTrace.clear();
    rig.meter->ZeroMeter();
    QCOMPARE(rig.port.log(),
        QStringList({ "open /dev/ttyTEST3 1200,N,7,2", "clearTransmit", "write ZR", "clearTransmit",
            "close" }));
    // The zero's timing matches the reset's: the same 1.5072 s wait, plus one second before the
    // close.
    QCOMPARE(rig.port.events.last().time - rig.port.writeTime("ZR"), 1.2 * 1.256 + 1.0);
    QCOMPARE(rig.status.history,
        QStringList(
            { "Sending 'zero' signal to QM5 meter", "Waiting 1.5 s for QM5 meter to zero", "" }));
    QCOMPARE(rig.status.outTrace, QStringList({ "open", "ZR", "closed" }));
    QCOMPARE(rig.port.writes, QList<QByteArray>({ "TR", "ZR" }));
    QVERIFY(rig.prompter.asked.isEmpty());
    QCOMPARE(rig.meter->lastOutcome(), MeterProtocol::Outcome::Ok);
}

// With 1.5 s left, event handling stops. For QM5W, 9.525 − 1.5 = 8.025 s, which is 84 %, past
// level 90's band at 81 %. For QM5F, 5.5 s of 7 s is 78 %, short of 81 %, so the indicator jumps
// from 80 to 100.
void MeterProtocolTest::timedWaitProgressLevels_data()
{
    QTest::addColumn<QString>("sensor");
    QTest::addColumn<QString>("units");
    QTest::addColumn<float>("range");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("length");
    QTest::addColumn<QList<int>>("levels");
    using L = QList<int>;
    // Event handling ends 1.5 s before the end: at 84 % of 9.525 s, 90 % of 15.072 s.
    QTest::newRow("QM5W SI 0.1") << "QM5W"
                                 << "SI" << 0.1f << "9.5" << 9.525
                                 << L { 1, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 0 };
    // 90 % reached while events are still handled: 100 is set twice.
    QTest::newRow("QM5D SI 0.1") << "QM5D"
                                 << "SI" << 0.1f << "15.1" << 15.072
                                 << L { 1, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 100, 0 };
    QTest::newRow("QM5L CGS 0.1") << "QM5L"
                                  << "CGS" << 0.1f << "9" << 9.0
                                  << L { 1, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 0 };
    // Events end at 78 %: the indicator goes from 80 to 100.
    QTest::newRow("QM5F CGS 0.1") << "QM5F"
                                  << "CGS" << 0.1f << "7" << 7.0
                                  << L { 1, 10, 20, 30, 40, 50, 60, 70, 80, 100, 0 };
    // This wait of 1.2 s is shorter than 1.5 s, so event handling ends at once and only 1 and 100
    // are set before the clear.
    QTest::newRow("drift test CGS 1.0") << "DriftTest - QM5T"
                                        << "CGS" << 1.0f << "1.2" << 1.2 << L { 1, 100, 0 };
}

void MeterProtocolTest::timedWaitProgressLevels()
{
    QFETCH(QString, sensor);
    QFETCH(QString, units);
    QFETCH(float, range);
    QFETCH(QString, shown);
    QFETCH(double, length);
    QFETCH(QList<int>, levels);
    MeterRig rig;
    rig.state.ActiveSensor = sensor;
    for (QString *u : { &rig.state.QM5WUnits, &rig.state.QM5DUnits, &rig.state.QM5LUnits,
             &rig.state.QM5FUnits, &rig.state.DTUnits })
        *u = units;
    for (float *r : { &rig.state.QM5WRange, &rig.state.QM5DRange, &rig.state.QM5LRange,
             &rig.state.QM5FRange, &rig.state.DTRange })
        *r = range;
    QList<double> userEvents;
    rig.timeline.onUserEvents = [&] { userEvents.append(rig.clock.now()); };

    // The reset's wait length comes from the active sensor and its units and range. That is why
    // every sensor's units and range were set to the row's values.
    rig.meter->ResetMeter();

    QCOMPARE(
        rig.status.history.at(1), QStringLiteral("Waiting %1 s for QM5 meter to reset").arg(shown));
    QCOMPARE(rig.status.levels, levels);
    // Band times are measured from the write of "TR".
    const double start = rig.port.writeTime("TR");
    // Each level is set the moment the wait enters its band.
    const int bandStart[] = { 0, 10, 19, 28, 37, 46, 55, 64, 72, 81, 89 };
    // Skips the initial 1 and the final 100 and 0. Only levels set while events were still handled
    // are timed against their band.
    for (int i = 1; i < levels.size() - 2; ++i)
        if (rig.status.levelTimes.at(i) < start + length - 1.5)
            QCOMPARE(
                rig.status.levelTimes.at(i), start + length * bandStart[levels.at(i) / 10] / 100.0);
    // Level 100 at the end of event handling, idle after the last second.
    const double eventsEnd = std::max(start, start + length - 1.5);
    QCOMPARE(rig.status.levelTimes.at(levels.size() - 2), eventsEnd);
    // The clear to 0 and the port's close both come one second after the wait ends.
    QCOMPARE(rig.status.levelTimes.last(), start + length + 1.0);
    QCOMPARE(rig.port.events.last().time, start + length + 1.0);
    // Events are handled before, never after, that moment; and the wait wakes up
    // only for the indicator's steps.
    for (double at : userEvents)
        QVERIFY(at < eventsEnd);
    // At most 12 wake-ups, one per indicator step, so the timed wait does not spin.
    QVERIFY(userEvents.size() <= 12);
    QCOMPARE(rig.status.instructions(), QString());
    QVERIFY(rig.prompter.asked.isEmpty());
}

void MeterProtocolTest::timedWaitTracesCharactersReceived()
{
    MeterRig rig;
    rig.state.ActiveSensor = QStringLiteral("QM5D");
    rig.state.QM5DRange = 0.1f;
    // Characters that come during a zero's timed wait are not parsed, but each arrival is traced.
    rig.port.replyTo("ZR", { { 2.0, "abc" }, { 3.0, "def" } });
    rig.meter->ZeroMeter();
    QCOMPARE(rig.status.inTrace, QStringList({ "abc", "def" }));
    QVERIFY(rig.prompter.asked.isEmpty());
}

// For a range with no defined wait, the status reads "Waiting 0 s", and only the extra second
// before the close remains. The drift test also reports that no wait period is defined.
void MeterProtocolTest::undefinedRangeWaitsOneSecond_data()
{
    QTest::addColumn<QString>("sensor");
    QTest::addColumn<QStringList>("history");
    QTest::newRow("drift test") << "DriftTest - QM5S"
                                << QStringList { "Sending 'reset' signal to QM5 meter",
                                       "No wait period defined",
                                       "Waiting 0 s for QM5 meter to reset", "" };
    QTest::newRow("sensor") << "QM5S"
                            << QStringList { "Sending 'reset' signal to QM5 meter",
                                   "Waiting 0 s for QM5 meter to reset", "" };
}

void MeterProtocolTest::undefinedRangeWaitsOneSecond()
{
    QFETCH(QString, sensor);
    QFETCH(QStringList, history);
    MeterRig rig;
    rig.state.ActiveSensor = sensor;
    rig.state.QM5SRange = 0.5f;
    rig.state.DTRange = 0.5f;
    // Range 0.5 is used for both the sensor and the DT range, so both rows reach the undefined
    // case.
    rig.meter->ResetMeter();
    QCOMPARE(rig.status.history, history);
    QCOMPARE(rig.port.events.last().time - rig.port.writeTime("TR"), 1.0);
}

// `within` is the latest time after the start at which the message may appear. Every reset failure
// gives the one ResetFailure text, with no system error number. Zero and measure failures carry
// the number and the description.
void MeterProtocolTest::failures_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("within");
    const QString denied = failureText(2, QStringLiteral("Permission denied"));
    const QString write = failureText(4, QStringLiteral("Input/output error"));
    const QString unplugged
        = failureText(5, QStringLiteral("The serial device stopped responding"));
    QTest::newRow("reset, open") << "reset"
                                 << "open" << ResetFailure << 0.0;
    QTest::newRow("reset, write") << "reset"
                                  << "write TR" << ResetFailure << 0.0;
    // The unplug comes 3 s after "TR". The message must come then, not after the 16 s wait set in
    // the test slot.
    QTest::newRow("reset, unplugged") << "reset"
                                      << "unplug TR" << ResetFailure << 3.0;
    QTest::newRow("zero, open") << "zero"
                                << "open" << denied << 0.0;
    QTest::newRow("zero, write") << "zero"
                                 << "write ZR" << write << 0.0;
    QTest::newRow("zero, unplugged") << "zero"
                                     << "unplug ZR" << unplugged << 3.0;
    QTest::newRow("measure, open") << "measure"
                                   << "open" << denied << 0.0;
    QTest::newRow("measure, write T") << "measure"
                                      << "write T" << write << 0.0;
    QTest::newRow("measure, write MR") << "measure"
                                       << "write MR" << write << 0.02;
    // Unplugged 0.01 s after "T", inside the pause, the failure is reported by the pause's end at
    // 0.02 s.
    QTest::newRow("measure, unplugged in pause") << "measure"
                                                 << "unplug T" << unplugged << 0.02;
    // 3 s after "MR", itself 0.02 s after "T", gives 3.02 s.
    QTest::newRow("measure, unplugged") << "measure"
                                        << "unplug MR" << unplugged << 3.02;
}

void MeterProtocolTest::failures()
{
    QFETCH(QString, operation);
    QFETCH(QString, fault);
    QFETCH(QString, text);
    QFETCH(double, within);
    MeterRig rig;
    rig.state.ActiveSensor = QStringLiteral("QM5D");
    rig.state.QM5DRange = 0.1f; // a 16 s wait: an unplug must not wait it out
    // The fault's first word picks the kind of failure, and the second names the command it
    // follows.
    const QStringList f = fault.split(QLatin1Char(' '));
    if (f.first() == QLatin1String("open"))
        rig.port.failOpen(2, QStringLiteral("Permission denied"));
    else if (f.first() == QLatin1String("write"))
        rig.port.failWrite(f.at(1).toLatin1(), 4, QStringLiteral("Input/output error"));
    else
        rig.port.unplugAfter(f.at(1).toLatin1(), f.at(1) == QLatin1String("T") ? 0.01 : 3.0);
    // A reply is scripted at 5 s, so that only the injected fault, not a missing reply, can end
    // the command.
    rig.answer("  12.3\r\n", 5.0);
    const double start = rig.clock.now();
    double promptedAt = 0;
    // The callback checks the state while the message is showing: port closed and busy pointer
    // released.
    rig.prompter.answer(PromptAnswer::Ok, [&](const Prompt &p) {
        QCOMPARE(p.title, QStringLiteral("Error"));
        QCOMPARE(p.buttons, PromptButtons::Ok);
        QVERIFY(!rig.port.isOpen());
        QCOMPARE(rig.busy.depth, 0);
        promptedAt = rig.clock.now();
    });

    if (operation == QLatin1String("reset"))
        rig.meter->ResetMeter();
    else if (operation == QLatin1String("zero"))
        rig.meter->ZeroMeter();
    else
        QCOMPARE(rig.meter->MeasureMeter(), std::nullopt);

    QCOMPARE(rig.prompter.texts(), QStringList({ text }));
    QVERIFY(!rig.port.isOpen());
    QCOMPARE(rig.busy.depth, 0);
    QCOMPARE(rig.status.progressLevel(), 0);
    QCOMPARE(rig.status.instructions(), QStringLiteral("Communications error"));
    QCOMPARE(rig.meter->lastOutcome(), MeterProtocol::Outcome::CommunicationsError);
    // The 1e-9 allows for rounding in the sums of fake clock times.
    QVERIFY2(promptedAt - start <= within + 1e-9,
        qPrintable(QStringLiteral("reported after %1 s").arg(promptedAt - start)));
}

void MeterProtocolTest::resetThenZeroOnBadPortGiveTwoMessages()
{
    MeterRig rig;
    // The open keeps failing. Reset and zero each report their own message, because neither takes
    // the other's failure as already reported.
    rig.port.failOpen(1, QStringLiteral("No such file or directory"));
    rig.prompter.answer(PromptAnswer::Ok);
    rig.prompter.answer(PromptAnswer::Ok);
    rig.meter->ResetMeter();
    rig.meter->ZeroMeter();
    QCOMPARE(rig.prompter.texts(),
        QStringList({ ResetFailure, failureText(1, QStringLiteral("No such file or directory")) }));
    // The next command tries again.
    rig.prompter.answer(PromptAnswer::Ok);
    // The third command tries the port again and reports again.
    QCOMPARE(rig.meter->MeasureMeter(), std::nullopt);
    QCOMPARE(rig.prompter.asked.size(), 3);
}

void MeterProtocolTest::permissionFailureSaysWhatToDo()
{
    MeterRig rig;
    // The port's default device: the first line calls it COM3, the advice by
    // the path that was refused.
    rig.state.ComDevice3 = QStringLiteral("/dev/ttyS2");
    // failOpenDenied is given the user and group named in the expected advice below.
    rig.port.failOpenDenied({ QStringLiteral("alice"), QStringLiteral("dialout"), true, false });
    for (int i = 0; i < 3; ++i)
        rig.prompter.answer(PromptAnswer::Ok);
    rig.meter->ResetMeter();
    rig.meter->ZeroMeter();
    QCOMPARE(rig.meter->MeasureMeter(), std::nullopt);
    // The advice is placed between the first line and the blank line in all three messages. The
    // first line names the port as COM3, and the advice names the refused path.
    const QString advice = QStringLiteral(
        "\r\n/dev/ttyS2: permission denied. Add your user to the 'dialout' group (sudo usermod "
        "-aG dialout alice) and log in again.\r\n\r\n");
    const QString failure = QStringLiteral("Communications error [No 2 Permission denied] on port "
                                           "COM3")
        + advice
        + QStringLiteral("Check connections and port settings, then re-try.  You may have "
                         "selected a port which is not available.");
    QCOMPARE(rig.prompter.texts(),
        QStringList({ QStringLiteral("Communications error on port COM3") + advice
                + QStringLiteral("Check connections and port settings.  You may have selected "
                                 "a port which is not available."),
            failure, failure }));
}

// While the first measure waits for its reply, the hook starts a second measure. It must return no
// reading, log the warning and write nothing, while the first still completes.
void MeterProtocolTest::secondCommandDuringAWaitIsRefused()
{
    MeterRig rig;
    rig.answer("  12.3\r\n", 1.0);
    std::optional<std::optional<double>> inner;
    rig.timeline.onUserEvents = [&] {
        // The guard makes the nested call happen only once, after "MR" has gone out.
        if (!inner && rig.port.writes.size() == 2) {
            // ignoreMessage declares the refusal warning as expected, so its appearance does not
            // fail the test.
            QTest::ignoreMessage(
                QtWarningMsg, "Meter command refused: another command is still in progress");
            inner = rig.meter->MeasureMeter();
        }
    };
    QCOMPARE(rig.meter->MeasureMeter(), std::optional<double>(12.3));
    QVERIFY(inner);
    QCOMPARE(*inner, std::nullopt);
    QCOMPARE(rig.port.writes, QList<QByteArray>({ "T", "MR" }));
    QVERIFY(rig.prompter.asked.isEmpty());
}

void MeterProtocolTest::quittingStopsACommandQuietly_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QByteArray>("lastWrite");
    QTest::newRow("reset") << "reset" << QByteArray("TR");
    QTest::newRow("zero") << "zero" << QByteArray("ZR");
    QTest::newRow("measure, silent meter") << "measure" << QByteArray("MR");
}

void MeterProtocolTest::quittingStopsACommandQuietly()
{
    QFETCH(QString, operation);
    QFETCH(QByteArray, lastWrite);
    MeterRig rig;
    rig.state.ActiveSensor = QStringLiteral("QM5D");
    rig.state.QM5DRange = 0.1f; // 16 s
    double quitAt = 0;
    // Exit chosen from the menu while the command waits.
    rig.timeline.onUserEvents = [&] {
        // Sets the quit flag once, at the first user-event pass after the command's last write,
        // and records the time.
        if (!rig.timeline.quitting && rig.port.writes.contains(lastWrite)) {
            rig.timeline.quitting = true;
            quitAt = rig.clock.now();
        }
    };
    if (operation == QLatin1String("reset"))
        rig.meter->ResetMeter();
    else if (operation == QLatin1String("zero"))
        rig.meter->ZeroMeter();
    else
        QCOMPARE(rig.meter->MeasureMeter(), std::nullopt);

    QVERIFY(rig.timeline.quitting);
    // A quit gives the Abandoned outcome, with no message. The port closes at the very moment of
    // the quit, not when the 16 s wait or the reply time-out would end.
    QCOMPARE(rig.meter->lastOutcome(), MeterProtocol::Outcome::Abandoned);
    QVERIFY(rig.prompter.asked.isEmpty());
    QVERIFY(!rig.port.isOpen());
    QCOMPARE(rig.port.events.last().time, quitAt);
    QCOMPARE(rig.busy.depth, 0);
    QCOMPARE(rig.status.progressLevel(), 0);

    // No further command touches the port.
    const int events = rig.port.events.size();
    // After a quit, zero and measure return without any port event.
    rig.meter->ZeroMeter();
    QCOMPARE(rig.meter->MeasureMeter(), std::nullopt);
    QCOMPARE(rig.port.events.size(), events);
}

void MeterProtocolTest::quittingStopsAJobQuietly()
{
    // A job waits in the application's own event loop, not in one of the
    // waiter's: the application's quit stops it as it stops a blocking
    // command, at once and without a message.
    QFETCH(QString, operation);
    QFETCH(QByteArray, lastWrite);
    MeterRig rig;
    rig.state.ActiveSensor = QStringLiteral("QM5D");
    rig.state.QM5DRange = 0.1f; // 16 s
    MeterJob *job = operation == QLatin1String("measure") ? rig.meter->startMeasure()
        : operation == QLatin1String("zero")              ? rig.meter->startZero()
                                                          : rig.meter->startReset();
    QSignalSpy finished(job, &MeterJob::finished);
    job->start();
    // Three fake seconds put each command inside its wait: the reset and zero waits last 16 s, and
    // a silent meter gives no reply.
    rig.timeline.runUntil(rig.clock.now() + 3);
    QVERIFY(rig.port.writes.contains(lastWrite));
    QCOMPARE(finished.count(), 0);
    const double quitAt = rig.clock.now();

    // Exit: the application's event loop ends.
    QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
    // exec returns the 0 passed to exit. The job must have finished inside that loop, with ok
    // false.
    QCOMPARE(QCoreApplication::exec(), 0);

    QCOMPARE(finished.count(), 1);
    QVERIFY(!finished.first().first().value<MeterResult>().ok);
    QCOMPARE(rig.meter->lastOutcome(), MeterProtocol::Outcome::Abandoned);
    QVERIFY(rig.prompter.asked.isEmpty());
    QVERIFY(!rig.port.isOpen());
    QCOMPARE(rig.port.events.last().time, quitAt);
    QCOMPARE(rig.busy.depth, 0);
    QCOMPARE(rig.status.progressLevel(), 0);

    // No further command touches the port.
    const int events = rig.port.events.size();
    // After the quit, a new job finishes inside start itself, with ok false and no port event.
    MeterJob *next = rig.meter->startZero();
    QSignalSpy nextFinished(next, &MeterJob::finished);
    next->start();
    QCOMPARE(nextFinished.count(), 1);
    QVERIFY(!nextFinished.first().first().value<MeterResult>().ok);
    QCOMPARE(rig.port.events.size(), events);
}

void MeterProtocolTest::jobsDoWhatTheBlockingCallsDo_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("ok");
    QTest::newRow("measure") << "measure"
                             << "reply" << true;
    QTest::newRow("measure, reply in pieces") << "measure"
                                              << "pieces" << true;
    QTest::newRow("measure, stale input") << "measure"
                                          << "stale" << true;
    QTest::newRow("measure, slow meter") << "measure"
                                         << "slow" << true;
    QTest::newRow("measure, silent meter") << "measure"
                                           << "silent" << false;
    QTest::newRow("measure, open fails") << "measure"
                                         << "open" << false;
    QTest::newRow("measure, unplugged") << "measure"
                                        << "unplug" << false;
    QTest::newRow("measure, no number") << "measure"
                                        << "garbage" << false;
    QTest::newRow("zero, QM5D range 0.1") << "zero"
                                          << "reply" << true;
    QTest::newRow("zero, open fails") << "zero"
                                      << "open" << false;
    QTest::newRow("reset, QM5D range 0.1") << "reset"
                                           << "reply" << true;
    QTest::newRow("reset, unplugged") << "reset"
                                      << "unplug" << false;
}

void MeterProtocolTest::jobsDoWhatTheBlockingCallsDo()
{
    // The same command, once blocking through the waiter and once as a job run
    // by the (fake) event loop: the meter sees the same bytes at the same times,
    // and the user the same texts, levels and messages. The job never waits in
    // the waiter.
    QFETCH(QString, operation);
    QFETCH(QString, script);
    QFETCH(bool, ok);
    struct Run {
        QStringList log;
        QList<double> times;
        QStringList history;
        QList<int> levels;
        QList<double> levelTimes;
        QStringList outTrace;
        QStringList inTrace;
        QStringList prompts;
        MeterResult result;
    };
    // Builds a fresh rig for each run, so the blocking run and the job run share no state.
    const auto runOnce = [&](bool asJob, Run &run) {
        MeterRig rig;
        rig.state.ActiveSensor = QStringLiteral("QM5D");
        rig.state.QM5DRange = 0.1f;
        // Both runs start from the same clock value, so their event and level times compare
        // directly.
        rig.clock.set(100);
        // The scripts for reply, unplug and no-number use the command's own reply; the others
        // always target "MR".
        const QByteArray command = operation == QLatin1String("measure") ? "MR"
            : operation == QLatin1String("zero")                         ? "ZR"
                                                                         : "TR";
        if (script == QLatin1String("reply"))
            rig.port.replyTo(command, { { 0.3, "  12.3\r\n" } });
        else if (script == QLatin1String("pieces"))
            rig.port.replyTo("MR", { { 0.1, "  1" }, { 0.05, "2.3\r\n" } });
        else if (script == QLatin1String("stale")) {
            rig.port.receiveAfterOpen("  99.9\r\n", { "  88.8\r\n" });
            rig.answer("  12.3\r\n");
        } else if (script == QLatin1String("slow"))
            rig.answer("  12.3\r\n", 7.5);
        else if (script == QLatin1String("open"))
            rig.port.failOpen(2, QStringLiteral("Permission denied"));
        else if (script == QLatin1String("unplug"))
            rig.port.unplugAfter(command, 3.0);
        else if (script == QLatin1String("garbage"))
            rig.answer("abcdef\r\n");
        // Only failing rows get a scripted answer for the one message they show.
        if (!ok)
            rig.prompter.answer(PromptAnswer::Ok);

        if (asJob) {
            MeterJob *job = operation == QLatin1String("measure") ? rig.meter->startMeasure()
                : operation == QLatin1String("zero")              ? rig.meter->startZero()
                                                                  : rig.meter->startReset();
            QSignalSpy finished(job, &MeterJob::finished);
            job->start();
            // Only a port that does not open ends the command at once.
            QCOMPARE(finished.count(), script == QLatin1String("open") ? 1 : 0);
            // 40 s is enough for the 20 s reply time-out and for the 16 s QM5D wait at range 0.1
            // plus its extra second.
            rig.timeline.runUntil(rig.clock.now() + 40);
            QCOMPARE(finished.count(), 1);
            run.result = finished.first().first().value<MeterResult>();
            QCOMPARE(rig.timeline.calls.size(), 0);
        } else {
            if (operation == QLatin1String("measure")) {
                const std::optional<double> reading = rig.meter->MeasureMeter();
                // Gives the blocking result the same shape as a job's MeterResult: ok, then the
                // reading.
                run.result = { reading.has_value(), reading };
            } else {
                const bool done = operation == QLatin1String("zero") ? rig.meter->ZeroMeter()
                                                                     : rig.meter->ResetMeter();
                // Reset and zero return only success, so the reading is left empty.
                run.result = { done, std::nullopt };
            }
        }
        run.log = rig.port.log();
        for (const ScriptedSerialPort::Event &e : std::as_const(rig.port.events))
            run.times.append(e.time);
        run.history = rig.status.history;
        run.levels = rig.status.levels;
        run.levelTimes = rig.status.levelTimes;
        run.outTrace = rig.status.outTrace;
        run.inTrace = rig.status.inTrace;
        run.prompts = rig.prompter.texts();
        QVERIFY(!rig.port.isOpen());
        QCOMPARE(rig.busy.depth, 0);
    };
    Run blocking;
    runOnce(false, blocking);
    // Stops if the blocking run failed, so that its failure is not repeated by the comparisons
    // below.
    if (QTest::currentTestFailed())
        return;
    Run job;
    runOnce(true, job);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(job.result.ok, ok);
    QCOMPARE(blocking.result.ok, ok);
    QCOMPARE(job.result.reading, blocking.result.reading);
    QCOMPARE(job.log, blocking.log);
    QCOMPARE(job.times, blocking.times);
    QCOMPARE(job.history, blocking.history);
    QCOMPARE(job.levels, blocking.levels);
    QCOMPARE(job.levelTimes, blocking.levelTimes);
    QCOMPARE(job.outTrace, blocking.outTrace);
    QCOMPARE(job.inTrace, blocking.inTrace);
    QCOMPARE(job.prompts, blocking.prompts);
    // A message appears exactly when the command fails.
    QCOMPARE(job.prompts.isEmpty(), ok);
}

void MeterProtocolTest::secondJobIsRefused()
{
    MeterRig rig;
    rig.answer("  12.3\r\n", 1.0);
    // The first job starts and waits for its reply at 1 s. The second job then finishes inside
    // start, with ok false.
    MeterJob *first = rig.meter->startMeasure();
    QSignalSpy firstDone(first, &MeterJob::finished);
    first->start();
    MeterJob *second = rig.meter->startMeasure();
    QSignalSpy secondDone(second, &MeterJob::finished);
    QTest::ignoreMessage(
        QtWarningMsg, "Meter command refused: another command is still in progress");
    second->start();
    QCOMPARE(secondDone.count(), 1);
    QVERIFY(!secondDone.first().first().value<MeterResult>().ok);
    // The blocking calls are refused as well while the job runs.
    QTest::ignoreMessage(
        QtWarningMsg, "Meter command refused: another command is still in progress");
    // Blocking calls are refused in the same way while a job holds the protocol.
    QCOMPARE(rig.meter->MeasureMeter(), std::nullopt);
    rig.timeline.runUntil(rig.clock.now() + 5);
    QCOMPARE(firstDone.count(), 1);
    QCOMPARE(firstDone.first().first().value<MeterResult>().reading, std::optional<double>(12.3));
    // Only the first job's "T" and "MR" reached the meter.
    QCOMPARE(rig.port.writes, QList<QByteArray>({ "T", "MR" }));
    QVERIFY(rig.prompter.asked.isEmpty());
}

QTEST_GUILESS_MAIN(MeterProtocolTest)
#include "tst_meterprotocol.moc"

void MeterProtocolTest::runKeepsThePortOpenBetweenMeasures()
{
    MeterRig rig;
    rig.answer("  12.3\r\n");
    // Between beginRun and endRun the port stays open after each measure.
    rig.meter->beginRun();
    for (int i = 0; i < 3; ++i)
        QVERIFY(rig.meter->MeasureMeter());

    // One open for the three; stale input is still dropped before each "T".
    QVERIFY(rig.port.isOpen());
    QVERIFY(rig.meter->portHeld());
    const QStringList exchange { "clearTransmit", "write T", "clearReceive", "write MR",
        "clearTransmit" };
    // One open, then three exchanges. A clearReceive before each later "T" drops what came in
    // while the port sat open.
    QCOMPARE(rig.port.log(),
        QStringList { "open /dev/ttyTEST3 1200,N,7,2" } + exchange + QStringList { "clearReceive" }
            + exchange + QStringList { "clearReceive" } + exchange);
    // What the meter sees is unchanged: "T", 0.02 s, "MR", each time.
    for (int i = 0; i < rig.port.events.size(); ++i)
        if (rig.port.events.at(i).what == QLatin1String("write T"))
            QCOMPARE(rig.port.events.at(i + 2).time - rig.port.events.at(i).time, 0.02);
    // The trace says what the port did: opened once, not closed yet.
    QCOMPARE(rig.status.outTrace, QStringList({ "open", "T", "MR", "T", "MR", "T", "MR" }));
    QCOMPARE(rig.status.instructions(), QStringLiteral("Measurement completed (Meter value 12.3)"));

    // endRun closes the port and records the close in the log and the trace.
    rig.meter->endRun();
    QVERIFY(!rig.port.isOpen());
    QVERIFY(!rig.meter->portHeld());
    QCOMPARE(rig.port.log().last(), QStringLiteral("close"));
    QCOMPARE(rig.status.outTrace.last(), QStringLiteral("closed"));

    // After the run each measure closes the port again.
    QVERIFY(rig.meter->MeasureMeter());
    QVERIFY(!rig.port.isOpen());
    // From index 7 on: the close from endRun, then a single measure outside the run that opens and
    // closes the port.
    QCOMPARE(rig.status.outTrace.mid(7), QStringList({ "closed", "open", "T", "MR", "closed" }));
}

// A held port closes exactly HeldPortIdle after the last measure, and the run still goes on after
// that.
void MeterProtocolTest::heldPortClosesAfterIdleTime()
{
    MeterRig rig;
    rig.answer("  12.3\r\n");
    rig.meter->beginRun();
    QVERIFY(rig.meter->MeasureMeter());
    const double end = rig.clock.now();
    // 0.01 s before the limit, the port is still open.
    rig.timeline.runUntil(end + MeterProtocol::HeldPortIdle - 0.01);
    QVERIFY(rig.port.isOpen());
    rig.timeline.runUntil(end + MeterProtocol::HeldPortIdle);
    QVERIFY(!rig.port.isOpen());
    QCOMPARE(rig.status.outTrace.last(), QStringLiteral("closed"));

    // The run goes on: the next measure opens the port again and holds it.
    QVERIFY(rig.meter->MeasureMeter());
    // The measure after the idle close opens the port a second time and holds it again.
    QCOMPARE(rig.port.log().filter(QStringLiteral("open ")).size(), 2);
    QVERIFY(rig.port.isOpen());
    // A measure restarts the idle time.
    const double second = rig.clock.now();
    rig.timeline.runUntil(second + 1.0);
    QVERIFY(rig.meter->MeasureMeter());
    // The idle time now counts from the measure at second + 1.0, so the port is still open at
    // second + HeldPortIdle + 0.1, with no new open.
    rig.timeline.runUntil(second + MeterProtocol::HeldPortIdle + 0.1);
    QVERIFY(rig.port.isOpen());
    QCOMPARE(rig.port.log().filter(QStringLiteral("open ")).size(), 2);
}

// Changing the COM number or the baud, or running a reset, closes the held port first. The port
// then opens afresh with the settings now in force.
void MeterProtocolTest::heldPortIsNotUsedForChangedSettings_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("reopened");
    QTest::newRow("Com") << "com"
                         << "open /dev/ttyTEST4 1200,N,7,2";
    QTest::newRow("Baud") << "baud"
                          << "open /dev/ttyTEST3 9600,N,8,2";
    QTest::newRow("reset") << "reset"
                           << "open /dev/ttyTEST3 1200,N,7,2";
}

void MeterProtocolTest::heldPortIsNotUsedForChangedSettings()
{
    QFETCH(QString, change);
    QFETCH(QString, reopened);
    MeterRig rig;
    rig.state.ComDevice4 = QStringLiteral("/dev/ttyTEST4");
    rig.answer("  12.3\r\n");
    rig.meter->beginRun();
    QVERIFY(rig.meter->MeasureMeter());
    QVERIFY(rig.port.isOpen());
    // Only the log entries after this point are compared.
    const int before = int(rig.port.events.size());

    if (change == QLatin1String("reset")) {
        // A reset starts afresh (and closes the port at its end, as always).
        QVERIFY(rig.meter->ResetMeter());
        QVERIFY(!rig.port.isOpen());
    } else {
        if (change == QLatin1String("com"))
            rig.state.Com = 4;
        else
            rig.state.Baud = QStringLiteral("9600");
        QVERIFY(rig.meter->MeasureMeter());
    }
    const QStringList after = rig.port.log().mid(before);
    QCOMPARE(after.value(0), QStringLiteral("close"));
    QCOMPARE(after.value(1), reopened);
    // In the trace, "open", "T", "MR" from the first measure are followed by the close and the new
    // open.
    QCOMPARE(rig.status.outTrace.mid(3, 2), QStringList({ "closed", "open" }));
}

// "gone" is the message when a reopen finds no device. A silent meter and a reply without a number
// give their usual texts inside a run too.
void MeterProtocolTest::failuresInAHeldRun_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("text");
    const QString write = failureText(4, QStringLiteral("Input/output error"));
    const QString unplugged
        = failureText(5, QStringLiteral("The serial device stopped responding"));
    const QString gone = failureText(1, QStringLiteral("No such file or directory"));
    QTest::newRow("write T") << "write T" << write;
    QTest::newRow("write MR") << "write MR" << write;
    QTest::newRow("unplugged in the pause") << "unplug T" << unplugged;
    QTest::newRow("unplugged awaiting the reply") << "unplug MR" << unplugged;
    QTest::newRow("unplugged between measures") << "unplug now" << gone;
    QTest::newRow("open after the idle time") << "idle open" << gone;
    QTest::newRow("silent meter") << "silent" << TimeoutText;
    QTest::newRow("garbage") << "garbage" << noNumberText(QStringLiteral("?%&/()\\r\\n"));
}

void MeterProtocolTest::failuresInAHeldRun()
{
    QFETCH(QString, fault);
    QFETCH(QString, text);
    MeterRig rig;
    rig.answer("  12.3\r\n");
    rig.meter->beginRun();
    QVERIFY(rig.meter->MeasureMeter());
    QVERIFY(rig.port.isOpen());

    // The first word picks the kind of fault; "unplug now" and "idle open" are matched whole,
    // because their second words name no command.
    const QStringList f = fault.split(QLatin1Char(' '));
    if (f.first() == QLatin1String("write")) {
        rig.port.failWrite(f.at(1).toLatin1(), 4, QStringLiteral("Input/output error"));
    } else if (fault == QLatin1String("unplug now")) {
        // The unplug closes the held port at once, and every later open fails as if the device
        // were gone.
        rig.port.unplugNow();
        rig.port.failOpen(1, QStringLiteral("No such file or directory"));
        // The port has closed itself; the trace says so at once.
        QCOMPARE(rig.status.outTrace.last(), QStringLiteral("closed"));
        QVERIFY(!rig.meter->portHeld());
    } else if (f.first() == QLatin1String("unplug")) {
        // The unplug comes 0.01 s after "T", inside the pause, or 0.1 s after "MR", during the
        // reply wait.
        rig.port.unplugAfter(f.at(1).toLatin1(), f.at(1) == QLatin1String("T") ? 0.01 : 0.1);
    } else if (fault == QLatin1String("idle open")) {
        // Runs the idle time out, so the held port is closed before the open that will fail.
        rig.timeline.runUntil(rig.clock.now() + MeterProtocol::HeldPortIdle);
        QVERIFY(!rig.port.isOpen());
        rig.port.failOpen(1, QStringLiteral("No such file or directory"));
    } else if (fault == QLatin1String("silent")) {
        // An empty chunk list leaves "MR" unanswered, so the measure runs into its time-out.
        rig.port.replyTo("MR", {});
    } else {
        rig.answer("?%&/()\r\n");
    }
    // The callback checks that the port is closed and the busy pointer released while the message
    // shows.
    rig.prompter.answer(PromptAnswer::Ok, [&](const Prompt &) {
        // Reported with the port already closed.
        QVERIFY(!rig.port.isOpen());
        QCOMPARE(rig.busy.depth, 0);
    });

    QCOMPARE(rig.meter->MeasureMeter(), std::nullopt);

    // Reported once, the first time the faulty link was used.
    QCOMPARE(rig.prompter.texts(), QStringList({ text }));
    QVERIFY(!rig.port.isOpen());
    // A failure ends the holding: the port is no longer held.
    QVERIFY(!rig.meter->portHeld());
    QCOMPARE(rig.busy.depth, 0);
    QCOMPARE(rig.status.progressLevel(), 0);

    // The next measure of the run tries the port afresh.
    const int opens = int(rig.port.log().filter(QStringLiteral("open ")).size());
    rig.prompter.answer(PromptAnswer::Ok);
    rig.meter->MeasureMeter();
    QCOMPARE(rig.port.log().filter(QStringLiteral("open ")).size(), opens + 1);
}
