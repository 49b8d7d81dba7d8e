// The scale of a chart axis: limits kept as given, round ticks, never more than
// ten of them whatever the numbers, and labels that tell them apart.

#include "app/AxisScale.h"

#include <QTest>

#include <cmath>
#include <limits>

class AxisScaleTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void scale_data();
    void scale();
};

void AxisScaleTest::scale_data()
{
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("shownMin");
    QTest::addColumn<double>("shownMax");
    QTest::addColumn<double>("interval");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<QString>("format");
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double largest = std::numeric_limits<double>::max();

    QTest::newRow("0 to 10") << 0.0 << 10.0 << 0.0 << 10.0 << 2.0 << 6 << "%.0f";
    QTest::newRow("±10") << -10.0 << 10.0 << -10.0 << 10.0 << 5.0 << 5 << "%.0f";
    QTest::newRow("±30") << -30.0 << 30.0 << -30.0 << 30.0 << 10.0 << 7 << "%.0f";
    // A profile's readings after -5 and 30.3: two labels were too few.
    QTest::newRow("-10.4 to 40.3") << -10.4 << 40.3 << -10.4 << 40.3 << 10.0 << 6 << "%.0f";
    // A drift test's time axis.
    QTest::newRow("0 to 50.08") << 0.0 << 50.08 << 0.0 << 50.08 << 10.0 << 6 << "%.0f";
    QTest::newRow("0 to 5.1") << 0.0 << 5.1 << 0.0 << 5.1 << 1.0 << 6 << "%.0f";
    QTest::newRow("0 to 2") << 0.0 << 2.0 << 0.0 << 2.0 << 0.5 << 5 << "%.1f";
    QTest::newRow("0 to 0.01") << 0.0 << 0.01 << 0.0 << 0.01 << 0.002 << 6 << "%.3f";
    QTest::newRow("0 to 40010") << 0.0 << 40010.0 << 0.0 << 40010.0 << 5000.0 << 9 << "%.0f";
    QTest::newRow("0 to 1e12") << 0.0 << 1e12 << 0.0 << 1e12 << 2e11 << 6 << "%.2g";
    QTest::newRow("±1e300") << -1e300 << 1e300 << -1e300 << 1e300 << 5e299 << 5 << "%.2g";
    // A range of one value is drawn 10 wide.
    QTest::newRow("0 to 0") << 0.0 << 0.0 << 0.0 << 10.0 << 2.0 << 6 << "%.0f";
    // Numbers beyond the bound, or none, never reach an axis.
    QTest::newRow("largest doubles")
        << -largest << largest << -1e300 << 1e300 << 5e299 << 5 << "%.2g";
    QTest::newRow("infinities") << -inf << inf << -1e300 << 1e300 << 5e299 << 5 << "%.2g";
    QTest::newRow("not a number") << nan << nan << 0.0 << 10.0 << 2.0 << 6 << "%.0f";
    // A span lost in the size of its numbers: an interval of 0.02 would not move
    // a tick at 1e15, so the interval is kept to a trillionth of the numbers.
    QTest::newRow("0.125 wide at 1e15")
        << 1e15 << 1e15 + 0.125 << 1e15 << 1e15 + 0.125 << 2000.0 << 1 << "%.13g";
}

void AxisScaleTest::scale()
{
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(double, shownMin);
    QFETCH(double, shownMax);
    QFETCH(double, interval);
    QFETCH(int, ticks);
    QFETCH(QString, format);
    const AxisScale scale = AxisScaling::scaleFor(min, max);
    QCOMPARE(scale.min, shownMin);
    QCOMPARE(scale.max, shownMax);
    QCOMPARE(scale.tickInterval, interval);
    const double leading = scale.tickInterval / std::pow(10.0, scale.tickExponent);
    QVERIFY2(
        qFuzzyCompare(leading, 1.0) || qFuzzyCompare(leading, 2.0) || qFuzzyCompare(leading, 5.0),
        qPrintable(QString::number(leading)));
    // The multiples of the interval between the limits.
    const double first = std::ceil(scale.min / scale.tickInterval);
    const double last = std::floor(scale.max / scale.tickInterval);
    QCOMPARE(int(last - first + 1), ticks);
    // A chart finds them by adding the interval from the first: that ends.
    int steps = 0;
    for (double tick = first * scale.tickInterval; tick <= scale.max && steps <= 1000;
         tick += scale.tickInterval)
        ++steps;
    QVERIFY(steps <= AxisScaling::MaxTicks + 1);
    QVERIFY(scale.max - scale.min < std::numeric_limits<double>::infinity());
    QCOMPARE(AxisScaling::labelFormat(scale), format);
}

QTEST_MAIN(AxisScaleTest)
#include "tst_axisscale.moc"
