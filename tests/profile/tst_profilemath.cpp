/*
 * Tests the profile's pure arithmetic and command phases without an application object: last-digit
 * rounding, axis limits, the text of the next depth, diameter checks, the drift and diameter
 * correction pass, and which controls each command phase allows. Most tests come in pairs: a _data
 * slot adds named rows of inputs and expected results, and the matching slot fetches one row at a
 * time and compares. No state is shared between rows; each builds its own limits or rows from the
 * fetched values.
 */
#include "profile/ProfileMath.h"
#include "profile/ProfilePhase.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace ProfileMath;

// Registers these types with the meta-type system so that QTest::addColumn and QFETCH can carry
// them as column types; without it the data slots do not compile.
Q_DECLARE_METATYPE(ProfileMath::AxisLimits)
Q_DECLARE_METATYPE(ProfileMath::DriftLine)
Q_DECLARE_METATYPE(ProfileCommand::Phase)

namespace {

// Stands for a cell that holds no number, either as a place or as a value.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Used only in failure messages, so a failed limits comparison prints the limits actually produced
// rather than just a false condition.
QString limitsText(const AxisLimits &l)
{
    return QStringLiteral("place %1..%2, value %3..%4")
        .arg(l.placeMin)
        .arg(l.placeMax)
        .arg(l.valueMin)
        .arg(l.valueMax);
}

} // namespace

// QtTest runs each private slot as a test and, for a slot named x, runs x_data first to supply its
// rows.
class ProfileMathTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void phaseControls_data();
    void phaseControls();
    void roundedMod10_data();
    void roundedMod10();
    void widening_data();
    void widening();
    void limitsOfLoadedData_data();
    void limitsOfLoadedData();
    void nextPlace_data();
    void nextPlace();
    void stepsAddExactly();
    void diameters_data();
    void diameters();
    void correctionPass_data();
    void correctionPass();
    void passLeavesFinalRowsAlone();
};

// Each expected result is the last digit of x rounded to a whole number, with halves going to the
// even neighbour and the sign of x kept on the digit.
void ProfileMathTest::roundedMod10_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<int>("expected");
    QTest::newRow("23.2") << 23.2 << 3;
    QTest::newRow("29.6 rounds up") << 29.6 << 0;
    QTest::newRow("half to even, down") << 22.5 << 2;
    QTest::newRow("half to even, up") << 23.5 << 4;
    QTest::newRow("negative keeps its sign") << -23.2 << -3;
    QTest::newRow("large") << 12345.4 << 5;
    // Beyond the whole numbers a 64-bit integer holds (a reading from a damaged
    // file): every such double is a whole number.
    QTest::newRow("1e19 + 2048") << 10000000000000002048.0 << 8;
    QTest::newRow("-1e300, a multiple of ten") << -1e300 << 0;
    QTest::newRow("largest double") << 1.7976931348623157e308 << 8;
}

void ProfileMathTest::roundedMod10()
{
    QFETCH(double, x);
    QFETCH(int, expected);
    // The result is compared as an int, so the expected digits can be written as plain integers
    // whatever type roundedMod10 returns.
    QCOMPARE(int(ProfileMath::roundedMod10(x)), expected);
}

// Each expected bound fits value + 10 − roundedMod10(value), taken away from zero: 23.2 has digit
// 3 and gives 30.2, −5 has digit −5 and gives −10, and a place of 120 has digit 0 and gives 130.
void ProfileMathTest::widening_data()
{
    QTest::addColumn<AxisLimits>("before");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<AxisLimits>("after");
    QTest::addColumn<bool>("moved");
    // The rows that start from fresh expect 0..10 on both axes wherever the point does not move a
    // bound.
    const AxisLimits fresh = newDataSetLimits();
    QTest::newRow("23.2 raises the maximum to 30.2")
        << fresh << QPointF(0, 23.2) << AxisLimits { 0, 10, 0, 30.2 } << true;
    QTest::newRow("29.6 gives 39.6")
        << fresh << QPointF(0, 29.6) << AxisLimits { 0, 10, 0, 39.6 } << true;
    QTest::newRow("-23.2 lowers the minimum to -30.2")
        << fresh << QPointF(0, -23.2) << AxisLimits { 0, 10, -30.2, 10 } << true;
    QTest::newRow("-5 gives -10") << fresh << QPointF(0, -5) << AxisLimits { 0, 10, -10, 10 }
                                  << true;
    QTest::newRow("a place of 120 gives 130")
        << fresh << QPointF(120, 5) << AxisLimits { 0, 130, 0, 10 } << true;
    QTest::newRow("inside: nothing moves") << AxisLimits { 0, 130, -10, 30.2 } << QPointF(100, 30.2)
                                           << AxisLimits { 0, 130, -10, 30.2 } << false;
    QTest::newRow("never shrinks") << AxisLimits { 0, 500, -40, 90 } << QPointF(10, 1)
                                   << AxisLimits { 0, 500, -40, 90 } << false;
    // A point whose place is no number leaves the limits alone, even though its value of 50 lies
    // far outside them.
    QTest::newRow("no number: nothing moves") << fresh << QPointF(NaN, 50) << fresh << false;
}

