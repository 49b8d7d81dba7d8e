#include "support/FakeTimeline.h"

#include <QtGlobal>

void FakeTimeline::schedule(double at, std::function<void()> action)
{
    m_schedule.emplace(at, std::move(action));
}

void FakeTimeline::advance(double deadline, bool wakeable)
{
    const double from = m_clock.now();
    m_woken = false;
    bool ranSomething = false;
    while (true) {
        auto next = m_schedule.begin();
        if (next == m_schedule.end() || next->first > deadline) {
            if (deadline > m_clock.now())
                m_clock.set(deadline);
            break;
        }
        if (next->first > m_clock.now())
            m_clock.set(next->first);
        std::function<void()> action = std::move(next->second);
        m_schedule.erase(next);
        action();
        ranSomething = true;
        if (wakeable && m_woken)
            break;
    }
    // Code that keeps waiting for a deadline already passed would spin for ever
    // on a real clock too: stop the test instead of hanging.
    if (!ranSomething && m_clock.now() <= from) {
        if (++m_idleTurns > 100000)
            qFatal("FakeTimeline: waiting code spins without letting time pass");
    } else {
        m_idleTurns = 0;
    }
}

void FakeTimeline::waitUntil(double deadline)
{
    calls.append({ Call::Wait, m_clock.now(), deadline });
    if (onUserEvents)
        onUserEvents();
    // Like the real waiter: once the application quits, waits end at once.
    if (!quitting)
        advance(deadline, true);
}

void FakeTimeline::pauseUntil(double deadline)
{
    calls.append({ Call::Pause, m_clock.now(), deadline });
    if (!quitting)
        advance(deadline, false);
}

void FakeTimeline::processPendingEvents()
{
    calls.append({ Call::Events, m_clock.now(), m_clock.now() });
    if (onUserEvents)
        onUserEvents();
    advance(m_clock.now(), false);
}
