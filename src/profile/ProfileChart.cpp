#include "profile/ProfileChart.h"

#include <QAction>
#include <QChart>
#include <QPainter>
#include <QScatterSeries>
#include <QValueAxis>

#include <cmath>

namespace {

// Redraws are at least this far apart.
constexpr int RefreshSpacingMs = 100;

// A filled dot drawn as an image: the series paints it at every point, which
// is far cheaper than a graphics item per point.
QImage dotImage(const QColor &colour)
{
    QImage image(7, 7, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(0.5, 0.5, 6, 6));
    return image;
}

// A tick spacing of 1, 2 or 5 times a power of ten giving about five ticks.
double tickSpacing(double span)
{
    const double rough = span / 5;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (double factor : { 1.0, 2.0, 5.0 })
        if (rough <= factor * power)
            return factor * power;
    return 10 * power;
}

// An axis needs a span; a range of one value (a file with no rows has places
// from 0 to 0) is drawn 10 wide. Ticks fall on round numbers counted from 0,
// whatever the limits.
void setAxisRange(QValueAxis *axis, double min, double max)
{
    if (!(max > min))
        max = min + 10;
    axis->setRange(min, max);
    axis->setTickInterval(tickSpacing(max - min));
}

} // namespace

ProfileChart::ProfileChart(QWidget *parent)
    : QChartView(parent)
{
    setObjectName(QStringLiteral("MSChart1"));
    auto *chart = new QChart;
    chart->legend()->hide();
    chart->setMargins(QMargins(4, 4, 8, 4));
    m_series = new QScatterSeries;
    m_series->setLightMarker(dotImage(QColor(32, 74, 135)));
    m_series->setMarkerSize(7);
    chart->addSeries(m_series);
    m_placeAxis = new QValueAxis;
    m_valueAxis = new QValueAxis;
    for (QValueAxis *axis : { m_placeAxis, m_valueAxis }) {
        axis->setLabelFormat(QStringLiteral("%g"));
        axis->setTickType(QValueAxis::TicksDynamic);
        axis->setTickAnchor(0);
    }
    chart->addAxis(m_placeAxis, Qt::AlignBottom);
    chart->addAxis(m_valueAxis, Qt::AlignLeft);
    m_series->attachAxis(m_placeAxis);
    m_series->attachAxis(m_valueAxis);
    setChart(chart);
    setLimits(m_limits);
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
    // The axes first, so the points are laid out once on the new scale by the
    // replace that follows.
    setAxisRange(m_placeAxis, m_limits.placeMin, m_limits.placeMax);
    setAxisRange(m_valueAxis, m_limits.valueMin, m_limits.valueMax);
    if (!m_points) {
        m_series->clear();
        return;
    }
    // A row read from a file whose place or value is not a number has no point.
    bool allFinite = true;
    for (const QPointF &p : *m_points) {
        if (!std::isfinite(p.x()) || !std::isfinite(p.y())) {
            allFinite = false;
            break;
        }
    }
    if (allFinite) {
        m_series->replace(*m_points);
        return;
    }
    QList<QPointF> drawn;
    drawn.reserve(m_points->size());
    for (const QPointF &p : *m_points)
        if (std::isfinite(p.x()) && std::isfinite(p.y()))
            drawn.append(p);
    m_series->replace(drawn);
}

QList<QPointF> ProfileChart::shownPoints() const
{
    return m_series->points();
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
