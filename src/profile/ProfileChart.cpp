#include "profile/ProfileChart.h"

#include "app/ChartAxis.h"

#include <QAction>
#include <QChart>
#include <QGraphicsItem>
#include <QLocale>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

// Redraws are at least this far apart.
constexpr int RefreshSpacingMs = 100;

bool finite(const QPointF &p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// Sets an axis to run from `min` to `max`, with round ticks counted from 0. An
// axis needs a span: a range of one value (a file with no rows has places from 0
// to 0) is drawn 10 wide.
void setAxisRange(QValueAxis *axis, double min, double max)
{
    const AxisScale scale = AxisScaling::scaleFor(min, max);
    if (axis->min() == scale.min && axis->max() == scale.max)
        return;
    setAxisScale(*axis, scale);
}

} // namespace

// The dots of the chart: one small image at each point, over the plot area of
// the chart it belongs to, scaled by that chart's two axes.
//
// The item draws a copy of the points taken at each redraw, so that it knows
// what it drew last. When the plot area and the axis ranges are those of the
// last redraw, only the dots that appeared, went or moved are repainted, each a
// small square: a reading that does not widen an axis repaints its own dot,
// not the whole plot area with its 1500 dots, grid lines and labels.
class ProfilePoints : public QGraphicsItem {
public:
    ProfilePoints(QChart *chart, const QValueAxis *placeAxis, const QValueAxis *valueAxis)
        : QGraphicsItem(chart)
        , m_chart(chart)
        , m_placeAxis(placeAxis)
        , m_valueAxis(valueAxis)
        , m_dot(DotSize, DotSize, QImage::Format_ARGB32_Premultiplied)
    {
        m_dot.fill(Qt::transparent);
        QPainter painter(&m_dot);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(32, 74, 135));
        painter.drawEllipse(QRectF(0.5, 0.5, 6, 6));
        setZValue(10);
        // paint() is told which part of the item is exposed.
        setFlag(ItemUsesExtendedStyleOption);
    }

    // Takes `points` (none when null) as the dots to draw and repaints what
    // changed since the last call.
    void takePoints(const QList<QPointF> *points)
    {
        const Frame frame = currentFrame();
        const qsizetype count = points ? points->size() : 0;
        if (frame != m_frame) {
            changed();
        } else {
            // The dots to repaint, old places and new; many of them (a
            // correction pass) cost less as one repaint of the plot area.
            constexpr int MaxDotUpdates = 64;
            QList<QRectF> dirty;
            const qsizetype common = qMin(count, m_drawn.size());
            const auto differ = [](const QPointF &a, const QPointF &b) {
                const bool drawnA = finite(a);
                return drawnA != finite(b) || (drawnA && a != b);
            };
            for (qsizetype i = 0; i < qMax(count, m_drawn.size()) && dirty.size() <= MaxDotUpdates;
                 ++i) {
                const QPointF *before = i < m_drawn.size() ? &m_drawn.at(i) : nullptr;
                const QPointF *after = i < count ? &points->at(i) : nullptr;
                if (i < common && !differ(*before, *after))
                    continue;
                if (before && finite(*before))
                    dirty.append(dotRect(*before));
                if (after && finite(*after))
                    dirty.append(dotRect(*after));
            }
            if (dirty.size() > MaxDotUpdates) {
                update();
            } else {
                for (const QRectF &rect : dirty)
                    update(rect);
            }
        }
        // A copy into the item's own buffer: sharing the window's list would
        // make its next append copy the whole list.
        m_drawn.resize(count);
        if (count)
            std::copy(points->cbegin(), points->cend(), m_drawn.begin());
    }

    // The points drawn, those that are not numbers included.
    const QList<QPointF> &points() const { return m_drawn; }

    // The plot area moved or the scale changed: everything is drawn again.
    void changed()
    {
        const Frame frame = currentFrame();
        if (frame.area != m_frame.area)
            prepareGeometryChange();
        m_frame = frame;
        update();
    }

    QRectF boundingRect() const override
    {
        // Dots on the edge of the plot area stick out by half their size.
        return m_chart->plotArea().adjusted(-4, -4, 4, 4);
    }

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *) override
    {
        if (!(m_frame.placeSpan() > 0) || !(m_frame.valueSpan() > 0))
            return;
        painter->setClipRect(boundingRect(), Qt::IntersectClip);
        const QRectF exposed = option->exposedRect;
        const QPointF corner(DotSize / 2.0, DotSize / 2.0);
        for (const QPointF &p : m_drawn) {
            if (!finite(p))
                continue;
            const QPointF at = place(p);
            if (exposed.intersects(QRectF(at - corner, QSizeF(DotSize, DotSize))))
                painter->drawImage(at - corner, m_dot);
        }
    }

