#pragma once

#include <QObject>

#include <optional>

// How a meter command ended. `ok` is false after a failure the command has
// already reported (or when it was refused or abandoned); a measure that ended
// well holds its MeterReading.
struct MeterResult {
    bool ok = false;
    std::optional<double> reading;
};
Q_DECLARE_METATYPE(MeterResult)

// One meter command, run from the event loop: start() returns at once (after
// the command's first step), the command advances on the port's signals and on
// timers, and finished() is emitted exactly once at its end, after any failure
// message. The job deletes itself after finished(). Connect to finished()
// before start(): a command that fails at its first step (a port that does not
// open) has finished before start() returns.
class MeterJob : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void start() = 0;

Q_SIGNALS:
    void finished(const MeterResult &result);
};

// The three meter operations, each in two forms: a job for the windows and a
// blocking call for the command-line tool.
//
// Each reports its own failure to the user (a message box and the status line)
// before it ends, so the caller shows no message of its own. But a caller
// never goes on as if a failed command had worked:
//
// - A measure gives the MeterReading (the meter's number times the range
//   factor of the sensor in use), or no value when the reading failed: a port
//   error, no reply within 20 s, or a reply that holds no number. A failed
//   reading is not a reading of 0. Nothing of it is shown, stored, averaged or
//   used in a drift correction, no "completed" status follows it, and the step
//   that wanted it is not taken: the window puts its controls back as they were
//   before the step, so the user can simply try again.
//
//       MeterJob *job = meter.startMeasure();
//       setPhase(Phase::Reading);           // controls follow the phase
//       connect(job, &MeterJob::finished, this, [this](const MeterResult &r) {
//           setPhase(Phase::Idle);
//           if (r.reading)
//               use(*r.reading);            // else: the button is offered again
//       });
//       job->start();
//
// - A reset or zero that failed is not ok. The meter has then not been reset
//   or zeroed: nothing may announce it (no "set to zero" status, no zero
//   display, no zero baseline). Starting a data set may still go on after a
//   failed reset or zero; the user has been told and can zero again later.
//
// The start... calls give the commands as jobs that never wait in a nested
// event loop: the window sets its phase, starts the job and returns; the job's
// finished() carries on from there. Connected with the window as context, a
// window deleted meanwhile is simply not called back. Only one command runs at
// a time: a second one is refused (finished() at once, not ok).
//
// The blocking ResetMeter/ZeroMeter/MeasureMeter wait in an event loop of
// their own until the command ends; only ferrodex-cli, which has no window,
// uses them.
class Meter {
public:
    virtual ~Meter() = default;
    // True when the reset was sent and its wait ran to the end.
    virtual bool ResetMeter() = 0;
    // True when the zero was sent and its wait ran to the end.
    virtual bool ZeroMeter() = 0;
    // The MeterReading, or empty after a failure that has already been reported.
    virtual std::optional<double> MeasureMeter() = 0;

    // A run of measures that follow one another (a drift-test run, the readings
    // of a data-set window) may keep the port open from one measure to the next
    // instead of opening and closing it for each: from beginRun() until
    // endRun(), a failure, or a short time without a measure. Outside a run
    // every command closes the port at its end. What the meter receives does
    // not change. Calling either twice is harmless. Meters without a port
    // ignore both.
    virtual void beginRun() { }
    virtual void endRun() { }

    // The commands as jobs, not started yet. By default a job runs the blocking
    // call when started, for meters that answer at once (stand-ins for the
    // real one); the protocol on a serial port runs them without waiting.
    virtual MeterJob *startReset();
    virtual MeterJob *startZero();
    virtual MeterJob *startMeasure();
};
