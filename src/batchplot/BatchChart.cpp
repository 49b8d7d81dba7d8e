/*
 * Builds the Qt Charts view of a batch from a BatchPlotContent, which the chart copies and keeps.
 * The axes come from the content's scales. Frequency-dependence content gets shaded fd% bands as
 * area series and splits its points into certain and uncertain dots. Other content gets one set of
 * dots and a dashed mean line. An OverlayItem child, stacked above the series, paints band names
 * and error bars at paint time by mapping values through the samples series, and repaints whenever
 * the plot area changes. referenceAt turns a hovered point's coordinates back into its sample
 * reference.
 */
#include "batchplot/BatchChart.h"

#include "app/ChartAxis.h"
#include "dataset/DataSetModel.h"
#include "dataset/FrequencyDependence.h"

#include <QAreaSeries>
#include <QFontMetricsF>
#include <QGraphicsItem>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QPainter>
#include <QScatterSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

namespace FD = FrequencyDependence;

// Fill and border of the certain samples' dots.
const QColor Ink(0, 0, 160);
// Light tints, lightest where the grains are finest, so that the dots and the
// band names stay readable over them.
const QColor BandColours[] = { QColor(232, 238, 246), QColor(224, 242, 224), QColor(250, 242, 208),
    QColor(250, 222, 210) };

// The error bars and the band names, drawn over the plot area from the
// chart's mapping of values to positions at the moment of painting.
class OverlayItem : public QGraphicsItem {
public:
    // The chart is the parent item, so the overlay is owned by the chart and removed with it.
    OverlayItem(BatchChart &chart, QAbstractSeries *series)
        : QGraphicsItem(&chart)
        , m_chart(chart)
        , m_series(series)
    {
        // Stacks above the series items, so the bars and names are drawn over dots and band tints.
        setZValue(10);
        // boundingRect() is the plot area, so the scene must be told before that area changes;
        // otherwise the old rectangle keeps stale paint and the new one may not be fully redrawn.
        QObject::connect(&chart, &QChart::plotAreaChanged, &chart, [this] {
            prepareGeometryChange();
            update();
        });
    }

    QRectF boundingRect() const override { return m_chart.plotArea(); }

    // Only frequency-dependence content draws anything here; for other sensors the item paints
    // nothing. save/restore keep the clip, font and pen set below from reaching later painting.
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        const QRectF area = m_chart.plotArea();
        painter->save();
        painter->setClipRect(area);
        const BatchPlotContent &content = m_chart.content();
        // Names go first so the error bars are drawn over the text.
        if (content.kind == BatchPlotContent::Kind::FrequencyDependence) {
            paintBandNames(*painter, area, content);
            paintErrorBars(*painter, content);
        }
        painter->restore();
    }

