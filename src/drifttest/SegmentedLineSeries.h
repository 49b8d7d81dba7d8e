#pragma once

#include <QList>
#include <QPen>
#include <QPointF>

class QChart;
class QLineSeries;
class QValueAxis;

// A line on a chart that grows one point at a time at a cost that does not grow
// with the line. Handing a QLineSeries its points costs time in all the points
// it holds, and so does redrawing it; this line is made of short series of at
// most SegmentPoints points, each beginning where the one before it ends, so a
// new point only ever touches the last of them.
class SegmentedLineSeries {
public:
    static constexpr int SegmentPoints = 100;

    // The chart and axes must outlive the line.
    SegmentedLineSeries(QChart *chart, QValueAxis *xAxis, QValueAxis *yAxis, const QPen &pen);
    ~SegmentedLineSeries();
    SegmentedLineSeries(const SegmentedLineSeries &) = delete;
    SegmentedLineSeries &operator=(const SegmentedLineSeries &) = delete;

    // Adds a point; the chart shows it from the next flush().
    void append(const QPointF &point);
    // Hands the chart the points added since the last flush.
    void flush();
    // Removes every point from the line and the chart.
    void clear();

    // The points handed to the chart so far, in order.
    QList<QPointF> plottedPoints() const;

private:
    struct Segment {
        QLineSeries *series;
        QList<QPointF> points;
        bool changed;
    };
    void addSegment();

    QChart *m_chart;
    QValueAxis *m_xAxis;
    QValueAxis *m_yAxis;
    QPen m_pen;
    QList<Segment> m_segments;
};
