#pragma once

#include "profile/ProfileMath.h"

#include <QChartView>
#include <QElapsedTimer>
#include <QList>
#include <QPointF>
#include <QTimer>

class QAction;
class QValueAxis;
class ProfilePoints;

// The live chart of a profile window: reading against place, one dot per table
// row that holds numbers. The window owns the points (the chart table of the
// state record) and the axis limits and tells the chart when they changed; the
// chart redraws from them at most ten times a second, so a burst of changes
// costs one redraw and a reading never waits for one.
//
// The axes, grid and titles are a QChart's; the dots are drawn by one graphics
// item straight from the points. Every reading that widens the place axis moves
// every dot, and a chart series recomputes (and strokes) its whole geometry on
// each such change and on each point added: in a trial here, a redraw with 1500
// points cost about 2.3 ms of CPU with a line series and 0.9 ms with the item.
// A reading that widens no axis moves no other dot: the item then repaints the
// dots that changed and nothing else.
class ProfileChart : public QChartView {
    Q_OBJECT
public:
    explicit ProfileChart(QWidget *parent = nullptr);

    // The points drawn; must outlive the chart or be replaced before it goes.
    void setPoints(const QList<QPointF> *points);
    void setLimits(const ProfileMath::AxisLimits &limits);
    void setAxisTitles(const QString &place, const QString &value);
    // The decimal separator of the axis labels ("." or ",").
    void setDecimalSeparator(const QString &separator);
    // The points or the limits changed: schedules a redraw.
    void changed();
    // Redraws now if a change is pending (tests and the benchmark use it).
    void refreshNow();

    // The points drawn at the last redraw (a copy taken then), those that are
    // not numbers left out.
    QList<QPointF> shownPoints() const;
    ProfileMath::AxisLimits shownLimits() const;
    // The context menu's "Save Chart as Image..." item.
    QAction *saveImageAction() const { return m_saveImage; }
    // The chart drawn on an image of its current size.
    QImage image();

private:
    void refresh();

    const QList<QPointF> *m_points = nullptr;
    ProfileMath::AxisLimits m_limits;
    QValueAxis *m_placeAxis = nullptr;
    QValueAxis *m_valueAxis = nullptr;
    ProfilePoints *m_dots = nullptr;
    QAction *m_saveImage = nullptr;
    QTimer m_refreshTimer;
    QElapsedTimer m_sinceRefresh;
    bool m_pending = false;
};
