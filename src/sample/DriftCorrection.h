#pragma once

#include <optional>

struct AppState;

// Drift of the meter's zero between two air readings, for the air–sample–air
// cycle of the batch sensors. Times are seconds of the monotonic clock.
namespace DriftCorrection {

// The air value at the moment of the sample reading, on the straight line through
// the baseline air reading and the new air reading. When the interval between
// the two air readings is zero (all three readings inside one tick of the
// clock), the line has no slope to follow: the mean of the two air readings is
// used, so the result stays a finite number.
double interpolatedAir(double baselineAir, double baselineTime, double airDrift,
    double driftInterval, double sampleTime);

// The sample reading less the interpolated air value.
double corrected(double reading, double baselineAir, double baselineTime, double airDrift,
    double driftInterval, double sampleTime);

// The drift warning level of the batch sensor in ActiveSensor ("QM5D", "QM5T",
// "QM5F"); empty for any other sensor.
std::optional<float> limitFor(const AppState &state);

// True when the air drift lies beyond ±limit. The drift is the difference of two
// single-precision readings, which carries their rounding error (30.0 − 29.9
// gives 0.1000004): a drift within that error of the level counts as equal to
// it and gives no warning. `readingMagnitude` is the larger magnitude of the
// two air readings.
bool limitExceeded(double airDrift, double limit, double readingMagnitude);

} // namespace DriftCorrection
