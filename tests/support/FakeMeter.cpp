#include "support/FakeMeter.h"

#include "support/Fakes.h"

#include <QTest>

void FakeMeter::record(const QString &call, std::optional<double> at)
{
    calls.append(call);
    if (duringCall)
        duringCall(call);
    if (!m_clock)
        return;
    if (at)
        m_clock->set(*at);
    else
        m_clock->advance(secondsPerCall);
}

void FakeMeter::checkBlockingCall(const char *call) const
{
    if (jobsOnly && !m_inJob)
        QTest::qFail(qPrintable(QStringLiteral("blocking meter call: ") + QLatin1String(call)),
            __FILE__, __LINE__);
}

bool FakeMeter::ResetMeter()
{
    checkBlockingCall("ResetMeter");
    record(QStringLiteral("reset"));
    return !resetFails;
}

bool FakeMeter::ZeroMeter()
{
    checkBlockingCall("ZeroMeter");
    record(QStringLiteral("zero"));
    return !zeroFails;
}

std::optional<double> FakeMeter::MeasureMeter()
{
    checkBlockingCall("MeasureMeter");
    if (m_readings.isEmpty()) {
        record(QStringLiteral("measure"));
        if (!defaultReading)
            QTest::qFail("unexpected meter reading", __FILE__, __LINE__);
        return defaultReading;
    }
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

// A job that runs one of the blocking calls when it is answered.
class FakeMeter::Job : public MeterJob {
public:
    Job(FakeMeter &meter, std::function<MeterResult()> call)
        : m_meter(meter)
        , m_call(std::move(call))
    { }
    void start() override
    {
        if (m_meter.holdJobs)
            m_meter.m_held.append(this);
        else
            answer();
    }
    void answer()
    {
        const bool outer = m_meter.m_inJob;
        m_meter.m_inJob = true;
        const MeterResult result = m_call();
        m_meter.m_inJob = outer;
        Q_EMIT finished(result);
        deleteLater();
    }

private:
    FakeMeter &m_meter;
    std::function<MeterResult()> m_call;
};

FakeMeter::~FakeMeter()
{
    for (const QPointer<Job> &job : std::as_const(m_held))
        delete job.data();
}

MeterJob *FakeMeter::startReset()
{
    return new Job(*this, [this] { return MeterResult { ResetMeter(), std::nullopt }; });
}

MeterJob *FakeMeter::startZero()
{
    return new Job(*this, [this] { return MeterResult { ZeroMeter(), std::nullopt }; });
}

MeterJob *FakeMeter::startMeasure()
{
    return new Job(*this, [this] {
        const std::optional<double> reading = MeasureMeter();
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
    const QPointer<Job> job = m_held.takeFirst();
    if (job)
        job->answer();
}
