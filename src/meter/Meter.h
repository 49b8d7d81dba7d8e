#pragma once

#include <optional>

// The three meter operations every window uses. Each reports its own failures to
// the user; callers go on either way.
class Meter {
public:
    virtual ~Meter() = default;
    virtual void ResetMeter() = 0;
    virtual void ZeroMeter() = 0;
    // The MeterReading (the meter's number times the range factor of the sensor in
    // use), or empty after a failure that has already been reported.
    virtual std::optional<double> MeasureMeter() = 0;
};
