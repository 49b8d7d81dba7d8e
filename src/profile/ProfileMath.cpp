#include "profile/ProfileMath.h"

#include "app/NumberText.h"
#include "sample/DriftCorrection.h"

#include <QLocale>

#include <cmath>

namespace ProfileMath {

long long roundedMod10(double x)
{
    // nearbyint follows the default rounding mode: to nearest, halves to even.
    // The remainder is taken in floating point: a whole number beyond the range
    // of long long (a huge value from a damaged file) has no integer form.
    return static_cast<long long>(std::fmod(std::nearbyint(x), 10.0));
}

bool AxisLimits::operator==(const AxisLimits &other) const
{
    return placeMin == other.placeMin && placeMax == other.placeMax && valueMin == other.valueMin
        && valueMax == other.valueMax;
}

namespace {

// The upper limit for a value above the current one: the value raised to the
// next ten-step, plus ten.
double raisedMaximum(double value)
{
    return value - double(roundedMod10(value)) + 10;
}

// The lower limit for a value below the current one, the same on the negative
// side.
double loweredMinimum(double value)
{
    const double magnitude = std::fabs(value);
    return -(magnitude - double(roundedMod10(magnitude))) - 10;
}

bool finitePoint(const QPointF &p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

} // namespace

AxisLimits newDataSetLimits()
{
    return {};
}

AxisLimits loadedDataLimits(const QList<QPointF> &points)
{
    AxisLimits limits;
    double widest = 0;
    double largest = 0;
    double smallest = 0;
    bool any = false;
    for (const QPointF &p : points) {
        if (std::isfinite(p.x()))
            widest = std::max(widest, std::fabs(p.x()));
        if (!std::isfinite(p.y()))
            continue;
        largest = any ? std::max(largest, p.y()) : p.y();
        smallest = std::min(smallest, p.y());
        any = true;
    }
    limits.placeMin = 0;
    limits.placeMax = widest;
    limits.valueMax = largest > 10 ? raisedMaximum(largest) : 10;
    limits.valueMin = smallest < 0 ? loweredMinimum(smallest) : 0;
    return limits;
}

bool widenFor(AxisLimits &limits, const QPointF &point)
{
    if (!finitePoint(point))
        return false;
    bool moved = false;
    if (point.x() > limits.placeMax) {
        limits.placeMax = point.x() + 10;
        moved = true;
    }
    if (point.y() > limits.valueMax) {
        limits.valueMax = raisedMaximum(point.y());
        moved = true;
    }
    if (point.y() < limits.valueMin) {
        limits.valueMin = loweredMinimum(point.y());
        moved = true;
    }
    return moved;
}

QString nextPlace(double place, float interval, const QString &separator)
{
    // The interval's shortest decimal text, read back as a double: 2.54f is
    // 2.5399999618530273 as a double, but steps by 2.54.
    const double step = QLocale::c().toDouble(NumberText::general(interval, QStringLiteral(".")));
    return NumberText::general(place + step, separator);
}

double diameterFactor(double coreDiameter, double sensorDiameter)
{
    const double ratio = coreDiameter / (sensorDiameter + 8);
    return 3.45 * ratio * ratio * ratio;
}

bool diametersValid(double coreDiameter, double sensorDiameter)
{
    return coreDiameter > 0 && sensorDiameter > 0 && coreDiameter < sensorDiameter
        && std::isfinite(sensorDiameter);
}

double asShown(double value)
{
    const QString text = NumberText::format(value, ReadingFormat, QStringLiteral("."));
    return QLocale::c().toDouble(text);
}

float DriftLine::airAt(double time) const
{
    return float(
        DriftCorrection::interpolatedAir(baselineAir, baselineTime, airDrift, driftInterval, time));
}

std::vector<int> correctRows(
    std::vector<PassRow> &rows, const DriftLine &line, std::optional<double> divisor)
{
    std::vector<int> changed;
    for (int i = 0; i < int(rows.size()); ++i) {
        PassRow &row = rows[size_t(i)];
        if (row.mark != RowMark::Uncorrected || !row.value)
            continue;
        double value = asShown(*row.value - double(line.airAt(row.time)));
        if (divisor)
            value = asShown(value / *divisor);
        row.value = value;
        row.mark = RowMark::Corrected;
        changed.push_back(i);
    }
    return changed;
}

} // namespace ProfileMath
