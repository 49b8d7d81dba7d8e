#include "sample/DriftCorrection.h"

#include "app/AppState.h"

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
    if (state.ActiveSensor == SensorCode::QM5D)
        return state.QM5DDriftLimit;
    if (state.ActiveSensor == SensorCode::QM5T)
        return state.QM5TDriftLimit;
    if (state.ActiveSensor == SensorCode::QM5F)
        return state.QM5FDriftLimit;
    return std::nullopt;
}

bool DriftCorrection::limitExceeded(double airDrift, double limit, double readingMagnitude)
{
    // A few units in the last place of the largest number involved; far below
    // the meter's resolution (0.01 at range 0.1) for any reading it can show.
    const double scale = std::max({ 1.0, std::fabs(readingMagnitude), std::fabs(limit) });
    const double tolerance = 8 * double(FLT_EPSILON) * scale;
    return airDrift > limit + tolerance || airDrift < -limit - tolerance;
}
