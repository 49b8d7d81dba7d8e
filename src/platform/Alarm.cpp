/*
 * Runs each alarm on its own precise single-shot QTimer, but the injected Clock, not the timer,
 * decides when the deadline has passed. ringAt stores the deadline and callback and arms the
 * timer. Each timeout either arms again for the time left or hands the callback out exactly once.
 */
#include "platform/Alarm.h"

#include "platform/Clock.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

class QtAlarm : public Alarm {
public:
    explicit QtAlarm(const Clock &clock)
        : m_clock(clock)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { onTimeout(); });
    }

    void ringAt(double deadline, std::function<void()> ring) override
    {
        m_deadline = deadline;
        m_ring = std::move(ring);
        arm();
    }

    void cancel() override
    {
        m_timer.stop();
        m_ring = nullptr;
    }

private:
    void arm()
    {
        const double remaining = m_deadline - m_clock.now();
        // Rounded up, so the timer never fires before the deadline on purpose.
        const double ms = remaining <= 0 ? 0.0 : std::ceil(remaining * 1000.0);
        // Capped at one hour to keep the int milliseconds in range. A longer wait re-arms from
        // onTimeout: with 5000 s left, the timer fires at 3600 s and is armed again for the last
        // 1400 s.
        m_timer.start(int(std::min(ms, 3600.0 * 1000.0)));
    }

    void onTimeout()
    {
        // After cancel() the callback is gone, so nothing rings.
        if (!m_ring)
            return;
        if (m_clock.now() < m_deadline) {
            arm();
            return;
        }
        // The call may set the alarm again.
        std::function<void()> ring = std::move(m_ring);
        m_ring = nullptr;
        ring();
    }

    const Clock &m_clock;
    QTimer m_timer;
    double m_deadline = 0;
    std::function<void()> m_ring;
};

} // namespace

std::unique_ptr<Alarm> QtAlarmClock::makeAlarm()
{
    return std::make_unique<QtAlarm>(m_clock);
}
