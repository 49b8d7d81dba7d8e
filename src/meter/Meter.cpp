/*
 * Gives each Meter default jobs that run its blocking call inside start(), so finished() is
 * emitted before start() returns.
 */
#include "meter/Meter.h"

#include <functional>

namespace {

// Runs a blocking call when started.
class BlockingJob : public MeterJob {
public:
    explicit BlockingJob(std::function<MeterResult()> call)
        : m_call(std::move(call))
    { }
    void start() override
    {
        const MeterResult result = m_call();
        Q_EMIT finished(result);
        // Deletion waits for a later event-loop turn, so a slot connected to finished() may still
        // touch the job.
        deleteLater();
    }

private:
    std::function<MeterResult()> m_call;
};

} // namespace

MeterJob *Meter::startReset()
{
    return new BlockingJob([this] { return MeterResult { ResetMeter(), std::nullopt }; });
}

MeterJob *Meter::startZero()
{
    return new BlockingJob([this] { return MeterResult { ZeroMeter(), std::nullopt }; });
}

MeterJob *Meter::startMeasure()
{
    return new BlockingJob([this] {
        const std::optional<double> reading = MeasureMeter();
        // ok follows the reading: an empty optional gives ok false and no reading.
        return MeterResult { reading.has_value(), reading };
    });
}
