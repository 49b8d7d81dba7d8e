#include "sample/DriftCorrection.h"

#include "app/AppState.h"
#include "app/SensorInfo.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

double DriftCorrection::interpolatedAir(double baselineAir, double baselineTime, double airDrift,
    double driftInterval, double sampleTime)
{
    if (!(driftInterval > 0))
        return baselineAir + airDrift / 2;
    return baselineAir + airDrift / driftInterval * (sampleTime - baselineTime);
}

double DriftCorrection::corrected(double reading, double baselineAir, double baselineTime,
    double airDrift, double driftInterval, double sampleTime)
{
    return reading
        - interpolatedAir(baselineAir, baselineTime, airDrift, driftInterval, sampleTime);
}

std::optional<float> DriftCorrection::limitFor(const AppState &state)
{
    // The profile windows check their own level; anything else has none.
    const SensorInfo &info = sensorInfo(state.ActiveSensor);
    if (info.kind != SensorKind::Batch)
        return std::nullopt;
    return state.*info.settings.driftLimit;
}

bool DriftCorrection::limitExceeded(double airDrift, double limit, double readingMagnitude)
{
    // A few units in the last place of the largest number involved; far below
    // the meter's resolution (0.01 at range 0.1) for any reading it can show.
    const double scale = std::max({ 1.0, std::fabs(readingMagnitude), std::fabs(limit) });
    const double tolerance = 8 * double(FLT_EPSILON) * scale;
    return airDrift > limit + tolerance || airDrift < -limit - tolerance;
}
