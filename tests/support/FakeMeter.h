#pragma once

#include "meter/Meter.h"

#include <QList>
#include <QPointer>
#include <QQueue>
#include <QStringList>

#include <functional>
#include <optional>

class FakeClock;

// A meter that answers from a script. Every call is recorded ("reset", "zero",
// "measure") and may move the fake clock: by `secondsPerCall`, or for a scripted
// reading to the time given with it. A measure with nothing scripted fails the
// running test unless `defaultReading` is set.
//
// The jobs (startMeasure, ...) answer the same way. By default a job answers
// as soon as it is started, before start() returns; with `holdJobs` set, a
// started job waits until the test calls finishJob(), as a real command waits
// for the meter while the event loop runs.
class FakeMeter : public Meter {
public:
    FakeMeter(const FakeMeter &) = delete;
    FakeMeter &operator=(const FakeMeter &) = delete;
    ~FakeMeter() override;
    explicit FakeMeter(FakeClock *clock = nullptr)
        : m_clock(clock)
    { }

    bool ResetMeter() override;
    bool ZeroMeter() override;
    std::optional<double> MeasureMeter() override;
    MeterJob *startReset() override;
    MeterJob *startZero() override;
    MeterJob *startMeasure() override;

    bool holdJobs = false;
    // Jobs started and held, oldest first.
    int heldJobs() const;
    // Answers the oldest held job (recording its call and moving the clock).
    void finishJob();

    // Queues the next reading; with `at`, the clock reads `at` when it returns.
    void queue(double reading, std::optional<double> at = std::nullopt);
    // Queues a failed reading (the meter has reported it; the caller gets none).
    void queueFailure(std::optional<double> at = std::nullopt);
    int pending() const { return int(m_readings.size()); }

    QStringList calls;
    double secondsPerCall = 0;
    // Set to make every reset or zero fail (the meter has reported it).
    bool resetFails = false;
    bool zeroFails = false;
    std::optional<double> defaultReading;
    // Runs inside every command, as the real meter runs pending events while it
    // waits; tests use it to click or close things in the middle of a command.
    std::function<void(const QString &call)> duringCall;
    // Set to fail the running test when a blocking call is made: a window that
    // makes one waits for the meter in a nested event loop instead of running
    // the command as a job.
    bool blockingCallsFail = false;

private:
    class Job;
    bool reset();
    bool zero();
    std::optional<double> measure();
    void refuseBlocking(const char *call);
    struct Scripted {
        std::optional<double> reading;
        std::optional<double> at;
    };
    void record(const QString &call, std::optional<double> at = std::nullopt);

    FakeClock *m_clock;
    QQueue<Scripted> m_readings;
    QList<QPointer<Job>> m_held;
};
