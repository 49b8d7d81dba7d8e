#pragma once

#include <functional>
#include <memory>

class Clock;

// Wakes code up at a time of the monotonic Clock, from the event loop, without
// waiting for it: the code that set the alarm returns, and `ring` is called
// later. This is how a meter command advances between the port's signals. The
// application uses QtAlarmClock; tests use a fake on a fake clock.
class Alarm {
public:
    virtual ~Alarm() = default;
    // Calls `ring` once, from the event loop, when the clock has reached
    // `deadline` (at the next turn of the loop when it already has). Replaces
    // whatever was set before.
    virtual void ringAt(double deadline, std::function<void()> ring) = 0;
    // Unsets the alarm; nothing rings.
    virtual void cancel() = 0;
};

class AlarmClock {
public:
    virtual ~AlarmClock() = default;
    virtual std::unique_ptr<Alarm> makeAlarm() = 0;
};

// Alarms on precise single-shot QTimers. The clock decides when a deadline has
// passed: a timer that fires early is set again for the rest.
class QtAlarmClock : public AlarmClock {
public:
    explicit QtAlarmClock(const Clock &clock)
        : m_clock(clock)
    { }
    std::unique_ptr<Alarm> makeAlarm() override;

private:
    const Clock &m_clock;
};
