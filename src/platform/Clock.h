#pragma once

// Source of every time the application measures: meter waits, time-outs and the
// drift times. Seconds on a monotonic clock, so intervals stay right across
// midnight and clock changes.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double now() const = 0;
};

// The real clock: seconds since the first call, from a steady clock.
class SteadyClock : public Clock {
public:
    SteadyClock();
    double now() const override;

private:
    long long m_originNs;
};
