#include "sample/MeterZero.h"

#include "app/AppState.h"
#include "meter/Meter.h"
#include "platform/Clock.h"

namespace {

void takeZero(bool zeroed, const Clock &clock, AppState &state)
{
    if (!zeroed) {
        state.MeterZeroed = false;
        return;
    }
    state.BaselineAir = 0;
    state.BaselineTime = clock.now();
    state.MeterZeroed = true;
}

// The reset and the zero chained on their finished() signals.
class ZeroWithBaselineJob : public MeterJob {
public:
    ZeroWithBaselineJob(Meter &meter, const Clock &clock, AppState &state, bool reset)
        : m_meter(meter)
        , m_clock(clock)
        , m_state(state)
        , m_reset(reset)
    { }

    void start() override
    {
        if (m_started)
            return;
        m_started = true;
        if (m_reset)
            runStep(m_meter.startReset(), &ZeroWithBaselineJob::resetDone);
        else
            runStep(m_meter.startZero(), &ZeroWithBaselineJob::zeroDone);
    }

private:
    using Step = void (ZeroWithBaselineJob::*)(bool ok);

    void runStep(MeterJob *job, Step then)
    {
        m_step = job;
        connect(job, &MeterJob::finished, this, [this, then](const MeterResult &result) {
            m_step = nullptr;
            (this->*then)(result.ok);
        });
        // A step deleted before its end (its meter went away) never finishes:
        // neither does this job, which goes with it rather than wait for ever.
        connect(job, &QObject::destroyed, this, [this, job] {
            if (m_step == job)
                delete this;
        });
        // The step's job may finish before start() returns; nothing follows it
        // here.
        job->start();
    }
    void resetDone(bool ok)
    {
        if (!ok) {
            finish(false);
            return;
        }
        runStep(m_meter.startZero(), &ZeroWithBaselineJob::zeroDone);
    }
    void zeroDone(bool ok) { finish(ok); }
    void finish(bool zeroed)
    {
        takeZero(zeroed, m_clock, m_state);
        Q_EMIT finished(MeterResult { zeroed, std::nullopt });
        deleteLater();
    }

    Meter &m_meter;
    const Clock &m_clock;
    AppState &m_state;
    bool m_reset;
    bool m_started = false;
    // The step under way, until its finished().
    const MeterJob *m_step = nullptr;
};

} // namespace

MeterJob *startZeroWithBaseline(Meter &meter, const Clock &clock, AppState &state, bool reset)
{
    return new ZeroWithBaselineJob(meter, clock, state, reset);
}
