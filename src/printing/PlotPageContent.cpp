#include "printing/PlotPageContent.h"

#include "app/AppState.h"
#include "app/AxisScale.h"
#include "app/SensorInfo.h"
#include "printing/DataListing.h"

#include <cmath>

namespace {

double floorTen(double v)
{
    return std::floor(v / 10.0) * 10.0;
}

double ceilTen(double v)
{
    return std::ceil(v / 10.0) * 10.0;
}

// The axis over [low, high], with a margin of 3 % on each side.
AxisScale axisOver(double low, double high)
{
    // Each end scaled first: the span of numbers near the largest a double
    // holds is beyond it.
    const double margin = high * 0.03 - low * 0.03;
    return AxisScaling::scaleFor(low - margin, high + margin);
}

// Readings: from zero, or the lowest reading below it, to at least 10, widened to
// whole tens; a drift test runs symmetrically about zero.
AxisScale valueRange(const QList<double> &values, bool symmetric)
{
    double low = 0;
    double high = 0;
    for (double v : values) {
        low = qMin(low, v);
        high = qMax(high, v);
    }
    if (symmetric) {
        const double m = qMax(10.0, ceilTen(qMax(-low, high)));
        return axisOver(-m, m);
    }
    return axisOver(floorTen(low), qMax(10.0, ceilTen(high)));
}

// Place or time: from zero (or the lowest value below it) to the highest value;
// 0 to 10 while nothing is there.
AxisScale placeRange(const QList<double> &values)
{
    double low = 0;
    double high = 0;
    for (double v : values) {
        low = qMin(low, v);
        high = qMax(high, v);
    }
    if (high <= low)
        high = low + 10;
    return axisOver(low, high);
}

} // namespace

std::optional<PlotPageContent> plotPageContent(
    const AppState &state, const QList<QPointF> &chartPoints, const QDateTime &builtAt)
{
    PlotPageContent page;
    const QString sensor = state.ActiveSensor;
    bool drift = false;
    if (sensor == SensorCode::QM5L) {
        page.chartTitle = QStringLiteral("QM5L - ") + state.BatchReference;
        page.horizontalTitle
            = QStringLiteral("Depth (") + state.QM5LIntervalUnits + QLatin1Char(')');
    } else if (sensor == SensorCode::QM5S) {
        page.chartTitle = QStringLiteral("QM5S - ") + state.BatchReference;
        page.horizontalTitle
            = QStringLiteral("Position (") + state.QM5SIntervalUnits + QLatin1Char(')');
    } else if (sensor == SensorCode::QM5W) {
        page.chartTitle = QStringLiteral("QM5W - ") + state.BatchReference;
        // The down-hole page names its axis by position, like the surface scan.
        page.horizontalTitle
            = QStringLiteral("Position (") + state.QM5WIntervalUnits + QLatin1Char(')');
    } else if (!sensorInfo(sensor).hasPlot) {
        return std::nullopt;
    } else {
        drift = true;
        page.chartTitle = QStringLiteral("Ferrodex Drift Test");
        page.horizontalTitle = QStringLiteral("Time (s)");
    }
    page.verticalTitle = sensorInfo(sensor).units(state) + QStringLiteral(" Sus");
    const QString code = drift ? QStringLiteral("DriftTest") : sensor;
    page.joined = drift;
    page.points = chartPoints;
    page.formName = QStringLiteral("frmPrint") + code + QStringLiteral("Chart");
    page.caption = (drift ? QStringLiteral("Drift Test") : sensor) + QStringLiteral(" Chart");

    // A chart table holds one point per table row; a row with a cell that holds
    // no number has NaN there and is left off the page.
    page.points.removeIf(
        [](const QPointF &p) { return !std::isfinite(p.x()) || !std::isfinite(p.y()); });
    QList<double> xs;
    QList<double> ys;
    for (const QPointF &p : page.points) {
        xs.append(p.x());
        ys.append(p.y());
    }
    page.horizontal = placeRange(xs);
    page.vertical = valueRange(ys, drift);

    page.footer1 = Printout::MakerName;
    page.footer2 = Printout::MakerWeb;
    page.footer3 = builtAt.toString(QStringLiteral("dd-MM-yyyy hh:mm")) + QLatin1Char(' ')
        + state.DataFilePath;
    return page;
}