void ProfileMathTest::widening()
{
    QFETCH(AxisLimits, before);
    QFETCH(QPointF, point);
    QFETCH(AxisLimits, after);
    QFETCH(bool, moved);
    // widenFor changes the limits it is given and returns whether any bound moved, so the test
    // works on a copy of the fetched limits.
    AxisLimits limits = before;
    QCOMPARE(widenFor(limits, point), moved);
    // Values are compared within 1e-9 because the margins are computed in floating point; places
    // are whole in every row and are compared exactly.
    QVERIFY2(std::fabs(limits.valueMax - after.valueMax) < 1e-9
            && std::fabs(limits.valueMin - after.valueMin) < 1e-9
            && limits.placeMax == after.placeMax && limits.placeMin == after.placeMin,
        qPrintable(limitsText(limits)));
}

void ProfileMathTest::limitsOfLoadedData_data()
{
    QTest::addColumn<QList<QPointF>>("points");
    QTest::addColumn<AxisLimits>("expected");
    // With no rows, the place axis collapses to 0..0 while the value axis keeps its floor of
    // 0..10.
    QTest::newRow("no rows") << QList<QPointF>() << AxisLimits { 0, 0, 0, 10 };
    QTest::newRow("small values") << QList<QPointF> { { 0, 1.5 }, { 25, 9.9 } }
                                  << AxisLimits { 0, 25, 0, 10 };
    QTest::newRow("largest above 10")
        << QList<QPointF> { { 0, 23.2 }, { 50, 4 } } << AxisLimits { 0, 50, 0, 30.2 };
    // The lowest value gets the same margin as a new reading would.
    QTest::newRow("negative values")
        << QList<QPointF> { { 0, -23.2 }, { 12.5, 11 } } << AxisLimits { 0, 12.5, -30.2, 20 };
    QTest::newRow("largest absolute place")
        << QList<QPointF> { { -80, 1 }, { 25, 1 } } << AxisLimits { 0, 80, 0, 10 };
    // Each coordinate is skipped on its own: the place 10 still counts though its value is no
    // number, and 55 still widens the value maximum to 60 though its place is no number.
    QTest::newRow("cells that are no number are skipped")
        << QList<QPointF> { { 10, NaN }, { NaN, 55 } } << AxisLimits { 0, 10, 0, 60 };
}

void ProfileMathTest::limitsOfLoadedData()
{
    QFETCH(QList<QPointF>, points);
    QFETCH(AxisLimits, expected);
    const AxisLimits limits = loadedDataLimits(points);
    QVERIFY2(std::fabs(limits.valueMax - expected.valueMax) < 1e-9
            && std::fabs(limits.valueMin - expected.valueMin) < 1e-9
            && limits.placeMax == expected.placeMax && limits.placeMin == expected.placeMin,
        qPrintable(limitsText(limits)));
}

// The interval is a float, as the setup holds it, and the result is text in the chosen decimal
// separator.
void ProfileMathTest::nextPlace_data()
{
    QTest::addColumn<double>("place");
    QTest::addColumn<float>("interval");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("expected");
    QTest::newRow("0 and 25") << 0.0 << 25.0f << "."
                              << "25";
    // 2.54f is not exactly 2.54, yet the text shows 2.54, so the sum is rounded before it is
    // written.
    QTest::newRow("2.54 from 0") << 0.0 << 2.54f << "."
                                 << "2.54";
    QTest::newRow("2.54 from 5.08") << 5.08 << 2.54f << "."
                                    << "7.62";
    QTest::newRow("0.1 from 0.2") << 0.2 << 0.1f << "."
                                  << "0.3";
    QTest::newRow("comma") << 2.5 << 2.5f << ","
                           << "5";
    // A whole result drops its decimals ("5"); otherwise the given separator replaces the point
    // ("7,5").
    QTest::newRow("comma, decimals") << 5.0 << 2.5f << ","
                                     << "7,5";
    // A place typed with three decimals keeps them, so the rounding does not cut the text to the
    // interval's two decimals.
    QTest::newRow("typed with more decimals") << 10.125 << 25.0f << "."
                                              << "35.125";
}

