// The profile chart repaints only the dots that changed while the axes and
// the plot area stay put. What is on screen after a series of such small
// repaints must be what a full repaint draws: every dot there, no dot left
// behind at an old place, and everything redrawn once an axis widens.

#include "profile/ProfileChart.h"

#include <QChart>
#include <QGuiApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPixmap>
#include <QScreen>
#include <QTest>

#include <cmath>
#include <limits>

namespace {

constexpr double NotANumber = std::numeric_limits<double>::quiet_NaN();

// Records the bounding rectangle of every paint of a widget.
class PaintRecorder : public QObject {
public:
    explicit PaintRecorder(QWidget *widget) { widget->installEventFilter(this); }
    QList<QRect> painted;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted.append(static_cast<QPaintEvent *>(event)->region().boundingRect());
        return false;
    }
};

// A chart on screen with the points of a profile, drawn from the test's list
// as the window draws from its chart table.
struct ShownChart {
    ShownChart()
    {
        chart.resize(520, 330);
        chart.setAxisTitles(QStringLiteral("Depth (mm)"), QStringLiteral("SI Sus"));
        chart.setPoints(&points);
        chart.setLimits(limits);
        chart.show();
    }

    // Redraws and lets the window repaint what the redraw marked. A range
    // change lays the chart out again, and the repaint that follows comes a
    // round or two of events later.
    void redraw()
    {
        chart.changed();
        chart.refreshNow();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    // What the screen shows now: the window's backing store, built up from
    // every repaint so far.
    QImage onScreen() const
    {
        return chart.screen()
            ->grabWindow(chart.winId())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    // The chart painted whole, from nothing.
    QImage repaintedWhole() { return chart.grab().toImage().convertToFormat(QImage::Format_RGB32); }

    ProfileChart chart;
    QList<QPointF> points;
    ProfileMath::AxisLimits limits { 0, 400, 0, 40 };
};

// The first pixel at which two images differ, as text ("" when they match).
QString firstDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return QStringLiteral("sizes differ");
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return QStringLiteral("pixel %1,%2: %3 on screen, %4 repainted whole")
                    .arg(x)
                    .arg(y)
                    .arg(a.pixel(x, y), 8, 16)
                    .arg(b.pixel(x, y), 8, 16);
    return QString();
}

#define COMPARE_WITH_WHOLE_REPAINT(shown)                                                          \
    do {                                                                                           \
        const QString difference = firstDifference((shown).onScreen(), (shown).repaintedWhole());  \
        QVERIFY2(difference.isEmpty(), qPrintable(difference));                                    \
    } while (false)

} // namespace

class ProfileChartTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void screenMatchesWholeRepaint();
    void readingRepaintsItsDotAlone();
};

// Readings added, overwritten, cleared and corrected, one redraw each, with
// the axes unchanged and then widened: the screen always shows the chart as a
// full repaint draws it.
void ProfileChartTest::screenMatchesWholeRepaint()
{
    ShownChart shown;
    QVERIFY(QTest::qWaitForWindowExposed(&shown.chart));
    shown.redraw();

    // Readings at new places, each as the window adds it: the place first,
    // then its value.
    for (int i = 0; i < 60; ++i) {
        shown.points.append(QPointF(i * 5, NotANumber));
        shown.redraw();
        shown.points.last().setY(5 + (i * 37) % 300 / 10.0);
        shown.redraw();
    }
    COMPARE_WITH_WHOLE_REPAINT(shown);

    // A reading taken again at a place: its old dot goes.
    shown.points[10].setY(38);
    shown.points[11].setY(1);
    shown.redraw();
    COMPARE_WITH_WHOLE_REPAINT(shown);

    // A reading that failed: its dot goes, nothing comes in its place.
    shown.points[20].setY(NotANumber);
    shown.redraw();
    COMPARE_WITH_WHOLE_REPAINT(shown);

    // The correction pass moves every dot at once.
    for (QPointF &p : shown.points)
        p.setY(p.y() - 2);
    shown.redraw();
    COMPARE_WITH_WHOLE_REPAINT(shown);

    // A reading beyond the axes widens both: every dot moves, the ticks and
    // labels too.
    shown.points.append(QPointF(420, 55));
    shown.limits = { 0, 430, -10, 60 };
    shown.chart.setLimits(shown.limits);
    shown.redraw();
    COMPARE_WITH_WHOLE_REPAINT(shown);

    // The points taken away (a new data set): no dot stays.
    shown.points.clear();
    shown.redraw();
    COMPARE_WITH_WHOLE_REPAINT(shown);
}

// A reading that does not widen an axis repaints a small square around its
// dot, not the plot area; one that widens an axis repaints the plot area.
void ProfileChartTest::readingRepaintsItsDotAlone()
{
    ShownChart shown;
    QVERIFY(QTest::qWaitForWindowExposed(&shown.chart));
    for (int i = 0; i < 100; ++i)
        shown.points.append(QPointF(i * 2, 10 + i % 20));
    shown.redraw();

    PaintRecorder recorder(shown.chart.viewport());
    shown.points.append(QPointF(250, 20));
    shown.redraw();
    QCOMPARE(recorder.painted.size(), 1);
    const QRect dot = recorder.painted.first();
    QVERIFY2(dot.width() <= 16 && dot.height() <= 16,
        qPrintable(QStringLiteral("%1 x %2").arg(dot.width()).arg(dot.height())));
    COMPARE_WITH_WHOLE_REPAINT(shown);

    recorder.painted.clear();
    shown.points.append(QPointF(500, 20));
    shown.limits.placeMax = 510;
    shown.chart.setLimits(shown.limits);
    shown.redraw();
    QVERIFY(!recorder.painted.isEmpty());
    const QRect plotArea = shown.chart.chart()->plotArea().toAlignedRect();
    QRect whole;
    for (const QRect &rect : recorder.painted)
        whole |= rect;
    QVERIFY(whole.contains(shown.chart.mapFromScene(plotArea).boundingRect()));
    COMPARE_WITH_WHOLE_REPAINT(shown);
}

QTEST_MAIN(ProfileChartTest)
#include "tst_profilechart.moc"
