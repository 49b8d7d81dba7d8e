#pragma once

#include <QString>

// The scale of a chart's value axis: the limits it shows and where its ticks
// fall. Ticks stand on whole multiples of the interval, counted from zero.
struct AxisScale {
    double min = 0;
    double max = 10;
    double tickInterval = 2;
    // The power of ten of the interval (interval = 1, 2 or 5 × 10^exponent).
    int tickExponent = 0;

    bool operator==(const AxisScale &other) const;
};

namespace AxisScaling {

// An axis shows at most this many ticks.
constexpr int MaxTicks = 10;
// Limits beyond ±Bound are drawn at ±Bound, so that the span of an axis is
// always a finite number.
constexpr double Bound = 1e300;

// The scale of an axis from `min` to `max`: the limits as given, within ±Bound
// (NaN counts as 0; a range of one value is drawn 10 wide, or wider where 10
// would be lost in the size of the value), and the smallest tick interval of 1,
// 2 or 5 times a power of ten that puts at most MaxTicks ticks on it, so at
// least four. The interval is never so small against the limits that adding it
// to a tick would leave the tick where it was.
AxisScale scaleFor(double min, double max);

// A printf-style label format that tells the ticks apart: fixed decimals for
// ordinary numbers ("%.1f"), significant digits with an exponent for numbers
// of a billion and more ("%.2g"), so no label is hundreds of digits long.
QString labelFormat(const AxisScale &scale);

} // namespace AxisScaling