void ProfileMathTest::nextPlace()
{
    QFETCH(double, place);
    QFETCH(float, interval);
    QFETCH(QString, separator);
    QFETCH(QString, expected);
    QCOMPARE(ProfileMath::nextPlace(place, interval, separator), expected);
}

void ProfileMathTest::stepsAddExactly()
{
    // A core of 1500 steps of 2.54 ends at exactly 3807.46: no error builds up,
    // as each step starts from the text the box shows.
    QString text = QStringLiteral("0");
    for (int i = 0; i < 1499; ++i)
        text = ProfileMath::nextPlace(text.toDouble(), 2.54f, QStringLiteral("."));
    QCOMPARE(text, QStringLiteral("3807.46"));
}

// A pair is valid only when the core is greater than zero and strictly smaller than the sensor;
// equal diameters are refused.
void ProfileMathTest::diameters_data()
{
    QTest::addColumn<double>("core");
    QTest::addColumn<double>("sensor");
    QTest::addColumn<bool>("valid");
    QTest::newRow("defaults") << 100.0 << 125.0 << true;
    QTest::newRow("just smaller") << 124.9 << 125.0 << true;
    QTest::newRow("equal") << 125.0 << 125.0 << false;
    QTest::newRow("larger") << 130.0 << 125.0 << false;
    QTest::newRow("core 0") << 0.0 << 125.0 << false;
    QTest::newRow("sensor 0") << -5.0 << 0.0 << false;
    QTest::newRow("negative core") << -10.0 << 125.0 << false;
}

void ProfileMathTest::diameters()
{
    QFETCH(double, core);
    QFETCH(double, sensor);
    QFETCH(bool, valid);
    // The factor check below does not use the fetched row, so it runs once for each row.
    QCOMPARE(diametersValid(core, sensor), valid);
    // K with the default diameters, to the five decimals worked out by hand:
    // 3.45 × (100 / 133)³ = 1.46644.
    QCOMPARE(QString::number(diameterFactor(100, 125), 'f', 5), QStringLiteral("1.46644"));
}

void ProfileMathTest::correctionPass_data()
{
    QTest::addColumn<DriftLine>("line");
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<QList<double>>("times");
    // Each expected value is rounded to one decimal, as a table cell would show it.
    QTest::addColumn<double>("divisor"); // 0: none
    QTest::addColumn<QList<double>>("expected");
    // After a zero at 1000 s, readings of 12.0 at 1100 s and 13.0 at 1200 s,
    // and air 0.8 at 1400 s: corrections 0.2 and 0.4.
    const DriftLine example { 0, 1000, 0.8, 400 };
    QTest::newRow("worked example")
        << example << QList<double> { 12.0, 13.0 } << QList<double> { 1100, 1200 } << 0.0
        << QList<double> { 11.8, 12.6 };
    // 11.8 / 1.46644 = 8.0467 and 12.6 / 1.46644 = 8.5922.
    QTest::newRow("diameter correction after the drift")
        << example << QList<double> { 12.0, 13.0 } << QList<double> { 1100, 1200 }
        << diameterFactor(100, 125) << QList<double> { 8.0, 8.6 };
    // Baseline 2.5 at 500 s, air 1.5 at 1500 s: the air fell by 1 in 1000 s.
    QTest::newRow("baseline not at zero, falling air")
        << DriftLine { 2.5, 500, -1.0, 1000 } << QList<double> { 10.0, -3.0 }
        << QList<double> { 750, 1250 } << 0.0 << QList<double> { 7.8, -4.8 };
    // Seconds of a clock that runs on past midnight (86400 s) without wrapping.
    QTest::newRow("across midnight")
        << DriftLine { 0, 86000, 1.0, 800 } << QList<double> { 20.0, 20.0 }
        << QList<double> { 86300, 86700 } << 0.0 << QList<double> { 19.6, 19.1 };
    // Everything inside one tick of the clock: the line has no slope, the
    // mean of the two air readings is taken.
    QTest::newRow("no time between the air readings")
        << DriftLine { 1.0, 700, 2.0, 0 } << QList<double> { 10.0 } << QList<double> { 700 } << 0.0
        << QList<double> { 8.0 };
    // The shown difference is rounded to one decimal, halves away from zero:
    // 5.2 − 0.25 = 4.95 shows 5.0, −5.2 − 0.25 = −5.45 shows −5.5.
    QTest::newRow("halves away from zero")
        << DriftLine { 0, 0, 0.5, 100 } << QList<double> { 5.2, -5.2 } << QList<double> { 50, 50 }
        << 0.0 << QList<double> { 5.0, -5.5 };
    // The interpolated air is rounded to single precision before it is taken
    // off: 0.05f lies just above 0.05, so 5.2 − 0.05f shows 5.1, not 5.2.
    QTest::newRow("air in single precision")
        << DriftLine { 0, 0, 0.1, 100 } << QList<double> { 5.2 } << QList<double> { 50 } << 0.0
        << QList<double> { 5.1 };
}