private:
    // Each band is clamped to the vertical range shown, mapped to screen at one x, and its name is
    // drawn right-aligned and vertically centred in its strip, inset 6 px from each side. Example:
    // a band 14 to 100 with an axis top of 12 gives to = 12 < from = 14, so it is skipped. Screen
    // y grows downward, so bottom.y() is greater than top.y().
    void paintBandNames(QPainter &painter, const QRectF &area, const BatchPlotContent &content)
    {
        painter.setFont(pixelFont(11));
        painter.setPen(QColor(90, 90, 90));
        const QFontMetricsF metrics(painter.font());
        const double yMin = content.vertical.min;
        const double yMax = content.vertical.max;
        // Only the mapped y is used. The range minimum is a valid position on either axis type,
        // including a logarithmic one.
        const double xAt = content.horizontal.min;
        for (const FD::Band &band : FD::bands()) {
            const double from = std::max(band.from, yMin);
            const double to = std::min(band.to, yMax);
            if (to <= from)
                continue;
            const QPointF bottom = m_chart.mapToPosition(QPointF(xAt, from), m_series);
            const QPointF top = m_chart.mapToPosition(QPointF(xAt, to), m_series);
            // A band too narrow for its name on screen is named in the legend only.
            if (bottom.y() - top.y() < metrics.height() + 2)
                continue;
            const QString text = band.range + QStringLiteral(": ") + band.meaning;
            painter.drawText(
                QRectF(area.left() + 6, top.y(), area.width() - 12, bottom.y() - top.y()),
                Qt::AlignRight | Qt::AlignVCenter, text);
        }
    }

    // Draws a vertical line from y − u to y + u with 3 px horizontal caps at both ends. Example: y
    // = 5 and u = 0.8 give a bar from 4.2 to 5.8.
    void paintErrorBars(QPainter &painter, const BatchPlotContent &content)
    {
        QPen pen(QColor(60, 60, 60));
        pen.setWidthF(1.0);
        painter.setPen(pen);
        const double cap = 3;
        for (const BatchPlotContent::Point &p : content.points) {
            // Written as a negation so that a NaN uncertainty is skipped, as well as zero and
            // negative values.
            if (!(p.uncertainty > 0))
                continue;
            // Mapping goes through the samples series. Its axes are the same ones the uncertain
            // series is attached to, so the positions hold for every point.
            const QPointF low = m_chart.mapToPosition(QPointF(p.x, p.y - p.uncertainty), m_series);
            const QPointF high = m_chart.mapToPosition(QPointF(p.x, p.y + p.uncertainty), m_series);
            painter.drawLine(low, high);
            painter.drawLine(low - QPointF(cap, 0), low + QPointF(cap, 0));
            painter.drawLine(high - QPointF(cap, 0), high + QPointF(cap, 0));
        }
    }

    BatchChart &m_chart;
    QAbstractSeries *m_series;
};

// A logarithmic axis uses base 10 with 8 minor ticks per decade and %g labels, so 0.1 and 1000
// print without trailing zeros. A linear axis takes the content's computed scale. The chart takes
// ownership when addAxis is called.
QAbstractAxis *horizontalAxis(const BatchPlotContent &content)
{
    QAbstractAxis *axis = nullptr;
    if (content.logarithmic) {
        auto *log = new QLogValueAxis;
        log->setBase(10);
        log->setLabelFormat(QStringLiteral("%g"));
        log->setMinorTickCount(8);
        log->setRange(content.horizontal.min, content.horizontal.max);
        axis = log;
    } else {
        auto *linear = new QValueAxis;
        setAxisScale(*linear, content.horizontal);
        axis = linear;
    }
    axis->setTitleText(content.horizontalTitle);
    return axis;
}

void styleAxis(QAbstractAxis &axis)
{
    axis.setTitleVisible(true);
    axis.setTitleFont(pixelFont(13));
    axis.setLabelsFont(pixelFont(11));
}

QScatterSeries *dots(const QString &name, const QColor &fill, const QColor &border,
    QScatterSeries::MarkerShape shape, double size)
{
    auto *series = new QScatterSeries;
    series->setName(name);
    series->setMarkerShape(shape);
    series->setMarkerSize(size);
    series->setColor(fill);
    series->setBorderColor(border);
    return series;
}

} // namespace

// The table's flag colour, darkened by darker(150), meaning its brightness is divided by 1.5.
QColor BatchChart::uncertainColour()
{
    return DataSetModel::flagColour().darker(150);
}