private:
    static constexpr int DotSize = 7;

    // What places the dots: the plot area and the ranges of the two axes.
    struct Frame {
        QRectF area;
        double placeMin = 0;
        double placeMax = 0;
        double valueMin = 0;
        double valueMax = 0;

        double placeSpan() const { return placeMax - placeMin; }
        double valueSpan() const { return valueMax - valueMin; }
        bool operator!=(const Frame &o) const
        {
            return area != o.area || placeMin != o.placeMin || placeMax != o.placeMax
                || valueMin != o.valueMin || valueMax != o.valueMax;
        }
    };

    Frame currentFrame() const
    {
        return { m_chart->plotArea(), m_placeAxis->min(), m_placeAxis->max(), m_valueAxis->min(),
            m_valueAxis->max() };
    }

    // Where the centre of the dot of `p` falls in the item.
    QPointF place(const QPointF &p) const
    {
        const QRectF &area = m_frame.area;
        return QPointF(
            area.left() + (p.x() - m_frame.placeMin) * (area.width() / m_frame.placeSpan()),
            area.bottom() - (p.y() - m_frame.valueMin) * (area.height() / m_frame.valueSpan()));
    }

    // The square a dot covers, with a pixel to spare for rounding.
    QRectF dotRect(const QPointF &p) const
    {
        const double half = DotSize / 2.0 + 1;
        const QPointF at = place(p);
        return QRectF(at.x() - half, at.y() - half, 2 * half, 2 * half);
    }

    QChart *m_chart;
    const QValueAxis *m_placeAxis;
    const QValueAxis *m_valueAxis;
    QList<QPointF> m_drawn;
    Frame m_frame;
    QImage m_dot;
};

ProfileChart::ProfileChart(QWidget *parent)
    // Made with its chart: a view made without one makes a chart of its own,
    // which setChart() would only let go of, never delete.
    : QChartView(new QChart, parent)
{
    setObjectName(QStringLiteral("MSChart1"));
    QChart *chart = this->chart();
    chart->legend()->hide();
    chart->setMargins(QMargins(4, 4, 8, 4));
    m_placeAxis = new QValueAxis(chart);
    m_valueAxis = new QValueAxis(chart);
    chart->addAxis(m_placeAxis, Qt::AlignBottom);
    chart->addAxis(m_valueAxis, Qt::AlignLeft);
    m_dots = new ProfilePoints(chart, m_placeAxis, m_valueAxis);
    connect(chart, &QChart::plotAreaChanged, this, [this] { m_dots->changed(); });
    refresh();

    m_refreshTimer.setSingleShot(true);
    connect(&m_refreshTimer, &QTimer::timeout, this, &ProfileChart::refresh);

    m_saveImage = new QAction(QStringLiteral("Save Chart as Image..."), this);
    m_saveImage->setObjectName(QStringLiteral("mnuSaveChart"));
    addAction(m_saveImage);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

void ProfileChart::setPoints(const QList<QPointF> *points)
{
    m_points = points;
    changed();
}

void ProfileChart::setLimits(const ProfileMath::AxisLimits &limits)
{
    m_limits = limits;
    changed();
}

void ProfileChart::setAxisTitles(const QString &place, const QString &value)
{
    m_placeAxis->setTitleText(place);
    m_valueAxis->setTitleText(value);
}

void ProfileChart::setDecimalSeparator(const QString &separator)
{
    // A locale that writes the separator and never groups thousands.
    QLocale locale = separator == QLatin1String(",") ? QLocale(QLocale::German) : QLocale::c();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    chart()->setLocale(locale);
    chart()->setLocalizeNumbers(true);
}

void ProfileChart::changed()
{
    m_pending = true;
    if (m_refreshTimer.isActive())
        return;
    const qint64 since = m_sinceRefresh.isValid() ? m_sinceRefresh.elapsed() : RefreshSpacingMs;
    m_refreshTimer.start(int(qMax<qint64>(0, RefreshSpacingMs - since)));
}

void ProfileChart::refreshNow()
{
    if (m_pending)
        refresh();
}

void ProfileChart::refresh()
{
    m_refreshTimer.stop();
    m_pending = false;
    m_sinceRefresh.start();
    setAxisRange(m_placeAxis, m_limits.placeMin, m_limits.placeMax);
    setAxisRange(m_valueAxis, m_limits.valueMin, m_limits.valueMax);
    m_dots->takePoints(m_points);
}

QList<QPointF> ProfileChart::shownPoints() const
{
    QList<QPointF> shown;
    for (const QPointF &p : m_dots->points())
        if (finite(p))
            shown.append(p);
    return shown;
}

ProfileMath::AxisLimits ProfileChart::shownLimits() const
{
    return { m_placeAxis->min(), m_placeAxis->max(), m_valueAxis->min(), m_valueAxis->max() };
}

QImage ProfileChart::image()
{
    refreshNow();
    return grab().toImage();
}
