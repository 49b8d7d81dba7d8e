#include "app/AxisScale.h"

#include <algorithm>
#include <cmath>

bool AxisScale::operator==(const AxisScale &other) const
{
    return min == other.min && max == other.max && tickInterval == other.tickInterval
        && tickExponent == other.tickExponent;
}

namespace AxisScaling {

namespace {

double bounded(double value)
{
    return std::isnan(value) ? 0.0 : std::clamp(value, -Bound, Bound);
}

// Ticks an interval puts on [min, max]: the multiples of it in between.
double tickCount(double min, double max, double interval)
{
    return std::floor(max / interval) - std::ceil(min / interval) + 1;
}

} // namespace

AxisScale scaleFor(double min, double max)
{
    AxisScale scale;
    scale.min = bounded(min);
    scale.max = bounded(max);
    if (!(scale.max > scale.min))
        scale.max = scale.min + std::max(10.0, std::fabs(scale.min) * 1e-6);

    const double span = scale.max - scale.min;
    const double magnitude = std::max(std::fabs(scale.min), std::fabs(scale.max));
    // A tick is found by adding the interval to the one before: an interval
    // below a trillionth of the largest number would be (nearly) lost in its
    // size, and a chart that counts ticks that way might never reach the end.
    const auto tooFine
        = [magnitude](double interval) { return interval * 1e12 < magnitude || interval < 1e-300; };
    const double finest = std::max(magnitude * 1e-12, 1e-300);
    // The candidates 1, 2, 5 × 10^e upwards, from one that gives more than
    // MaxTicks ticks (or is too fine); one at least MaxTicks - 1 times smaller
    // than the span gives at most MaxTicks, so the search ends within a few steps.
    int exponent = int(std::floor(std::log10(std::max(span / (10.0 * MaxTicks), finest / 10))));
    for (;; ++exponent) {
        const double power = std::pow(10.0, exponent);
        for (double factor : { 1.0, 2.0, 5.0 }) {
            const double interval = factor * power;
            if (tooFine(interval) || tickCount(scale.min, scale.max, interval) > MaxTicks)
                continue;
            scale.tickInterval = interval;
            scale.tickExponent = exponent;
            return scale;
        }
    }
}

QString labelFormat(const AxisScale &scale)
{
    const double magnitude = std::max(std::fabs(scale.min), std::fabs(scale.max));
    if (magnitude < 1e9)
        return QStringLiteral("%.%1f").arg(std::max(0, -scale.tickExponent));
    // Digits from the largest number's first down to the interval's.
    const int digits = int(std::floor(std::log10(magnitude))) - scale.tickExponent + 1;
    return QStringLiteral("%.%1g").arg(std::clamp(digits, 1, 15));
}

} // namespace AxisScaling
