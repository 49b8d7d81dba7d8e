#pragma once

class Meter;

// The meter operations as the sample windows use them: a missing meter or a
// failed reading (already reported by the meter) reads as 0.
namespace MeterAccess {
double measure(Meter *meter);
void reset(Meter *meter);
void zero(Meter *meter);
} // namespace MeterAccess
