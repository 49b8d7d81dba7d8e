/*
 * Drives a FakeClock through a time-ordered multimap of actions. waitUntil, pauseUntil,
 * processPendingEvents and runUntil all go through advance(), which runs each action due by the
 * deadline in time order and jumps the clock to that action's time. The three waiting calls also
 * record a Call, and waitUntil and processPendingEvents run onUserEvents first. Alarms put their
 * rings on the same schedule and skip rings that have gone stale. With runInEventLoop on,
 * zero-delay timers work through the schedule one action per event-loop turn.
 */
#include "support/FakeTimeline.h"

#include <QTimer>
#include <QtGlobal>

#include <algorithm>
#include <memory>

void FakeTimeline::schedule(double at, std::function<void()> action)
{
    // Actions set for the same time run in the order they were scheduled, because the multimap
    // places an equal key after the ones already there.
    m_schedule.emplace(at, std::move(action));
    if (m_inEventLoop)
        armTurn();
}

void FakeTimeline::runInEventLoop(bool on)
{
    m_inEventLoop = on;
    if (on && !m_schedule.empty())
        armTurn();
}

void FakeTimeline::armTurn()
{
    // Only one turn is queued at a time; turn() queues the next one itself while actions remain.
    if (m_turnPending)
        return;
    m_turnPending = true;
    // The lambda is bound to m_turns, so a turn still queued when the timeline is destroyed never
    // runs.
    QTimer::singleShot(0, &m_turns, [this] {
        m_turnPending = false;
        turn();
    });
}

void FakeTimeline::turn()
{
    if (!m_inEventLoop)
        return;
    if (onUserEvents)
        onUserEvents();
    auto next = m_schedule.begin();
    if (next == m_schedule.end())
        return;
    if (next->first > m_clock.now())
        m_clock.set(next->first);
    // The action is moved out and erased before it runs, so an action that schedules more work or
    // waits again never finds itself still in the schedule.
    std::function<void()> action = std::move(next->second);
    m_schedule.erase(next);
    action();
    if (!m_schedule.empty())
        armTurn();
}

void FakeTimeline::advance(double deadline, bool wakeable)
{
    const double from = m_clock.now();
    m_woken = false;
    bool ranSomething = false;
    while (true) {
        auto next = m_schedule.begin();
        // Example: clock 1000, actions at 1002 and 1020, deadline 1010: the first action runs with
        // the clock at 1002, the loop stops at 1020, and the clock is set to 1010.
        if (next == m_schedule.end() || next->first > deadline) {
            if (deadline > m_clock.now())
                m_clock.set(deadline);
            break;
        }
        // The clock never goes back: an action scheduled for a time already past runs at the
        // current time.
        if (next->first > m_clock.now())
            m_clock.set(next->first);
        std::function<void()> action = std::move(next->second);
        m_schedule.erase(next);
        action();
        ranSomething = true;
        // Only waits stop on wake(). m_woken was cleared on entry, so only a wake from an action
        // run in this call ends the loop.
        if (wakeable && m_woken)
            break;
    }
    // Code that keeps waiting for a deadline already passed would spin for ever
    // on a real clock too: stop the test instead of hanging.
    if (!ranSomething && m_clock.now() <= from) {
        // The count starts again at zero whenever a call runs an action or moves the clock.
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
    // With the deadline at now, this runs only the actions already due and never moves the clock.
    advance(m_clock.now(), false);
}

namespace {

// Rings from the timeline's schedule; a ring set before a later ringAt() or
// cancel() is dropped by its number.
class FakeAlarm : public Alarm {
public:
    explicit FakeAlarm(FakeTimeline &timeline)
        : m_timeline(timeline)
        , m_setting(std::make_shared<int>(0))
    { }
    ~FakeAlarm() override { ++*m_setting; }
    void ringAt(double deadline, std::function<void()> ring) override
    {
        // Each ringAt and cancel raises the shared counter, so a ring fires only if its captured
        // number still matches. Example: two ringAt calls set 1 and then 2, and the first ring
        // then sees 2 and does nothing.
        const int setting = ++*m_setting;
        std::weak_ptr<int> current = m_setting;
        m_timeline.schedule(
            std::max(deadline, m_timeline.now()), [current, setting, ring = std::move(ring)] {
                // Once the alarm is destroyed the counter is freed, the lock fails, and a leftover
                // ring does nothing.
                const std::shared_ptr<int> now = current.lock();
                if (now && *now == setting)
                    ring();
            });
    }
    void cancel() override { ++*m_setting; }

private:
    FakeTimeline &m_timeline;
    std::shared_ptr<int> m_setting;
};

} // namespace

std::unique_ptr<Alarm> FakeTimeline::makeAlarm()
{
    return std::make_unique<FakeAlarm>(*this);
}

void FakeTimeline::runUntil(double deadline)
{
    // Unlike the waits, this records no call, runs no onUserEvents, ignores quitting and does not
    // stop on wake().
    advance(deadline, false);
}
