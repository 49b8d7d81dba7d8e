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

bool FakeMeter::ResetMeter()
{
    record(QStringLiteral("reset"));
    return !resetFails;
}

bool FakeMeter::ZeroMeter()
{
    record(QStringLiteral("zero"));
    return !zeroFails;
}

std::optional<double> FakeMeter::MeasureMeter()
{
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
