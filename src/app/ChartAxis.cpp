/*
 * Applies an AxisScale to a Qt value axis, ordering the range and interval changes so no step has
 * more ticks than the old or new scale, and builds the fonts for chart and page texts.
 */
#include "app/ChartAxis.h"

#include <QFont>
#include <QValueAxis>

void setAxisScale(QValueAxis &axis, const AxisScale &scale)
{
    const QString format = AxisScaling::labelFormat(scale);
    // Compared first, so an unchanged format leaves the axis alone.
    if (axis.labelFormat() != format)
        axis.setLabelFormat(format);
    // Ticks are counted from zero, as AxisScale places them.
    axis.setTickAnchor(0);
    // `!(x > 0)` also treats a NaN interval as a new axis.
    if (axis.tickType() != QValueAxis::TicksDynamic || !(axis.tickInterval() > 0)) {
        // A new axis: fixed ticks (a count, whatever the range) until it has
        // both its range and its interval.
        axis.setTickType(QValueAxis::TicksFixed);
        axis.setRange(scale.min, scale.max);
        axis.setTickInterval(scale.tickInterval);
        axis.setTickType(QValueAxis::TicksDynamic);
    } else if (scale.tickInterval >= axis.tickInterval()) {
        axis.setTickInterval(scale.tickInterval);
        axis.setRange(scale.min, scale.max);
    } else {
        axis.setRange(scale.min, scale.max);
        axis.setTickInterval(scale.tickInterval);
    }
}

QFont pixelFont(int pixels, bool bold)
{
    QFont font;
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}
