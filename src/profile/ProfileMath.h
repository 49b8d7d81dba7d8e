#pragma once

#include "dataset/DataSetModel.h"

#include <QList>
#include <QPointF>
#include <QString>

#include <optional>
#include <vector>

// Arithmetic of the profile windows (core logging, surface scanning, down-hole):
// the chart's axis limits, the place box's stepping, the core-diameter factor and
// the drift correction of a table of readings. Pure functions of numbers.
namespace ProfileMath {

// round(x) with halves going to the even neighbour, then the remainder of that
// whole number divided by 10, with the sign of the number.
long long roundedMod10(double x);

// The limits of the chart's two axes: place across, reading up.
struct AxisLimits {
    double placeMin = 0;
    double placeMax = 10;
    double valueMin = 0;
    double valueMax = 10;
    bool operator==(const AxisLimits &other) const;
};

// The limits of a new data set before its first reading.
AxisLimits newDataSetLimits();
// The limits of a data set read from a file: places from 0 to the largest
// absolute place; readings up to the next step of ten above the largest value
// (10 at least) and down to the next step of ten below the smallest negative
// value (0 when none is negative). Points that are not numbers are skipped.
AxisLimits loadedDataLimits(const QList<QPointF> &points);
// Widens the limits so that `point` lies inside them, in steps that leave a
// margin of up to ten; limits never shrink. Returns true when a limit moved.
bool widenFor(AxisLimits &limits, const QPointF &point);

// The text of the place that follows `place` by `interval`: the interval is taken
// as the decimal number its single-precision value prints as (so 2.54 adds
// exactly 2.54), the sum is formed in double precision and written with up to
// fifteen significant digits, no trailing zeros, `separator` as decimal separator.
QString nextPlace(double place, float interval, const QString &separator);

// The core-diameter factor K = 3.45 × (core / (sensor + 8))³, diameters in mm.
double diameterFactor(double coreDiameter, double sensorDiameter);
// True when the core diameter is above 0 and below the sensor diameter.
bool diametersValid(double coreDiameter, double sensorDiameter);

// A reading as its table cell shows it: rounded to one decimal, halves away from
// zero on the decimal value.
double asShown(double value);

// The straight line of the air reading from the baseline to the latest air
// reading (drift state); times are seconds of the monotonic clock.
struct DriftLine {
    double baselineAir = 0;
    double baselineTime = 0;
    double airDrift = 0;
    double driftInterval = 0;
    // The air reading interpolated at `time`, rounded to single precision. When
    // the two air readings were taken at the same moment the line has no slope:
    // the mean of the two is used.
    float airAt(double time) const;
};

// How a reading stands: None for one copied from a data file, Uncorrected
// until a pass or a zero, then Corrected; Uncorrectable when restored after
// the program ended before its correction.
using RowMark = ::RowMark;

// One table row as the correction pass sees it.
struct PassRow {
    std::optional<double> value; // as shown; empty cell: none
    RowMark mark = RowMark::None;
    double time = 0;
};

// The drift correction pass: every uncorrected row with a value gets the value
// less the air interpolated at its reading time, as shown; then, when
// `divisor` is given, that shown value divided by it, as shown; and is marked
// corrected. Other rows are left alone. Returns the indexes of the rows changed.
std::vector<int> correctRows(
    std::vector<PassRow> &rows, const DriftLine &line, std::optional<double> divisor);

} // namespace ProfileMath
