/*
 * Builds the BatchPlotContent for the active batch sensor from the data-set table: points, titles,
 * axis scales, the mean and per-column statistics. batchPlotContent returns nothing for sensors of
 * other kinds. It uses fillFrequencyDependence for the QM5D section and fillValues for the rest.
 * Rows are read from 1 to rows(), with column 0 giving each point's reference text, and cells that
 * are not numbers under the state's separator are skipped. statisticsCells and statisticsLine
 * format the stored statistics, showing the mean and standard deviation with one more decimal than
 * the minimum and maximum.
 */
#include "batchplot/BatchPlotContent.h"

#include "app/AppState.h"
#include "app/NumberText.h"
#include "app/SensorInfo.h"
#include "dataset/DataSetModel.h"
#include "dataset/FrequencyDependence.h"

#include <algorithm>
#include <cmath>

namespace {

namespace FD = FrequencyDependence;

// The axis over [low, high] with 5 % of the span beyond each end, so that no
// point sits on the plot's edge.
AxisScale paddedAxis(double low, double high)
{
    // With no span, a fixed ±5 is used instead. Example: low = high = 3 asks for −2 to 8.
    // Otherwise, 0 to 20 has a margin of 1 and asks for −1 to 21.
    if (high <= low)
        return AxisScaling::scaleFor(low - 5, high + 5);
    const double margin = (high - low) * 0.05;
    return AxisScaling::scaleFor(low - margin, high + margin);
}

BatchPlotContent::Statistics statisticsOf(const DataSetModel &model, int column,
    const QString &name, const QString &units, int decimals, const QString &separator)
{
    return { name, units, decimals, ColumnStatistics::of(columnNumbers(model, column, separator)) };
}

// x is the row number, so rows without a value leave gaps, and lastRow is the last row that has
// one. Example: values in rows 1 to 25 give a horizontal scale of 0 to 26. Three rows give 0 to
// 10, because of the minimum of 10.
void fillValues(BatchPlotContent &content, const DataSetModel &model, int column,
    const QString &units, const QString &separator)
{
    content.horizontalTitle = QStringLiteral("Sample (table order)");
    content.verticalTitle = QStringLiteral("Sus (") + units + QLatin1Char(')');
    int lastRow = 0;
    for (int row = 1; row <= model.rows(); ++row) {
        const std::optional<double> value = model.number(row, column, separator);
        if (!value)
            continue;
        content.points.append({ model.numberForm(row, 0), double(row), *value });
        lastRow = row;
    }
    content.statistics.append(
        statisticsOf(model, column, QStringLiteral("Sus"), units, 1, separator));
    // The statistics entry just appended, for this column.
    const ColumnStatistics &stats = content.statistics.constLast().values;
    if (stats.n > 0)
        content.mean = stats.mean;
    content.horizontal = AxisScaling::scaleFor(0, std::max(10, lastRow + 1));
    // The vertical range always includes 0. Example: values 5 to 40 become 0 to 40, padded to −2
    // to 42. A column with no numbers gives 0 to 10, padded to −0.5 to 10.5.
    const double low = stats.n > 0 ? std::min(0.0, stats.minimum) : 0.0;
    const double high = stats.n > 0 ? std::max(0.0, stats.maximum) : 10.0;
    content.vertical = paddedAxis(low, high);
}

// A row is plotted only when both its LF and fd% cells are numbers. On a logarithmic axis, rows
// with LF ≤ 0 cannot be placed and are counted in leftOff. Weight 1 means mass specific, and any
// other value means volume specific.
void fillFrequencyDependence(BatchPlotContent &content, const AppState &state,
    const DataSetModel &model, const QString &units, bool logarithmic)
{
    const QString &separator = state.LocaleSeparator;
    content.kind = BatchPlotContent::Kind::FrequencyDependence;
    content.subtitle
        = state.Weight == 1 ? QStringLiteral("Mass specific") : QStringLiteral("Volume specific");
    content.horizontalTitle = QStringLiteral("\u03C7lf (") + units + QLatin1Char(')');
    content.verticalTitle = QStringLiteral("fd%");
    content.logarithmic = logarithmic;
    // The band limits stay in sight, whatever the values.
    double low = 0;
    // Starts at 0 and 2 above the last band's lower limit, so that limit is always shown.
    double high = FD::bands().back().from + 2;
    double xLow = 0;
    double xHigh = 0;
    double xPositiveLow = 0;
    bool any = false;
    for (int row = 1; row <= model.rows(); ++row) {
        const std::optional<double> lf = model.number(row, FD::LFColumn, separator);
        const std::optional<double> percent = model.number(row, FD::PercentColumn, separator);
        if (!lf || !percent)
            continue;
        if (logarithmic && *lf <= 0) {
            ++content.leftOff;
            continue;
        }
        BatchPlotContent::Point point { model.numberForm(row, 0), *lf, *percent };
        if (const std::optional<FD::Result> fd = FD::ofRow(model, row, separator)) {
            point.uncertainty = fd->uncertainty;
            point.uncertain = fd->uncertain();
        }
        content.points.append(point);
        // The range grows by each point's uncertainty, so every error bar fits on the axis.
        low = std::min(low, point.y - point.uncertainty);
        high = std::max(high, point.y + point.uncertainty);
        // any makes the first point seed the minimum and maximum.
        xLow = any ? std::min(xLow, point.x) : point.x;
        xHigh = any ? std::max(xHigh, point.x) : point.x;
        // The smallest positive x, with 0 meaning none yet. Rows with x ≤ 0 are already dropped in
        // logarithmic mode.
        if (point.x > 0)
            xPositiveLow = xPositiveLow > 0 ? std::min(xPositiveLow, point.x) : point.x;
        any = true;
    }
    content.vertical = paddedAxis(low, high);
    if (logarithmic) {
        // Half a decade beyond the values, 0.1 to 1000 without any.
        content.horizontal.min = any ? xPositiveLow / 2 : 0.1;
        content.horizontal.max = any ? xHigh * 2 : 1000;
    } else {
        // The linear axis starts at 0, or lower when an LF value is negative.
        content.horizontal = any ? paddedAxis(std::min(0.0, xLow), xHigh) : paddedAxis(0, 100);
    }
    // Statistics come from the whole columns, not from content.points, so rows left off a
    // logarithmic plot still count.
    content.statistics.append(
        statisticsOf(model, FD::LFColumn, QStringLiteral("LF"), units, 1, separator));
    content.statistics.append(
        statisticsOf(model, FD::HFColumn, QStringLiteral("HF"), units, 1, separator));
    content.statistics.append(statisticsOf(
        model, FD::PercentColumn, QStringLiteral("fd%"), QStringLiteral("%"), 2, separator));
}

QString number(double value, int decimals, const QString &separator)
{
    return NumberText::format(value, NumberFormat { decimals }, separator);
}

} // namespace

