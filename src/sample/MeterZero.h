#pragma once

class Clock;
class Meter;
class MeterJob;
struct AppState;

// Resets the meter (when `reset`) and zeroes it, as one job, not started yet:
// the reset job, then the zero job, each started when the one before has
// finished. Only when both worked is the zero taken as the new drift baseline
// (BaselineAir 0 at the clock's time when the zero ended, and MeterZeroed set)
// before finished(), ok. A failed command has been reported by the meter; it
// leaves the baseline as it was and MeterZeroed false, so that the next
// measurement offers the zero again. A failed reset is not followed by a zero.
// Nothing waits in a nested event loop, and the job touches nothing but the
// state. It deletes itself after finished(); `meter`, `clock` and `state` must
// outlive it.
MeterJob *startZeroWithBaseline(Meter &meter, const Clock &clock, AppState &state, bool reset);
