#pragma once

class Clock;
class Meter;
class MeterJob;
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

// The same steps as one job, not started yet: the reset job (when `reset`),
// then the zero job, each started when the one before has finished, and the
// baseline set as zeroWithBaseline sets it before finished() (ok when both
// worked). Nothing waits in a nested event loop. The job deletes itself after
// finished(); `meter`, `clock` and `state` must outlive it.
MeterJob *startZeroWithBaseline(Meter &meter, const Clock &clock, AppState &state, bool reset);
