#include "profile/ProfileChart.h"

#include "app/ChartAxis.h"

#include <QAction>
#include <QChart>
#include <QGraphicsItem>
#include <QLocale>
#include <QPainter>
#include <QValueAxis>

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
class ProfilePoints : public QGraphicsItem {
public:
    ProfilePoints(QChart *chart, const QValueAxis *placeAxis, const QValueAxis *valueAxis)
        : QGraphicsItem(chart)
        , m_chart(chart)
        , m_placeAxis(placeAxis)
        , m_valueAxis(valueAxis)
        , m_dot(7, 7, QImage::Format_ARGB32_Premultiplied)
    {
        m_dot.fill(Qt::transparent);
        QPainter painter(&m_dot);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(32, 74, 135));
        painter.drawEllipse(QRectF(0.5, 0.5, 6, 6));
        setZValue(10);
    }

    void setPoints(const QList<QPointF> *points) { m_points = points; }
    const QList<QPointF> *points() const { return m_points; }
    // The plot area moved or the points or the scale changed.
    void changed()
    {
        prepareGeometryChange();
        update();
    }

    QRectF boundingRect() const override
    {
        // Dots on the edge of the plot area stick out by half their size.
        return m_chart->plotArea().adjusted(-4, -4, 4, 4);
    }

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        if (!m_points)
            return;
        const QRectF area = m_chart->plotArea();
        const double placeSpan = m_placeAxis->max() - m_placeAxis->min();
        const double valueSpan = m_valueAxis->max() - m_valueAxis->min();
        if (!(placeSpan > 0) || !(valueSpan > 0))
            return;
        painter->setClipRect(boundingRect());
        const double sx = area.width() / placeSpan;
        const double sy = area.height() / valueSpan;
        const QPointF centre(m_dot.width() / 2.0, m_dot.height() / 2.0);
        for (const QPointF &p : *m_points) {
            if (!finite(p))
                continue;
            const QPointF at(area.left() + (p.x() - m_placeAxis->min()) * sx,
                area.bottom() - (p.y() - m_valueAxis->min()) * sy);
            painter->drawImage(at - centre, m_dot);
        }
    }

private:
    QChart *m_chart;
    const QValueAxis *m_placeAxis;
    const QValueAxis *m_valueAxis;
    const QList<QPointF> *m_points = nullptr;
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
    m_dots->setPoints(m_points);
    m_dots->changed();
}

QList<QPointF> ProfileChart::shownPoints() const
{
    QList<QPointF> shown;
    if (const QList<QPointF> *points = m_dots->points())
        for (const QPointF &p : *points)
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