bool hasBatchPlot(const QString &activeSensor)
{
    return sensorInfo(activeSensor).kind == SensorKind::Batch;
}

// Only the exact text "SI" selects SI. Any other value gives the CGS label.
QString batchUnitsText(const QString &units)
{
    return units == QLatin1String("SI") ? QStringLiteral("SI x 10^-8")
                                        : QStringLiteral("CGS x 10^-6");
}

// The title is the sensor and the batch reference. Sensors outside QM5D plot their first reading
// column.
std::optional<BatchPlotContent> batchPlotContent(
    const AppState &state, const DataSetModel &model, bool logarithmic)
{
    const QString &sensor = state.ActiveSensor;
    if (!hasBatchPlot(sensor))
        return std::nullopt;
    BatchPlotContent content;
    content.title = sensor + QStringLiteral(" - ") + state.BatchReference;
    const SensorInfo &info = sensorInfo(sensor);
    const QString units = batchUnitsText(info.units(state));
    if (info.section == DataSection::QM5D)
        fillFrequencyDependence(content, state, model, units, logarithmic);
    else
        fillValues(content, model, info.readingColumns().front(), units, state.LocaleSeparator);
    return content;
}

// Same order as the cells from statisticsCells; statisticsLine pairs them by index.
QStringList statisticsHeadings()
{
    return { QStringLiteral("n"), QStringLiteral("mean"), QStringLiteral("standard deviation"),
        QStringLiteral("minimum"), QStringLiteral("maximum") };
}

// An empty column gives "0" and dashes. A missing standard deviation also shows a dash. Example:
// Sus with 1 decimal shows mean and standard deviation with 2 decimals, and fd% with 2 decimals
// shows them with 3.
QStringList statisticsCells(
    const BatchPlotContent::Statistics &statistics, const QString &separator)
{
    const ColumnStatistics &s = statistics.values;
    const QString none = QStringLiteral("-");
    if (s.n == 0)
        return { QStringLiteral("0"), none, none, none, none };
    const int more = statistics.decimals + 1;
    return { QString::number(s.n), number(s.mean, more, separator),
        s.stdDev ? number(*s.stdDev, more, separator) : none,
        number(s.minimum, statistics.decimals, separator),
        number(s.maximum, statistics.decimals, separator) };
}

// Example form: "Sus (SI x 10^-8): n = 3; mean = 12.35; …", with numbers written using the given
// separator.
QString statisticsLine(const BatchPlotContent::Statistics &statistics, const QString &separator)
{
    const QStringList headings = statisticsHeadings();
    const QStringList cells = statisticsCells(statistics, separator);
    QStringList parts;
    for (int i = 0; i < headings.size(); ++i)
        parts.append(headings.at(i) + QStringLiteral(" = ") + cells.at(i));
    return statistics.column + QStringLiteral(" (") + statistics.units + QStringLiteral("): ")
        + parts.join(QStringLiteral("; "));
}
