#include "drifttest/DriftTestRun.h"

#include "app/AppState.h"
#include "drifttest/DriftTestRules.h"
#include "meter/Meter.h"
#include "platform/Clock.h"

#include <QTimer>

namespace {
// A meter that fails twice in a row is not coming back by itself (unplugged,
// switched off, port gone). Going on would show its failure message once per
// reading, up to the last one, with no moment to press Stop in between.
constexpr int FailuresThatEndRun = 2;
} // namespace

DriftTestRun::DriftTestRun(AppState &state, Meter &meter, const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_meter(meter)
    , m_clock(clock)
{ }

void DriftTestRun::start()
{
    if (m_inProgress || m_reading)
        return;
    m_state.MeasurementCount = 0;
    m_state.BatchReference = QStringLiteral("Standard Drift Test");
    m_taken = 0;
    m_failuresInRow = 0;
    m_running = true;
    m_inProgress = true;
    m_startTime = m_clock.now();
    // The readings follow one another at the meter's pace: the port stays
    // open from one to the next until the run ends.
    m_meter.beginRun();
    scheduleNext();
}

void DriftTestRun::stop()
{
    m_running = false;
}

void DriftTestRun::abandon()
{
    m_running = false;
    m_inProgress = false;
    m_meter.endRun();
}

void DriftTestRun::scheduleNext()
{
    QTimer::singleShot(0, this, &DriftTestRun::takeReading);
}

void DriftTestRun::takeReading()
{
    if (!m_inProgress || m_reading)
        return;
    if (!m_running) {
        finish(End::Stopped);
        return;
    }
    const int number = m_taken + 1;
    Q_EMIT readingBegun(number, m_clock.now() - m_startTime);

    MeterJob *job = m_meter.startMeasure();
    m_reading = job;
    // Connected to the run: once it is deleted (with its window) the reading
    // still ends in the meter, but nothing here is called back.
    connect(job, &MeterJob::finished, this,
        [this, number](const MeterResult &result) { readingEnded(number, result); });
    // The job may end before start() returns (a meter that answers at once, a
    // port that does not open), and what follows its end may even delete the
    // run: nothing may touch the run after this call.
    job->start();
}

void DriftTestRun::readingEnded(int number, const MeterResult &result)
{
    m_reading = nullptr;
    // Abandoned meanwhile: the reading is not recorded.
    if (!m_inProgress)
        return;

    const std::optional<double> value = result.ok ? result.reading : std::nullopt;
    m_taken = number;
    m_failuresInRow = value ? 0 : m_failuresInRow + 1;
    m_state.MeasurementCount = qint16(number);
    m_state.DataSaved = false;
    Q_EMIT readingTaken(number, value);
    if (!m_inProgress)
        return;

    if (number >= DriftTest::MaxReadings)
        finish(m_running ? End::Completed : End::Stopped);
    else if (m_failuresInRow >= FailuresThatEndRun)
        finish(End::MeterFailed);
    else if (!m_running)
        finish(End::Stopped);
    else
        scheduleNext();
}

void DriftTestRun::finish(End end)
{
    m_running = false;
    m_inProgress = false;
    m_meter.endRun();
    Q_EMIT ended(end);
}
