#pragma once

class Clock;
class Meter;
struct AppState;

// Resets the meter (when `reset`) and zeroes it. Only when both worked is the
// zero taken as the new drift baseline: BaselineAir 0 at the clock's current
// time, and MeterZeroed set. A failed command has been reported by the meter; it
// leaves the baseline as it was and MeterZeroed false, so that the next
// measurement offers the zero again. A failed reset is not followed by a zero.
//
// Touches nothing but the state: a window calling it checks that it still
// exists (the meter's waits handle events) before it touches its own members.
bool zeroWithBaseline(Meter &meter, const Clock &clock, AppState &state, bool reset);
