#pragma once

#include "platform/Alarm.h"
#include "platform/Waiter.h"
#include "support/Fakes.h"

#include <QList>
#include <QObject>

#include <functional>
#include <map>

// A Waiter on a FakeClock: waiting jumps the clock to the deadline, running on
// the way whatever was scheduled (replies of a scripted port, alarms), and stops
// early when woken. A wait of sixteen seconds takes no real time. Its alarms
// ring on the same schedule; runUntil() lets time pass as the application's
// own event loop does, without any waiting code (nothing is added to calls).
class FakeTimeline : public Waiter, public AlarmClock {
public:
    explicit FakeTimeline(FakeClock &clock)
        : m_clock(clock)
    { }

    void waitUntil(double deadline) override;
    void pauseUntil(double deadline) override;
    void processPendingEvents() override;
    void wake() override { m_woken = true; }
    bool stopping() const override { return quitting; }
    // Set to stand for the application quitting.
    bool quitting = false;

    std::unique_ptr<Alarm> makeAlarm() override;
    void runUntil(double deadline);
    // With `on`, what is scheduled also runs from the application's own event
    // loop, as meter jobs run there: one action a turn, the earliest first,
    // the clock jumping to its time; each turn first runs onUserEvents, as the
    // user acts between the turns. Any real wait of a test (QSignalSpy::wait,
    // QTest::qWaitFor) then lets the fake time pass.
    void runInEventLoop(bool on);

    double now() const { return m_clock.now(); }
    // Runs `action` once the clock reaches `at`, inside a wait or a pause.
    void schedule(double at, std::function<void()> action);
    // Stands for the user's clicks and key presses: run whenever the waiting code
    // handles user-interface events (waitUntil, processPendingEvents), never in a
    // pause.
    std::function<void()> onUserEvents;

    struct Call {
        enum Kind { Wait, Pause, Events } kind;
        double from;
        double to;
    };
    QList<Call> calls;

private:
    void advance(double deadline, bool wakeable);
    void armTurn();
    void turn();

    FakeClock &m_clock;
    std::multimap<double, std::function<void()>> m_schedule;
    bool m_woken = false;
    int m_idleTurns = 0;
    bool m_inEventLoop = false;
    bool m_turnPending = false;
    // The context of the queued turns, which go with the timeline.
    QObject m_turns;
};
