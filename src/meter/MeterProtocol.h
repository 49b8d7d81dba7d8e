#pragma once

#include "app/AppContext.h"
#include "meter/Meter.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class SerialPort;
class Waiter;

// The meter's three commands over a serial port. Each opens the port of "Com"
// with the settings of "Baud", sends its command, waits in the event loop and
// closes the port again; a failure is reported once, in a message box and the
// status line, and the port ends closed. Progress and the traffic trace go to
// the status line of the context.
class MeterProtocol : public QObject, public Meter {
    Q_OBJECT
public:
    // NoNumber: the meter's reply held no number. Abandoned: the application
    // began to quit during the command, which then stopped without a message.
    enum class Outcome { Ok, CommunicationsError, TimedOut, NoNumber, Abandoned };

    // The context's state, clock, prompter, busy pointer and status line must
    // outlive the protocol, as must the port and the waiter.
    MeterProtocol(
        const AppContext &context, SerialPort &port, Waiter &waiter, QObject *parent = nullptr);
    ~MeterProtocol() override;

    bool ResetMeter() override;
    bool ZeroMeter() override;
    std::optional<double> MeasureMeter() override;

    // How the last command ended.
    Outcome lastOutcome() const { return m_outcome; }
    // Seconds a measure waits for its reply (20 unless a test of the real port
    // against the simulated meter wants to see a silent meter sooner).
    void setReplyTimeout(double seconds) { m_replyTimeout = seconds; }

Q_SIGNALS:
    // A measure got no reply in time; emitted before the time-out message.
    void measureTimedOut();

private:
    class Exchange;

    void preparePort();
    bool discardInput();
    bool timedWait(const QString &purpose);
    bool failed() const;
    void closePort();
    void readIntoTrace();
    void setStatus(const QString &text);
    void setBusy(bool busy);
    // The count-down of a measure waiting for a slow meter.
    void showSlowReply(int secondsLeft);
    bool abandonIfStopping();
    // Ends a command that did not complete: the busy pointer off, the port
    // closed (its buffers emptied first when `drain`), and the progress
    // indicator cleared if this command started it.
    void windDown(bool drain);
    // Winds down, then reports the failure in `text` and in the status line.
    void reportCommunicationsError(bool drain, const QString &text);
    // "\r\n" and what to do when the last open failed because the user may not
    // open the device; empty otherwise.
    QString accessAdviceLine() const;
    void reportResetFailure();
    void reportFailure();
    void reportTimeout();
    void reportNoNumber(const QByteArray &reply);

    AppContext m_context;
    SerialPort &m_port;
    Waiter &m_waiter;
    double m_replyTimeout;
    Outcome m_outcome = Outcome::Ok;
    bool m_inExchange = false;
    bool m_busyShown = false;
    bool m_progressStarted = false;
};