void ProfileMathTest::correctionPass()
{
    QFETCH(DriftLine, line);
    QFETCH(QList<double>, values);
    QFETCH(QList<double>, times);
    QFETCH(double, divisor);
    QFETCH(QList<double>, expected);
    std::vector<PassRow> rows;
    for (int i = 0; i < values.size(); ++i)
        rows.push_back({ values.at(i), RowMark::Uncorrected, times.at(i) });
    // A divisor of 0 in the data means no diameter correction and is passed as an empty optional;
    // correctRows returns the indices of the rows it changed.
    const std::vector<int> changed
        = correctRows(rows, line, divisor > 0 ? std::optional<double>(divisor) : std::nullopt);
    QCOMPARE(int(changed.size()), values.size());
    for (int i = 0; i < values.size(); ++i) {
        QCOMPARE(rows[size_t(i)].mark, RowMark::Corrected);
        QVERIFY2(std::fabs(*rows[size_t(i)].value - expected.at(i)) < 1e-9,
            qPrintable(QString::number(*rows[size_t(i)].value, 'g', 17)));
    }
}

void ProfileMathTest::passLeavesFinalRowsAlone()
{
    // Rows from a file, rows made final by a zero or an earlier pass and an
    // empty cell are not touched; only the uncorrected reading is, and once.
    std::vector<PassRow> rows { { 5.0, RowMark::None, 0 }, { 6.0, RowMark::Corrected, 1100 },
        { std::nullopt, RowMark::Uncorrected, 1100 }, { 7.0, RowMark::Uncorrected, 1200 } };
    const DriftLine line { 0, 1000, 0.8, 400 };
    const std::optional<double> k = diameterFactor(100, 125);
    // Only index 3 comes back: an empty cell marked uncorrected keeps that mark and gets no value.
    QCOMPARE(correctRows(rows, line, k), std::vector<int> { 3 });
    QCOMPARE(*rows[0].value, 5.0);
    QCOMPARE(*rows[1].value, 6.0);
    QVERIFY(!rows[2].value);
    QCOMPARE(rows[2].mark, RowMark::Uncorrected);
    // (7.0 − 0.4) / 1.46644 = 4.5007.
    QCOMPARE(*rows[3].value, 4.5);
    // A second pass with the same line finds nothing left to correct, so a reading is never
    // corrected twice.
    QVERIFY(correctRows(rows, line, k).empty());
    QCOMPARE(*rows[3].value, 4.5);
}

void ProfileMathTest::phaseControls_data()
{
    using ProfileCommand::Phase;
    QTest::addColumn<Phase>("phase");
    // Commands enabled, meter busy (Close refused).
    QTest::addColumn<QString>("controls");
    QTest::newRow("Idle") << Phase::Idle << "10";
    QTest::newRow("Asking") << Phase::Asking << "00";
    QTest::newRow("OpeningZero") << Phase::OpeningZero << "01";
    QTest::newRow("OfferedZero") << Phase::OfferedZero << "01";
    QTest::newRow("Reading") << Phase::Reading << "01";
    QTest::newRow("ResetZero") << Phase::ResetZero << "01";
    QTest::newRow("RangeZero") << Phase::RangeZero << "01";
    QTest::newRow("CorrectionAir") << Phase::CorrectionAir << "01";
    QTest::newRow("AnotherAir") << Phase::AnotherAir << "01";
}

void ProfileMathTest::phaseControls()
{
    QFETCH(ProfileCommand::Phase, phase);
    QFETCH(QString, controls);
    const ProfileCommand::Controls c = ProfileCommand::controlsFor(phase);
    QString shown;
    for (bool on : { c.commandsEnabled, c.meterBusy })
        shown += on ? QLatin1Char('1') : QLatin1Char('0');
    QCOMPARE(shown, controls);
    // The row tags double as the expected phase names, so renaming a row's tag makes this
    // comparison fail.
    QCOMPARE(ProfileCommand::phaseName(phase), QString::fromLatin1(QTest::currentDataTag()));
}

// Builds main without a QApplication; none of these tests creates a widget or waits on an event
// loop.
QTEST_APPLESS_MAIN(ProfileMathTest)
#include "tst_profilemath.moc"
