#include "drifttest/SegmentedLineSeries.h"

#include <QChart>
#include <QLineSeries>
#include <QValueAxis>

SegmentedLineSeries::SegmentedLineSeries(
    QChart *chart, QValueAxis *xAxis, QValueAxis *yAxis, const QPen &pen)
    : m_chart(chart)
    , m_xAxis(xAxis)
    , m_yAxis(yAxis)
    , m_pen(pen)
{ }

SegmentedLineSeries::~SegmentedLineSeries() = default;

void SegmentedLineSeries::addSegment()
{
    // The segment that is full is handed over whole before the next begins.
    flush();
    Segment segment { new QLineSeries, {}, false };
    segment.series->setPen(m_pen);
    m_chart->addSeries(segment.series);
    segment.series->attachAxis(m_xAxis);
    segment.series->attachAxis(m_yAxis);
    if (!m_segments.isEmpty())
        segment.points.append(m_segments.last().points.last());
    m_segments.append(segment);
}

void SegmentedLineSeries::append(const QPointF &point)
{
    if (m_segments.isEmpty() || m_segments.last().points.size() > SegmentPoints)
        addSegment();
    Segment &last = m_segments.last();
    last.points.append(point);
    last.changed = true;
}

void SegmentedLineSeries::flush()
{
    // Only the last segment takes new points: the one before it was handed over
    // whole when it filled up.
    if (m_segments.isEmpty() || !m_segments.last().changed)
        return;
    Segment &last = m_segments.last();
    last.series->replace(last.points);
    last.changed = false;
}

void SegmentedLineSeries::clear()
{
    for (const Segment &segment : m_segments) {
        m_chart->removeSeries(segment.series);
        delete segment.series;
    }
    m_segments.clear();
}

QList<QPointF> SegmentedLineSeries::plottedPoints() const
{
    QList<QPointF> all;
    for (int i = 0; i < m_segments.size(); ++i) {
        const QList<QPointF> points = m_segments.at(i).series->points();
        // Each segment after the first begins with the last point of the one
        // before it.
        all.append(i == 0 || points.isEmpty() ? points : points.mid(1));
    }
    return all;
}
