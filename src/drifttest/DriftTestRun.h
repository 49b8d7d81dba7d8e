#pragma once

#include <QObject>
#include <QPointer>

#include <optional>

class Clock;
class Meter;
class MeterJob;
struct AppState;
struct MeterResult;

// One run of the drift test: up to DriftTest::MaxReadings readings of the meter,
// back to back, against the time elapsed since the start. The run is driven by
// the event loop rather than by a loop of its own, and never waits in one: each
// reading is a meter job, started from a zero-delay timer once the previous one
// has been recorded and carried on when the job has finished. Stop, the closing
// of the window and repaints are handled between readings and while a reading
// waits for the meter, and the call stack stays flat. A run deleted while a
// reading is under way is not called back.
class DriftTestRun : public QObject {
    Q_OBJECT
public:
    enum class End {
        Completed, // the last reading was taken
        Stopped, // stop() was called
        MeterFailed, // two readings in a row failed
    };

    // The meter and the clock must outlive the run.
    DriftTestRun(AppState &state, Meter &meter, const Clock &clock, QObject *parent = nullptr);

    // Begins a run now: MeasurementCount 0, BatchReference "Standard Drift Test",
    // the elapsed times counted from this moment. The first reading starts from
    // the event loop.
    void start();
    // Asks the run to end: the reading under way is completed and recorded, and
    // no other begins.
    void stop();
    // Ends the run at once and for good, without another signal (the window is
    // closing). A reading under way is not recorded.
    void abandon();

    // True from start() until stop() or the end of the run.
    bool DriftTestRunning() const { return m_running; }
    // True from start() until ended() has been emitted.
    bool inProgress() const { return m_inProgress; }
    int readingsTaken() const { return m_taken; }

Q_SIGNALS:
    // Reading `number` begins, `elapsed` seconds after the start.
    void readingBegun(int number, double elapsed);
    // Reading `number` has ended with its value, or with none when the meter
    // failed (the meter has told the user).
    void readingTaken(int number, std::optional<double> value);
    void ended(DriftTestRun::End end);

private:
    void takeReading();
    void readingEnded(int number, const MeterResult &result);
    void scheduleNext();
    void finish(End end);

    AppState &m_state;
    Meter &m_meter;
    const Clock &m_clock;
    double m_startTime = 0;
    int m_taken = 0;
    int m_failuresInRow = 0;
    bool m_running = false;
    bool m_inProgress = false;
    // The reading under way, from its start until its end is recorded.
    QPointer<MeterJob> m_reading;
};
