/*
 * A scripted meter for tests. Blocking calls and jobs both reach reset, zero and measure, which
 * log the call, may run a hook, move the fake clock, and answer from the queue or the failure
 * flags. A job answers when it is started, or, with holdJobs, when finishJob() releases it oldest
 * first. Held jobs that are never answered are deleted with the meter.
 */
#include "support/FakeMeter.h"

#include "support/Fakes.h"

#include <QTest>

void FakeMeter::record(const QString &call, std::optional<double> at)
{
    calls.append(call);
    // The hook runs after the call is logged and before the clock moves.
    if (duringCall)
        duringCall(call);
    if (!m_clock)
        return;
    // A scripted time sets the clock; otherwise the clock moves by secondsPerCall. With 2, three
    // calls move it by 6 s.
    if (at)
        m_clock->set(*at);
    else
        m_clock->advance(secondsPerCall);
}

void FakeMeter::refuseBlocking(const char *call)
{
    // This only fails the test. The call still goes on, so the meter answers as usual.
    if (blockingCallsFail)
        QTest::qFail(qPrintable(QStringLiteral("blocking meter call %1: it waits in a nested "
                                               "event loop")
                                    .arg(QLatin1String(call))),
            __FILE__, __LINE__);
}

bool FakeMeter::ResetMeter()
{
    refuseBlocking("ResetMeter");
    return reset();
}

bool FakeMeter::ZeroMeter()
{
    refuseBlocking("ZeroMeter");
    return zero();
}

std::optional<double> FakeMeter::MeasureMeter()
{
    refuseBlocking("MeasureMeter");
    return measure();
}

bool FakeMeter::reset()
{
    record(QStringLiteral("reset"));
    return !resetFails;
}

bool FakeMeter::zero()
{
    record(QStringLiteral("zero"));
    return !zeroFails;
}

std::optional<double> FakeMeter::measure()
{
    // An empty queue is still recorded as a measure. defaultReading, or none, is the answer.
    if (m_readings.isEmpty()) {
        record(QStringLiteral("measure"));
        if (!defaultReading)
            QTest::qFail("unexpected meter reading", __FILE__, __LINE__);
        return defaultReading;
    }
    // A queued failure dequeues with no reading, so the caller sees a failed measure while its
    // time still applies.
    const Scripted next = m_readings.dequeue();
    record(QStringLiteral("measure"), next.at);
    return next.reading;
}

void FakeMeter::queue(double reading, std::optional<double> at)
{
    m_readings.enqueue({ reading, at });
}

void FakeMeter::queueFailure(std::optional<double> at)
{
    m_readings.enqueue({ std::nullopt, at });
}

// A job that gives the answer of one of the calls when it is answered.
class FakeMeter::Job : public MeterJob {
public:
    Job(FakeMeter &meter, std::function<MeterResult()> call)
        : m_meter(meter)
        , m_call(std::move(call))
    { }
    void start() override
    {
        // A held job is not answered here. It stays alive until finishJob() answers it or the
        // meter deletes it.
        if (m_meter.holdJobs)
            m_meter.m_held.append(this);
        else
            answer();
    }
    void answer()
    {
        const MeterResult result = m_call();
        Q_EMIT finished(result);
        // Deleting after the finished signal lets the receivers still use the job while they
        // handle it.
        deleteLater();
    }

private:
    FakeMeter &m_meter;
    std::function<MeterResult()> m_call;
};

FakeMeter::~FakeMeter()
{
    // Only jobs that are still held remain in this list. A QPointer to a job already destroyed is
    // null, and deleting null does nothing.
    for (const QPointer<Job> &job : std::as_const(m_held))
        delete job.data();
}

MeterJob *FakeMeter::startReset()
{
    return new Job(*this, [this] { return MeterResult { reset(), std::nullopt }; });
}

MeterJob *FakeMeter::startZero()
{
    return new Job(*this, [this] { return MeterResult { zero(), std::nullopt }; });
}

MeterJob *FakeMeter::startMeasure()
{
    return new Job(*this, [this] {
        const std::optional<double> reading = measure();
        // A failed reading turns into an unsuccessful result with no value.
        return MeterResult { reading.has_value(), reading };
    });
}

int FakeMeter::heldJobs() const
{
    return int(m_held.size());
}

void FakeMeter::finishJob()
{
    if (m_held.isEmpty()) {
        QTest::qFail("no meter job is waiting", __FILE__, __LINE__);
        return;
    }
    // A held job destroyed elsewhere leaves a null QPointer. It is still taken off the list, but
    // nothing is answered.
    const QPointer<Job> job = m_held.takeFirst();
    if (job)
        job->answer();
}
