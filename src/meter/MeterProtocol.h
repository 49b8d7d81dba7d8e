#pragma once

#include "app/AppContext.h"
#include "meter/Meter.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class Alarm;
class AlarmClock;
class SerialPort;
class Waiter;

// The meter's three commands over a serial port. Each opens the port of "Com"
// with the settings of "Baud", sends its command, waits and closes the port
// again; a failure is reported once, in a message box and the status line, and
// the port ends closed. Within a run (beginRun) a measure that ends well keeps
// the port open for the next one: opening takes the lock file, and a reading
// that paid for it each time would be slower by a millisecond or more. The
// held port is closed when the run ends, after HeldPortIdle seconds without a
// command, when "Com" or "Baud" no longer match it, by a reset (the start of a
// data set), and by any failure. Progress and the traffic trace go to the status line of
// the context.
//
// A command is a state machine: each step does what is due at the clock's time
// and says what it waits for next (the port's signals or a time, events
// handled or not, or one turn of the event loop). Two drivers run it: the jobs
// of startReset/startZero/startMeasure on alarms and the port's signals, from
// the application's own event loop; and the blocking ResetMeter/ZeroMeter/
// MeasureMeter through the Waiter (for ferrodex-cli).
class MeterProtocol : public QObject, public Meter {
    Q_OBJECT
public:
    // NoNumber: the meter's reply held no number. Abandoned: the application
    // began to quit during the command, which then stopped without a message.
    enum class Outcome { Ok, CommunicationsError, TimedOut, NoNumber, Abandoned };

    // The context's state, clock, prompter, busy pointer and status line must
    // outlive the protocol, as must the port and the waiter.
    // Without `alarms` the jobs run on QtAlarmClock.
    MeterProtocol(const AppContext &context, SerialPort &port, Waiter &waiter,
        AlarmClock *alarms = nullptr, QObject *parent = nullptr);
    ~MeterProtocol() override;

    bool ResetMeter() override;
    bool ZeroMeter() override;
    std::optional<double> MeasureMeter() override;
    MeterJob *startReset() override;
    MeterJob *startZero() override;
    MeterJob *startMeasure() override;
    void beginRun() override;
    void endRun() override;

    // Seconds a port held for a run stays open with no command: long enough
    // for the next reading of a drift test or a quick series of profile
    // readings, short enough that another program finds the port free soon
    // after the readings stop.
    static constexpr double HeldPortIdle = 1.5;
    // True while the port stays open between the commands of a run.
    bool portHeld() const { return m_held; }

    // How the last command ended.
    Outcome lastOutcome() const { return m_outcome; }
    // Seconds a measure waits for its reply (20 unless a test of the real port
    // against the simulated meter wants to see a silent meter sooner).
    void setReplyTimeout(double seconds) { m_replyTimeout = seconds; }

Q_SIGNALS:
    // A measure got no reply in time; emitted before the time-out message.
    void measureTimedOut();

private:
    class Job;
    enum class Kind { Reset, Zero, Measure };
    // What a step waits for before the next one.
    struct Wait {
        enum Type {
            Events, // until `until`, or the port's next signal; input handled
            Pause, // until `until`; no input handled
            Turn, // the events already pending
        } type;
        double until;
    };
    // A step's answer: the wait before the next step, or none when the command
    // has ended.
    using Step = std::optional<Wait>;
    using Next = std::function<Step()>;

    // Takes the port for a command; false when refused (another command runs,
    // or the application is quitting).
    bool beginCommand();
    Step firstStep(Kind kind);
    // Opens the port, drops stale input and sends `command`, saying so ("Sending
    // 'zero' signal to QM5 meter"); then `then`. A failure on the way is
    // reported as the zero's and the measure's are.
    Step openAndSend(const QString &signal, const QByteArray &command, const Next &then);
    Step resetSteps();
    Step zeroSteps();
    Step measureSteps();
    Step measurePaused();
    Step replyWait();
    Step replyTaken();
    Step end(Outcome outcome, std::optional<double> reading = std::nullopt);
    // Waits for the step that comes next.
    Step waitThen(Wait wait, Next next);

    MeterResult runBlocking(Kind kind);
    void startJob(Job *job, Kind kind);
    void drive();
    void onPortSignal();
    void onLinkLost();
    void applicationQuitting();
    // True once the application has begun to quit: told by the waiter when an
    // event loop it ran returned at once, or by the application's aboutToQuit.
    bool stopping() const;

    void preparePort();
    // Clears the transmit buffer and reads away what is waiting, a turn of the
    // event loop after each read, then goes on with `then` (or `failed` at a port
    // error).
    Step discardInput(Next then, Next failed);
    Step discardMore(Next then, Next failed);
    Step timedWait(const QString &purpose, Next then, Next failed);
    Step timedWaitStep();
    bool failed() const;
    void closePort();
    // Whether the port held open from the run's last measure can serve the
    // command now: still open, without error, on the device and settings that
    // preparePort has just chosen.
    bool heldPortFits() const;
    // Keeps the port open after a measure of a run, until the idle alarm.
    void holdPort();
    // Closes the held port (a no-op when none is held).
    void releasePort();
    void readIntoTrace();
    void setStatus(const QString &text);
    void setBusy(bool busy);
    // The count-down of a measure waiting for a slow meter.
    void showSlowReply(int secondsLeft);
    std::optional<Step> abandonIfStopping();
    // Ends a command that did not complete: the busy pointer off, the port
    // closed (its buffers emptied first when `drain`), and the progress
    // indicator cleared if this command started it; then `then`.
    Step windDown(bool drain, Next then);
    // Winds down, then reports the failure in `text` and in the status line.
    Step reportCommunicationsError(bool drain, const QString &text);
    // "\r\n" and what to do when the last open failed because the user may not
    // open the device; empty otherwise.
    QString accessAdviceLine() const;
    Step reportResetFailure();
    Step reportFailure();
    Step reportTimeout();
    Step reportNoNumber(const QByteArray &reply);

    AppContext m_context;
    SerialPort &m_port;
    Waiter &m_waiter;
    std::unique_ptr<AlarmClock> m_ownAlarms;
    std::unique_ptr<Alarm> m_alarm;
    // Closes a held port once no command has come for HeldPortIdle seconds.
    std::unique_ptr<Alarm> m_idleAlarm;
    bool m_inRun = false;
    bool m_quitting = false;
    bool m_held = false;
    // The device and settings text the port was last prepared for, and those it
    // was held with.
    QString m_preparedFor;
    QString m_heldFor;
    double m_replyTimeout;
    Outcome m_outcome = Outcome::Ok;
    bool m_inExchange = false;
    bool m_busyShown = false;
    bool m_progressStarted = false;

    // The command in progress.
    Next m_next;
    MeterResult m_result;
    // Set while the blocking calls drive it; else the job below.
    bool m_blocking = false;
    QPointer<MeterJob> m_job;
    bool m_advancing = false;
    bool m_waitingForEvents = false;
    // The discarding of input.
    double m_discardGiveUp = 0;
    // The timed wait of a reset or zero.
    double m_waitStart = 0;
    double m_waitLength = 0;
    Next m_waitDone;
    Next m_waitFailed;
    // The reply to a measure.
    double m_sent = 0;
    double m_expiry = 0;
    QByteArray m_reply;
    std::optional<double> m_lineEndDue;
    bool m_slowReplyShown = false;
    int m_secondsLeftShown = 0;
    double m_reading = 0;
};