// The subtitle is lower-cased inside brackets. Example: "Mass specific" gives a title ending in "
// (mass specific)".
BatchChart::BatchChart(const BatchPlotContent &content)
    : m_content(content)
{
    setTitle(content.subtitle.isEmpty()
            ? content.title
            : content.title + QStringLiteral(" (") + content.subtitle.toLower() + QLatin1Char(')'));
    setTitleFont(pixelFont(16, true));
    setBackgroundBrush(Qt::white);
    setBackgroundRoundness(0);
    legend()->setAlignment(Qt::AlignBottom);
    legend()->setFont(pixelFont(11));

    // Both axes are added to the chart before any series, because attachAxis needs axes that are
    // already on the chart.
    QAbstractAxis *x = horizontalAxis(content);
    auto *y = new QValueAxis;
    y->setTitleText(content.verticalTitle);
    setAxisScale(*y, content.vertical);
    styleAxis(*x);
    styleAxis(*y);
    addAxis(x, Qt::AlignBottom);
    addAxis(y, Qt::AlignLeft);

    const bool fd = content.kind == BatchPlotContent::Kind::FrequencyDependence;
    // The bands are added before the dots, so the later series sit over their tints.
    if (fd)
        addBands(x, y);

    // Points are split for every kind, but the uncertain list is plotted only for
    // frequency-dependence content.
    QList<QPointF> certain;
    QList<QPointF> uncertain;
    for (const BatchPlotContent::Point &p : content.points)
        (p.uncertain ? uncertain : certain).append(QPointF(p.x, p.y));
    // The samples series is always created, even with no points. The overlay and samples() rely on
    // it being present.
    m_samples = dots(QStringLiteral("Samples"), Ink, Ink, QScatterSeries::MarkerShapeCircle, 8);
    m_samples->replace(certain);
    addSeries(m_samples);
    m_samples->attachAxis(x);
    m_samples->attachAxis(y);

    if (fd) {
        // This series is added even when it is empty.
        m_uncertain = dots(QStringLiteral("fd% uncertainty > 1 point"), uncertainColour(),
            QColor(80, 40, 120), QScatterSeries::MarkerShapeRectangle, 9);
        m_uncertain->replace(uncertain);
        addSeries(m_uncertain);
        m_uncertain->attachAxis(x);
        m_uncertain->attachAxis(y);
    } else if (content.mean) {
        auto *mean = new QLineSeries;
        mean->setName(QStringLiteral("Mean"));
        QPen pen(QColor(200, 60, 0));
        pen.setWidthF(1.5);
        pen.setStyle(Qt::DashLine);
        mean->setPen(pen);
        mean->replace({ QPointF(content.horizontal.min, *content.mean),
            QPointF(content.horizontal.max, *content.mean) });
        addSeries(mean);
        mean->attachAxis(x);
        mean->attachAxis(y);
    }
    new OverlayItem(*this, m_samples);
}

// Each band is clamped to the vertical range. A band wholly outside it is skipped, but i has
// already advanced, so each band keeps its own tint. The two boundary line series are children of
// the chart and become the upper and lower edges of the area series.
void BatchChart::addBands(QAbstractAxis *x, QAbstractAxis *y)
{
    const double left = m_content.horizontal.min;
    const double right = m_content.horizontal.max;
    int i = 0;
    for (const FD::Band &band : FD::bands()) {
        const QColor colour = BandColours[i++];
        const double from = std::max(band.from, m_content.vertical.min);
        const double to = std::min(band.to, m_content.vertical.max);
        if (to <= from)
            continue;
        auto *upper = new QLineSeries(this);
        upper->replace({ QPointF(left, to), QPointF(right, to) });
        auto *lower = new QLineSeries(this);
        lower->replace({ QPointF(left, from), QPointF(right, from) });
        auto *area = new QAreaSeries(upper, lower);
        // The legend gives the range alone: the band's meaning is written in it,
        // and a legend entry that long would be cut short.
        area->setName(band.range);
        area->setBrush(colour);
        area->setPen(QPen(colour.darker(115)));
        addSeries(area);
        area->attachAxis(x);
        area->attachAxis(y);
    }
}

// Returns the first point whose coordinates match. Two samples at the same place give the earlier
// row's reference. Adding 1 to both sides is needed because qFuzzyCompare fails for values at or
// near 0, for example an x of exactly 0.
QString BatchChart::referenceAt(const QPointF &value) const
{
    // The series hands back the point's own coordinates.
    for (const BatchPlotContent::Point &p : m_content.points)
        if (qFuzzyCompare(p.x + 1, value.x() + 1) && qFuzzyCompare(p.y + 1, value.y() + 1))
            return p.reference;
    return QString();
}
