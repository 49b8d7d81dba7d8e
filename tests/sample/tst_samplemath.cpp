/*
 * Checks the arithmetic and entry rules of the air–sample–air measurement by calling them directly
 * with numbers. It covers drift interpolation and drift limits, averages, fill, container, mass
 * and volume corrections, frequency dependence, heading text, sample-table rows, typed entries and
 * the zero-meter job. Every test except driftLimitBySensor and zeroJobGoesWithItsMeter is a Qt
 * data-driven pair: a *_data slot adds named rows and the matching slot runs once per row. Each
 * test builds its own AppState and sets only the fields a case needs, so every other field keeps
 * its default. The zero tests drive a FakeMeter and FakeClock by hand, releasing held jobs one at
 * a time to watch the order of calls and the state written before finished().
 */
#include "app/AppState.h"
#include "app/NumberText.h"
#include "sample/AvgMeasureHeading.h"
#include "sample/BatchPhase.h"
#include "sample/CorrectionInputs.h"
#include "sample/DriftCorrection.h"
#include "sample/MeterZero.h"
#include "sample/SampleCorrections.h"
#include "sample/SampleStatistics.h"
#include "sample/SampleTable.h"
#include "support/FakeMeter.h"
#include "support/Fakes.h"

#include <QPointer>
#include <QTest>

#include <cmath>
#include <memory>

// The arithmetic of the air–sample–air measurement, called with numbers.
Q_DECLARE_METATYPE(BatchCommand::Phase)

class SampleMathTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QTest pairs each slot with the slot of the same name plus _data and runs it once per row
    // added there; the two slots without a _data partner run once.
    void driftCorrection_data();
    void driftCorrection();
    void driftLimit_data();
    void driftLimit();
    void driftLimitBySensor();
    void statistics_data();
    void statistics();
    void fillFactor_data();
    void fillFactor();
    void sensorCorrections_data();
    void sensorCorrections();
    void heading_data();
    void heading();
    void sampleRowSearch_data();
    void sampleRowSearch();
    void tableRows_data();
    void tableRows();
    void frequencyDependence_data();
    void frequencyDependence();
    void fillFactorOutsideItsRange_data();
    void fillFactorOutsideItsRange();
    void standardContainers_data();
    void standardContainers();
    void correctionEntries_data();
    void correctionEntries();
    void sampleEntries_data();
    void sampleEntries();
    void zeroJob_data();
    void zeroJob();
    void zeroJobGoesWithItsMeter();
    void batchPhaseControls_data();
    void batchPhaseControls();
};

void SampleMathTest::driftCorrection_data()
{
    // Columns are read back by QFETCH with the same name and type, so renaming or retyping a
    // column here means changing the fetch too.
    QTest::addColumn<double>("reading");
    QTest::addColumn<double>("baselineAir");
    QTest::addColumn<double>("baselineTime");
    QTest::addColumn<double>("newAir");
    QTest::addColumn<double>("newAirTime");
    QTest::addColumn<double>("sampleTime");
    QTest::addColumn<double>("corrected");
    // Worked example: the air drifts from 0 at t=0 to 2 at t=20, so at the sample time 10 the
    // interpolated air is 0 + 2 × 10/20 = 1, and 50 − 1 = 49. Likewise falling air gives 4 + (−4)
    // × 30/40 = 1, so 10 − 1 = 9.
    QTest::newRow("worked example") << 50.0 << 0.0 << 0.0 << 2.0 << 20.0 << 10.0 << 49.0;
    // With equal airs the drift is 0, so only the baseline 3 is taken off: 12.5 − 3 = 9.5.
    QTest::newRow("no drift") << 12.5 << 3.0 << 100.0 << 3.0 << 130.0 << 110.0 << 9.5;
    QTest::newRow("falling air") << 10.0 << 4.0 << 0.0 << 0.0 << 40.0 << 30.0 << 9.0;
    QTest::newRow("sample at first air") << 10.0 << 1.0 << 5.0 << 3.0 << 15.0 << 5.0 << 9.0;
    // Air at the sample is 1 + 2 × 10/20 = 2, so 7 − 2 = 5; only the time offsets matter, not the
    // size of the clock values.
    QTest::newRow("large clock values")
        << 7.0 << 1.0 << 86390.0 << 3.0 << 86410.0 << 86400.0 << 5.0;
    // All three readings inside one tick of the clock: the mean of the two airs.
    QTest::newRow("zero interval") << 50.0 << 0.0 << 20.0 << 2.0 << 20.0 << 20.0 << 49.0;
    // With both airs 1 and no interval, the mean air is 1 and 5 − 1 = 4.
    QTest::newRow("zero interval, no drift") << 5.0 << 1.0 << 7.0 << 1.0 << 7.0 << 7.0 << 4.0;
}

void SampleMathTest::driftCorrection()
{
    QFETCH(double, reading);
    QFETCH(double, baselineAir);
    QFETCH(double, baselineTime);
    QFETCH(double, newAir);
    QFETCH(double, newAirTime);
    QFETCH(double, sampleTime);
    QFETCH(double, corrected);
    // The call takes the drift and the interval as differences from the baseline, not the second
    // air reading and its time, so the test works them out first.
    const double value = DriftCorrection::corrected(reading, baselineAir, baselineTime,
        newAir - baselineAir, newAirTime - baselineTime, sampleTime);
    // The finite check matters most for the zero-interval rows, where the interval handed over is
    // 0 and a plain division would not give a number.
    QVERIFY(std::isfinite(value));
    QCOMPARE(value, corrected);
}

void SampleMathTest::driftLimit_data()
{
    QTest::addColumn<float>("baselineAir");
    QTest::addColumn<float>("newAir");
    QTest::addColumn<float>("limit");
    QTest::addColumn<bool>("exceeded");
    // The limit counts as exceeded only when the drift's size is strictly above the level, on
    // either side of zero: ±5 is within, ±5.1 is over.
    QTest::newRow("exactly at the level") << 0.0f << 5.0f << 5.0f << false;
    QTest::newRow("just above") << 0.0f << 5.1f << 5.0f << true;
    QTest::newRow("exactly at minus the level") << 0.0f << -5.0f << 5.0f << false;
    QTest::newRow("just below minus the level") << 0.0f << -5.1f << 5.0f << true;
    // 5.01 against a level of 5 must count, so the rounding allowance stays smaller than one step
    // of 0.01.
    QTest::newRow("one step at range 0.1") << 0.0f << 5.01f << 5.0f << true;
    // Single-precision readings whose difference equals the level in decimal.
    QTest::newRow("rounding of -30 to -29.9") << -30.0f << -29.9f << 0.1f << false;
    // In single precision the difference of these readings need not come out exactly at the level,
    // yet the rows expect no excess, so rounding of the subtraction must not tip a drift that
    // equals the level in decimal.
    QTest::newRow("rounding of -30 to -29.3") << -30.0f << -29.3f << 0.7f << false;
    // −29.2 lies 0.8 from −30, one step beyond 0.7, so it counts.
    QTest::newRow("rounding, one step more") << -30.0f << -29.2f << 0.7f << true;
    QTest::newRow("zero level, no drift") << 1.0f << 1.0f << 0.0f << false;
    // With a level of zero, any drift at all is over and only equal readings pass.
    QTest::newRow("zero level, any drift") << 1.0f << 1.1f << 0.0f << true;
}

void SampleMathTest::driftLimit()
{
    QFETCH(float, baselineAir);
    QFETCH(float, newAir);
    QFETCH(float, limit);
    QFETCH(bool, exceeded);
    // The drift is taken in float, as the readings are; the larger absolute reading is handed to
    // the check together with the drift and the level.
    const float drift = newAir - baselineAir;
    const double magnitude = qMax(std::fabs(newAir), std::fabs(baselineAir));
    QCOMPARE(DriftCorrection::limitExceeded(drift, limit, magnitude), exceeded);
}

void SampleMathTest::driftLimitBySensor()
{
    AppState state;
    // Each sensor gets a different limit so a mix-up between sensors shows up as a wrong value.
    state.QM5DDriftLimit = 1;
    state.QM5TDriftLimit = 2;
    state.QM5FDriftLimit = 3;
    state.QM5LDriftLimit = 4;
    const QList<QPair<QString, float>> cases
        = { { SensorCode::QM5D, 1.0f }, { SensorCode::QM5T, 2.0f }, { SensorCode::QM5F, 3.0f } };
    for (const auto &c : cases) {
        state.ActiveSensor = c.first;
        // value_or(-1) turns a missing limit into −1, which no case expects, so an empty result
        // fails the compare.
        QCOMPARE(DriftCorrection::limitFor(state).value_or(-1), c.second);
    }
    // QM5L yields no limit although one is set above; a text that merely contains a sensor code,
    // and an empty string, yield none as well.
    for (const QString &other :
        { SensorCode::QM5L, QStringLiteral("DriftTest - QM5T"), QString() }) {
        state.ActiveSensor = other;
        QVERIFY(!DriftCorrection::limitFor(state));
    }
}

void SampleMathTest::statistics_data()
{
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<double>("average");
    QTest::addColumn<double>("stdDev");
    // 12.3 and 12.5 average 12.4 and each lies 0.1 from it, so the population deviation is 0.1.
    QTest::newRow("displayed 12.3 and 12.5") << QList<double> { 12.3, 12.5 } << 12.4 << 0.1;
    // Squared deviations from 5 sum to 32; divided by all 8 values that is 4, root 2. Dividing by
    // 7 would give about 2.14, so this row tells the two formulas apart.
    QTest::newRow("population, not sample")
        << QList<double> { 2, 4, 4, 4, 5, 5, 7, 9 } << 5.0 << 2.0;
    // Equal values leave a tiny negative difference from rounding: 0, never nan.
    QTest::newRow("equal values") << QList<double> { 0.1, 0.1, 0.1 } << 0.1 << 0.0;
    QTest::newRow("equal large values") << QList<double> { 1234.5, 1234.5 } << 1234.5 << 0.0;
    // A single value has no spread, so its deviation is 0.
    QTest::newRow("one value") << QList<double> { -3.5 } << -3.5 << 0.0;
    // An empty list gives 0 for both the average and the deviation rather than a division by zero.
    QTest::newRow("none") << QList<double> {} << 0.0 << 0.0;
}

void SampleMathTest::statistics()
{
    QFETCH(QList<double>, values);
    QFETCH(double, average);
    QFETCH(double, stdDev);
    const SampleStatistics stats
        = SampleStatistics::of(std::vector<double>(values.begin(), values.end()));
    QVERIFY(std::isfinite(stats.stdDev));
    QVERIFY(std::fabs(stats.average - average) < 1e-9);
    // The average must match to 1e-9 and the deviation to 1e-6; on a miss the deviation found is
    // printed.
    QVERIFY2(std::fabs(stats.stdDev - stdDev) < 1e-6, qPrintable(QString::number(stats.stdDev)));
}

void SampleMathTest::fillFactor_data()
{
    QTest::addColumn<double>("fillHeight");
    QTest::addColumn<double>("factor");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("text");
    // Factors must match within 1e-4: full height, 25 mm, gives about 1, and the factor grows as
    // the height falls, to about 2.27 at 1 mm.
    QTest::newRow("full") << 25.0 << 0.99998 << "."
                          << "1.000";
    QTest::newRow("10 mm") << 10.0 << 1.0971 << "."
                           << "1.097";
    // 1.4615 is above 1.3 and so is shown with two decimals, 1.46; the comma row only swaps the
    // decimal separator.
    QTest::newRow("5 mm, two decimals") << 5.0 << 1.4615 << "."
                                        << "1.46";
    QTest::newRow("5 mm, comma") << 5.0 << 1.4615 << ","
                                 << "1,46";
    QTest::newRow("1 mm") << 1.0 << 2.2674 << "."
                          << "2.27";
}

void SampleMathTest::fillFactor()
{
    QFETCH(double, fillHeight);
    QFETCH(double, factor);
    QFETCH(QString, separator);
    QFETCH(QString, text);
    const double f = SampleCorrections::fillFactor(fillHeight);
    QVERIFY2(std::fabs(f - factor) < 1e-4, qPrintable(QString::number(f, 'g', 10)));
    // The factor is narrowed to float before formatting, matching the float that fillFactorText
    // takes.
    QCOMPARE(SampleCorrections::fillFactorText(float(f), separator), text);
    // The format switches at 1.3.
    QCOMPARE(
        SampleCorrections::fillFactorText(1.2999f, QStringLiteral(".")), QStringLiteral("1.300"));
    // 1.3 itself already takes two decimals, while 1.2999 just below it keeps three and rounds up
    // to 1.300.
    QCOMPARE(SampleCorrections::fillFactorText(1.3f, QStringLiteral(".")), QStringLiteral("1.30"));
}

void SampleMathTest::sensorCorrections_data()
{
    QTest::addColumn<QString>("sensor");
    QTest::addColumn<bool>("containerMode");
    QTest::addColumn<QString>("units");
    QTest::addColumn<int>("weightMode");
    QTest::addColumn<int>("measureContainer");
    QTest::addColumn<float>("containerVolume");
    QTest::addColumn<double>("sampleWeight");
    QTest::addColumn<double>("fillFactor");
    QTest::addColumn<double>("expected");
    QTest::addColumn<int>("outcome");
    // Outcomes go into the table as ints and are compared as ints below.
    const int applied = int(SampleCorrections::Outcome::Applied);
    // The reading is always 100; the QM5D container K is 2 SI / 1.5 CGS, the QM5F
    // container K is -0.6908 SI / -0.55 CGS, the container weight 3 g.
    QTest::newRow("QM5T: none") << "QM5T" << false << "SI" << 0 << 1 << 10.0f << 0.0 << 2.0 << 100.0
                                << applied;
    QTest::newRow("QM5D volume 10: unchanged")
        << "QM5D" << false << "SI" << 0 << 0 << 10.0f << 0.0 << 1.0 << 100.0 << applied;
    // Volume-specific QM5D readings are scaled to 10 ml: 100 × 10 / 7.18 ≈ 139.28. The float cast
    // matches the float volume in the state, since 7.18f is not exactly 7.18.
    QTest::newRow("QM5D volume 7.18") << "QM5D" << false << "SI" << 0 << 0 << 7.18f << 0.0 << 1.0
                                      << 100.0 * 10 / double(7.18f) << applied;
    // The container K is subtracted in the chosen units: 100 − 2 = 98 in SI, 100 − 1.5 = 98.5 in
    // CGS.
    QTest::newRow("QM5D container SI, volume 10")
        << "QM5D" << false << "SI" << 0 << 1 << 10.0f << 0.0 << 1.0 << 98.0 << applied;
    QTest::newRow("QM5D container CGS, volume 10")
        << "QM5D" << false << "CGS" << 0 << 1 << 10.0f << 0.0 << 1.0 << 98.5 << applied;
    // Mass-specific: the container K comes off first, then the result is taken per 10 g of net
    // sample, 8 − 3 = 5 g, so 98 × 10 / 5 = 196.
    QTest::newRow("QM5D mass 8 g")
        << "QM5D" << false << "SI" << 1 << 1 << 10.0f << 8.0 << 1.0 << 98.0 * 10 / 5 << applied;
    // A sample weighing no more than the 3 g container leaves no mass to divide by, and the
    // outcome reports that instead of a value.
    QTest::newRow("QM5D mass not above container")
        << "QM5D" << false << "SI" << 1 << 0 << 10.0f << 3.0 << 1.0 << 100.0
        << int(SampleCorrections::Outcome::NoMassDivisor);
    // A zero container volume is refused the same way, with its own outcome.
    QTest::newRow("QM5D volume 0") << "QM5D" << false << "SI" << 0 << 0 << 0.0f << 0.0 << 1.0
                                   << 100.0 << int(SampleCorrections::Outcome::NoVolumeDivisor);
    // QM5F multiplies by the fill factor: 100 × 1.5 = 150.
    QTest::newRow("QM5F fill only")
        << "QM5F" << false << "SI" << 0 << 0 << 10.0f << 0.0 << 1.5 << 150.0 << applied;
    // The QM5F container K is negative, so taking it off adds 0.6908; the sum is then scaled by
    // the fill factor 2, about 201.38. The float form of 0.6908 keeps the 1e-9 tolerance.
    QTest::newRow("QM5F container SI and fill") << "QM5F" << false << "SI" << 0 << 1 << 10.0f << 0.0
                                                << 2.0 << (100.0 + double(0.6908f)) * 2 << applied;
    QTest::newRow("QM5F container CGS") << "QM5F" << false << "CGS" << 0 << 1 << 10.0f << 0.0 << 1.0
                                        << 100.0 + double(0.55f) << applied;
    // In container mode no correction is made, whatever the weight, volume, container or fill
    // settings.
    QTest::newRow("QM5D container mode: none")
        << "QM5D" << true << "SI" << 1 << 1 << 7.18f << 8.0 << 1.0 << 100.0 << applied;
    QTest::newRow("QM5F container mode: none")
        << "QM5F" << true << "SI" << 0 << 1 << 10.0f << 0.0 << 1.5 << 100.0 << applied;
    // A sensor with no correction rule is reported as invalid, and its value is not checked.
    QTest::newRow("other sensor") << "QM5L" << false << "SI" << 0 << 1 << 10.0f << 0.0 << 2.0
                                  << 100.0 << int(SampleCorrections::Outcome::InvalidSensor);
}

void SampleMathTest::sensorCorrections()
{
    QFETCH(QString, sensor);
    QFETCH(bool, containerMode);
    QFETCH(QString, units);
    QFETCH(int, weightMode);
    QFETCH(int, measureContainer);
    QFETCH(float, containerVolume);
    QFETCH(double, sampleWeight);
    QFETCH(double, fillFactor);
    QFETCH(double, expected);
    QFETCH(int, outcome);
    AppState state;
    state.ActiveSensor = sensor;
    state.ContainerMode = containerMode;
    state.QM5DUnits = units;
    state.QM5FUnits = units;
    // Weight 1 selects mass-specific and 0 volume-specific correction, as the rows show.
    state.Weight = qint16(weightMode);
    state.MeasureContainer = qint16(measureContainer);
    // Both container flags come from one column, so these rows do not tell which flag each sensor
    // reads.
    state.MeasureContainerG = qint16(measureContainer);
    state.ContainerVolume = containerVolume;
    state.ContainerWeight = 3;
    // Only the QM5D container K values come from the state; the QM5F values named above are not
    // set here.
    state.ContainerMSSI = 2;
    state.ContainerMSCGS = 1.5f;
    // The reading is always 100; the fill factor and sample weight come straight from the row.
    const auto result = SampleCorrections::apply(state, 100.0, fillFactor, sampleWeight);
    QCOMPARE(int(result.outcome), outcome);
    // The value is only compared when the correction was applied; the other rows are checked by
    // outcome alone.
    if (result.outcome == SampleCorrections::Outcome::Applied)
        QVERIFY2(std::fabs(result.value - expected) < 1e-9,
            qPrintable(QString::number(result.value, 'g', 12)));
}

void SampleMathTest::heading_data()
{
    QTest::addColumn<QString>("sensor");
    QTest::addColumn<bool>("containerMode");
    QTest::addColumn<int>("weightMode");
    QTest::addColumn<QStringList>("lines");
    // title | units and range | reference | third label | third value | settings 1-3.
    // Screen separator ",", locale "." : QM5D lines show ",", QM5T and QM5F keep ".".
    QTest::newRow("QM5T") << "QM5T" << false << 0
                          << QStringList { "Measurement for Sample S 1", "CGS / 0.1", "S 1", "", "",
                                 "Drift warning level set to 2.5", "-", "-" };
    // In container mode there is no third label or value and only the drift level appears, in the
    // third setting line; SI / 1 comes from QM5F fields the test leaves at their defaults.
    QTest::newRow("QM5F container")
        << "QM5F" << true << 0
        << QStringList { "Measurement for Container", "SI / 1", "Container", "", "", "-", "-",
               "Drift warning level set to 4.25" };
    // The fill height typed as "12,5" comes back as "12.5 mm" and the factor 1.4615 as 1.46, both
    // with the locale point, since QM5F lines keep ".".
    QTest::newRow("QM5F sample") << "QM5F" << false << 0
                                 << QStringList { "Measurement for Sample S 1", "SI / 1", "S 1",
                                        "Fill Height", "12.5 mm",
                                        "Automatic container correction (Container K is -0.6908)",
                                        "Fill correction factor is 1.46",
                                        "Drift warning level set to 4.25" };
    // QM5D adds the frequency after the range and uses the screen comma throughout, the drift
    // level included.
    QTest::newRow("QM5D container")
        << "QM5D" << true << 1
        << QStringList { "Measurement for Container", "SI / 0,1 HF", "Container", "", "", "-", "-",
               "Drift warning level set to 1,5" };
    // The typed weight "8,5" comes back with two decimals, 8,50 g, and the container weight 2.25
    // is shown beside the mass-specific setting.
    QTest::newRow("QM5D mass") << "QM5D" << false << 1
                               << QStringList { "Measurement for Sample S 1", "SI / 0,1 HF", "S 1",
                                      "Weight", "8,50 g",
                                      "Mass specific (Container weight is 2,25 g)",
                                      "No container susceptibility correction",
                                      "Drift warning level set to 1,5" };
    // In volume mode the third value is the container volume from the state, 7,18 ml, not a typed
    // figure.
    QTest::newRow("QM5D volume") << "QM5D" << false << 0
                                 << QStringList { "Measurement for Sample S 1", "SI / 0,1 HF",
                                        "S 1", "Volume", "7,18 ml",
                                        "Volume specific (Container volume is 7,18 ml)",
                                        "No container susceptibility correction",
                                        "Drift warning level set to 1,5" };
    // An unknown sensor gets a generic title and the invalid-sensor line, with dashes where the
    // units and reference would be.
    QTest::newRow("other") << "QM5W" << false << 0
                           << QStringList { "Measurements", "-", "-", "", "", "Invalid Sensor type",
                                  "-", "-" };
}

void SampleMathTest::heading()
{
    QFETCH(QString, sensor);
    QFETCH(bool, containerMode);
    QFETCH(int, weightMode);
    QFETCH(QStringList, lines);
    AppState state;
    // The locale and screen separators differ so each line shows which of the two it was formatted
    // with.
    state.LocaleSeparator = QStringLiteral(".");
    state.DecimalSeparatorScreen = QStringLiteral(",");
    state.ActiveSensor = sensor;
    state.ContainerMode = containerMode;
    state.QM5TUnits = QStringLiteral("CGS");
    state.QM5TRange = 0.1f;
    state.QM5TDriftLimit = 2.5f;
    state.QM5FDriftLimit = 4.25f;
    state.MeasureContainerG = 1;
    state.QM5DRange = 0.1f;
    state.QM5DDriftLimit = 1.5f;
    state.Frequency = QStringLiteral("HF");
    state.Weight = qint16(weightMode);
    state.ContainerWeight = 2.25f;
    state.ContainerVolume = 7.18f;
    // Reference, weight and fill height as typed, the last two with the screen comma.
    const AvgMeasureInput input { QStringLiteral("S 1"), QStringLiteral("8,5"),
        QStringLiteral("12,5") };
    // The fill factor is handed in already worked out, not derived from the typed height.
    const AvgMeasureHeading h = AvgMeasureHeading::of(state, input, 1.4615f);
    QCOMPARE((QStringList { h.title, h.unitsAndRange, h.reference, h.thirdLabel, h.thirdValue,
                 h.setting1, h.setting2, h.setting3 }),
        lines);
}

void SampleMathTest::sampleRowSearch_data()
{
    QTest::addColumn<QString>("reference");
    QTest::addColumn<int>("row");
    // Row 0 holds the header, so the search starts at row 1, and the count 3 limits it to rows 1
    // to 3.
    QTest::newRow("first") << "A1" << 1;
    QTest::newRow("exact, later") << "b 2" << 3;
    // Only an exact match counts: a different case or a trailing blank finds nothing, and the
    // result is count + 1 = 4, the row after the last sample.
    QTest::newRow("other case is new") << "a1" << 4;
    QTest::newRow("trailing blank is new") << "A1 " << 4;
    QTest::newRow("first of duplicates") << "dup" << 2;
    // The row after the last sample is not searched even when it holds text.
    QTest::newRow("beyond the count") << "ghost" << 4;
}

void SampleMathTest::sampleRowSearch()
{
    QFETCH(QString, reference);
    QFETCH(int, row);
    const QStringList column0 = { "Sample", "A1", "dup", "b 2", "ghost" };
    // The column is read through a callback, so the search needs no real table; value() gives an
    // empty string for rows beyond the list.
    QCOMPARE(
        SampleTable::SampleRowSearch(reference, 3, [&](int r) { return column0.value(r); }), row);
}

void SampleMathTest::tableRows_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("topRow");
    // Up to six samples the table keeps 8 rows with row 0 on top; from the seventh it holds count
    // + 2 rows and its top row is count − 5, so 7 samples give 9 rows from row 2 and 10 give 12
    // from row 5.
    QTest::newRow("empty") << 0 << 8 << 0;
    QTest::newRow("three samples") << 3 << 8 << 0;
    QTest::newRow("six samples") << 6 << 8 << 0;
    QTest::newRow("seventh sample") << 7 << 9 << 2;
    QTest::newRow("ten samples") << 10 << 12 << 5;
    QTest::newRow("full") << 1500 << 1502 << 1495;
}

void SampleMathTest::tableRows()
{
    QFETCH(int, count);
    QFETCH(int, rows);
    QFETCH(int, topRow);
    QCOMPARE(SampleTable::rowsFor(count), rows);
    QCOMPARE(SampleTable::topRowFor(count), topRow);
}

void SampleMathTest::frequencyDependence_data()
{
    QTest::addColumn<double>("lf");
    QTest::addColumn<double>("hf");
    QTest::addColumn<QString>("shown"); // FrequencyDependenceFormat; empty: none
    // The dependence is (LF − HF) / LF × 100: (12 − 11.4) / 12 × 100 = 5.00, and the golden row
    // gives 3.3 / 123.4 × 100 ≈ 2.674, shown as 2.67.
    QTest::newRow("LF 12.0, HF 11.4") << 12.0 << 11.4 << "5.00";
    QTest::newRow("golden row") << 123.4 << 120.1 << "2.67";
    QTest::newRow("no dependence") << 45.6 << 45.6 << "0.00";
    // HF above LF makes it negative, (10 − 10.3) / 10 × 100 = −3.00; for a diamagnetic sample both
    // signs flip, (−2 + 1.9) / −2 × 100 = 5.00.
    QTest::newRow("HF above LF") << 10.0 << 10.3 << "-3.00";
    QTest::newRow("diamagnetic sample") << -2.0 << -1.9 << "5.00";
    // With LF zero there is no value; −0.0 compares equal to 0 and is refused too.
    QTest::newRow("LF zero") << 0.0 << 11.4 << "";
    QTest::newRow("both zero") << 0.0 << 0.0 << "";
    QTest::newRow("LF minus zero") << -0.0 << 1.0 << "";
}

void SampleMathTest::frequencyDependence()
{
    QFETCH(double, lf);
    QFETCH(double, hf);
    QFETCH(QString, shown);
    const std::optional<double> fd = SampleCorrections::frequencyDependence(lf, hf);
    // An empty expected text stands for no value, so presence is checked first and the text only
    // when a value exists.
    QCOMPARE(fd.has_value(), !shown.isEmpty());
    if (fd)
        QCOMPARE(NumberText::format(*fd, FrequencyDependenceFormat, QStringLiteral(".")), shown);
}

void SampleMathTest::fillFactorOutsideItsRange_data()
{
    QTest::addColumn<double>("fillHeight");
    QTest::addColumn<bool>("hasFactor");
    // Heights of 1 and 25 mm are the bounds and both give a factor; anything outside them, zero,
    // negative or NaN gives none.
    QTest::newRow("1 mm") << 1.0 << true;
    QTest::newRow("25 mm") << 25.0 << true;
    QTest::newRow("0.5 mm") << 0.5 << false;
    QTest::newRow("25.5 mm") << 25.5 << false;
    QTest::newRow("0") << 0.0 << false;
    QTest::newRow("negative") << -3.0 << false;
    QTest::newRow("not a number") << qQNaN() << false;
}

void SampleMathTest::fillFactorOutsideItsRange()
{
    QFETCH(double, fillHeight);
    QFETCH(bool, hasFactor);
    const std::optional<double> factor = SampleCorrections::checkedFillFactor(fillHeight);
    QCOMPARE(factor.has_value(), hasFactor);
    AppState state;
    state.ActiveSensor = SensorCode::QM5F;
    // The averaged measurement hands over no factor (NaN) for such a height: no
    // value is worked out, and nothing that is not a number is shown.
    const double given = factor.value_or(qQNaN());
    // No sample weight is handed over, only the reading and the factor or NaN.
    const auto corrected = SampleCorrections::apply(state, 100.0, given, std::nullopt);
    QCOMPARE(corrected.outcome == SampleCorrections::Outcome::Applied, hasFactor);
    if (!hasFactor) {
        // A missing factor gives NoFillFactor rather than a NaN value, and its text is a dash.
        QCOMPARE(corrected.outcome, SampleCorrections::Outcome::NoFillFactor);
        QCOMPARE(SampleCorrections::fillFactorText(float(given), QStringLiteral(".")),
            QStringLiteral("-"));
    }
    // A factor of 0, a negative one or infinity is refused too when handed over directly.
    for (double bad : { 0.0, -1.0, qInf() })
        QCOMPARE(SampleCorrections::apply(state, 100.0, bad, std::nullopt).outcome,
            SampleCorrections::Outcome::NoFillFactor);
}

void SampleMathTest::standardContainers_data()
{
    QTest::addColumn<float>("volume");
    QTest::addColumn<int>("container");
    // Only the five standard volumes map to a container index, 0 to 4; the match is exact, so
    // 12.1601 and a typed 11 give −1.
    QTest::newRow("10 ml bottle") << 10.0f << 0;
    QTest::newRow("23 mm box") << 7.18f << 1;
    QTest::newRow("1 inch cube") << 12.16f << 2;
    QTest::newRow("1 inch core") << 12.27f << 3;
    QTest::newRow("20 ml bottle") << 20.0f << 4;
    QTest::newRow("typed 11") << 11.0f << -1;
    QTest::newRow("near 12.16") << 12.1601f << -1;
    QTest::newRow("0") << 0.0f << -1;
}

void SampleMathTest::standardContainers()
{
    QFETCH(float, volume);
    QFETCH(int, container);
    QCOMPARE(CorrectionInputs::standardContainerFor(volume), container);
    // Spot checks on the texts of the container table entries at indices 2, 3 and 4.
    const auto &table = CorrectionInputs::ContainerTypeTable();
    QCOMPARE(table[2].caption, QStringLiteral("1 inch cube"));
    QCOMPARE(table[3].status, QStringLiteral("1 inch length x 1 inch diameter selected"));
    QCOMPARE(table[4].accuracy, QStringLiteral("1.5%"));
}

void SampleMathTest::correctionEntries_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("screen"); // separator
    QTest::addColumn<QString>("units");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<float>("first"); // volume, mass, or SI value
    QTest::addColumn<float>("second"); // CGS value
    const float none = 0;
    // Numbers are read with the screen separator only: 7,5 is accepted on a comma screen and
    // refused on a period one.
    QTest::newRow("volume 7.5") << "volume"
                                << "7.5"
                                << "."
                                << "" << true << 7.5f << none;
    QTest::newRow("volume 7,5 on a comma screen") << "volume"
                                                  << "7,5"
                                                  << ","
                                                  << "" << true << 7.5f << none;
    QTest::newRow("volume 7,5 on a period screen") << "volume"
                                                   << "7,5"
                                                   << "."
                                                   << "" << false << none << none;
    // A volume must be above zero and fit a float, so 1e-50 and 1e39 are refused along with text
    // and blanks.
    QTest::newRow("volume 0") << "volume"
                              << "0"
                              << "."
                              << "" << false << none << none;
    QTest::newRow("volume -3") << "volume"
                               << "-3"
                               << "."
                               << "" << false << none << none;
    QTest::newRow("volume empty") << "volume"
                                  << ""
                                  << "."
                                  << "" << false << none << none;
    QTest::newRow("volume text") << "volume"
                                 << "ten"
                                 << "."
                                 << "" << false << none << none;
    QTest::newRow("volume too small for a float") << "volume"
                                                  << "1e-50"
                                                  << "."
                                                  << "" << false << none << none;
    QTest::newRow("volume too large for a float") << "volume"
                                                  << "1e39"
                                                  << "."
                                                  << "" << false << none << none;
    QTest::newRow("mass 0") << "mass"
                            << "0"
                            << "."
                            << "" << false << none << none;
    // Mass refuses 0 but accepts −2, so its rule is not the same as the volume's.
    QTest::newRow("mass -2") << "mass"
                             << "-2"
                             << "."
                             << "" << true << -2.0f << none;
    QTest::newRow("mass 4.25") << "mass"
                               << "4.25"
                               << "."
                               << "" << true << 4.25f << none;
    QTest::newRow("mass empty") << "mass"
                                << ""
                                << "."
                                << "" << false << none << none;
    QTest::newRow("mass text") << "mass"
                               << "abc"
                               << "."
                               << "" << false << none << none;
    // A container K is converted with the factor 1.256: typed in SI, CGS = SI / 1.256; typed in
    // CGS, SI = CGS × 1.256.
    QTest::newRow("container -0.69 SI") << "container"
                                        << "-0.69"
                                        << "."
                                        << "SI" << true << -0.69f << float(-0.69 / 1.256);
    QTest::newRow("container -0.55 CGS") << "container"
                                         << "-0.55"
                                         << "."
                                         << "CGS" << true << float(-0.55 * 1.256) << -0.55f;
    QTest::newRow("container -0,55 CGS on a comma screen")
        << "container"
        << "-0,55"
        << ","
        << "CGS" << true << float(-0.55 * 1.256) << -0.55f;
    // "0" as typed is accepted as zero, while "0.0" and "-0" are refused.
    QTest::newRow("container 0") << "container"
                                 << "0"
                                 << "."
                                 << "SI" << true << 0.0f << 0.0f;
    QTest::newRow("container 0.0") << "container"
                                   << "0.0"
                                   << "."
                                   << "SI" << false << none << none;
    QTest::newRow("container -0") << "container"
                                  << "-0"
                                  << "."
                                  << "SI" << false << none << none;
    QTest::newRow("container empty") << "container"
                                     << ""
                                     << "."
                                     << "SI" << false << none << none;
    QTest::newRow("container text") << "container"
                                    << "x"
                                    << "."
                                    << "CGS" << false << none << none;
}

void SampleMathTest::correctionEntries()
{
    QFETCH(QString, kind);
    QFETCH(QString, typed);
    QFETCH(QString, screen);
    QFETCH(QString, units);
    QFETCH(bool, accepted);
    QFETCH(float, first);
    QFETCH(float, second);
    AppState state;
    // Only the screen separator is set, as the rows vary nothing else in the state.
    state.DecimalSeparatorScreen = screen;
    if (kind == QLatin1String("volume")) {
        const auto volume = CorrectionInputs::containerVolume(state, typed);
        QCOMPARE(volume.has_value(), accepted);
        if (volume)
            QCOMPARE(*volume, first);
    } else if (kind == QLatin1String("mass")) {
        const auto mass = CorrectionInputs::containerMass(state, typed);
        QCOMPARE(mass.has_value(), accepted);
        if (mass)
            QCOMPARE(*mass, first);
    } else {
        // The units are passed along with the text rather than read from the state.
        const auto k = CorrectionInputs::containerSusceptibility(state, typed, units);
        QCOMPARE(k.has_value(), accepted);
        if (k) {
            QCOMPARE(k->si, first);
            // Both unit forms come back together, the typed one and the converted one.
            QCOMPARE(k->cgs, second);
        }
    }
}

void SampleMathTest::sampleEntries_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("entry");
    const int valid = int(CorrectionInputs::Entry::Valid);
    const int empty = int(CorrectionInputs::Entry::Empty);
    const int invalid = int(CorrectionInputs::Entry::Invalid);
    // The container weighs 3.5 g.
    QTest::newRow("weight above the container") << "weight"
                                                << "3.51" << valid;
    QTest::newRow("weight of the container") << "weight"
                                             << "3.5" << invalid;
    QTest::newRow("weight below the container") << "weight"
                                                << "2" << invalid;
    QTest::newRow("weight empty") << "weight"
                                  << "" << empty;
    QTest::newRow("weight text") << "weight"
                                 << "heavy" << invalid;
    QTest::newRow("fill 25") << "fill"
                             << "25" << valid;
    QTest::newRow("fill 1") << "fill"
                            << "1" << valid;
    QTest::newRow("fill 12.5") << "fill"
                               << "12.5" << valid;
    QTest::newRow("fill 25.5") << "fill"
                               << "25.5" << invalid;
    QTest::newRow("fill 0.5") << "fill"
                              << "0.5" << invalid;
    QTest::newRow("fill empty") << "fill"
                                << "" << empty;
    QTest::newRow("fill text") << "fill"
                               << "full" << invalid;
}

void SampleMathTest::sampleEntries()
{
    QFETCH(QString, kind);
    QFETCH(QString, typed);
    QFETCH(int, entry);
    AppState state;
    state.ContainerWeight = 3.5f;
    if (kind == QLatin1String("weight")) {
        QCOMPARE(int(CorrectionInputs::sampleWeight(state, typed)), entry);
        return;
    }
    // The height starts at −1 so that a value never written back shows up against a parsed number.
    double height = -1;
    QCOMPARE(int(CorrectionInputs::fillHeight(state, typed, &height)), entry);
    // The height read is handed back whenever the text is a number.
    if (const auto number = screenToNumber(state, typed))
        QCOMPARE(height, *number);
}

void SampleMathTest::zeroJob_data()
{
    QTest::addColumn<bool>("reset");
    QTest::addColumn<bool>("resetFails");
    QTest::addColumn<bool>("zeroFails");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<bool>("zeroed");
    // Without a reset only the zero is called; a failed reset stops before the zero, and any
    // failure leaves the meter not zeroed.
    QTest::newRow("zero") << false << false << false << QStringList { "zero" } << true;
    QTest::newRow("reset and zero")
        << true << false << false << QStringList { "reset", "zero" } << true;
    QTest::newRow("failed reset: no zero")
        << true << true << false << QStringList { "reset" } << false;
    QTest::newRow("failed zero") << false << false << true << QStringList { "zero" } << false;
    QTest::newRow("reset, failed zero")
        << true << false << true << QStringList { "reset", "zero" } << false;
}

void SampleMathTest::zeroJob()
{
    // The reset and the zero run one after the other as jobs, each started
    // when the one before has ended; the baseline is set (or MeterZeroed
    // cleared) before the one finished().
    QFETCH(bool, reset);
    QFETCH(bool, resetFails);
    QFETCH(bool, zeroFails);
    QFETCH(QStringList, calls);
    QFETCH(bool, zeroed);
    FakeClock clock;
    // The clock starts at 500 and the baseline time checked below counts 10 s per meter call, so a
    // zero after a reset ends at 520.
    clock.set(500);
    FakeMeter meter(&clock);
    // Blocking calls are set to fail so only the job path can zero the meter, and held jobs wait
    // until finishJob releases them one at a time.
    meter.blockingCallsFail = true;
    meter.holdJobs = true;
    meter.secondsPerCall = 10;
    meter.resetFails = resetFails;
    meter.zeroFails = zeroFails;
    AppState state;
    state.BaselineAir = 3;
    state.BaselineTime = 100;
    // MeterZeroed starts opposite to the expected end, so the check below sees it change.
    state.MeterZeroed = !zeroed;
    QList<MeterResult> results;
    // The QPointer clears itself when the job is deleted, which the last check relies on.
    QPointer<MeterJob> job = startZeroWithBaseline(meter, clock, state, reset);
    QObject::connect(job, &MeterJob::finished,
        [&results](const MeterResult &result) { results.append(result); });
    job->start();
    // Before each release the calls so far equal the step, exactly one job is held and nothing has
    // finished, so each step starts only after the one before ended.
    for (int step = 0; step < calls.size(); ++step) {
        QCOMPARE(meter.calls.size(), step);
        QCOMPARE(meter.heldJobs(), 1);
        QVERIFY(results.isEmpty());
        meter.finishJob();
    }
    QCOMPARE(meter.heldJobs(), 0);
    QCOMPARE(meter.calls, calls);
    QCOMPARE(results.size(), 1);
    QCOMPARE(results.first().ok, zeroed);
    QCOMPARE(state.MeterZeroed, zeroed);
    // On success the baseline air becomes 0; on failure the air and its time keep 3 and 100.
    QCOMPARE(state.BaselineAir, zeroed ? 0.0f : 3.0f);
    // The baseline starts when the zero completed.
    QCOMPARE(state.BaselineTime, zeroed ? 500.0 + 10 * calls.size() : 100.0);
    // Deferred deletes are delivered by hand, as no event loop runs inside the test; after that
    // the job must be gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!job);
}

void SampleMathTest::zeroJobGoesWithItsMeter()
{
    // A meter that goes away with the reset under way takes the whole job with
    // it: nothing finishes, and nothing is left behind.
    FakeClock clock;
    // Held in a unique_ptr so reset() below can destroy the meter while the reset job is still
    // held.
    auto meter = std::make_unique<FakeMeter>(&clock);
    meter->holdJobs = true;
    AppState state;
    bool finished = false;
    QPointer<MeterJob> job = startZeroWithBaseline(*meter, clock, state, true);
    QObject::connect(job, &MeterJob::finished, [&finished] { finished = true; });
    job->start();
    QCOMPARE(meter->heldJobs(), 1);
    // Destroying the meter must delete the job with it, clearing the QPointer, without finished
    // ever firing.
    meter.reset();
    QVERIFY(!job);
    QVERIFY(!finished);
}

void SampleMathTest::batchPhaseControls_data()
{
    using BatchCommand::Phase;
    // Phase can be a column type only because of the Q_DECLARE_METATYPE above.
    QTest::addColumn<Phase>("phase");
    // Window enabled, meter busy (Start Measurement does nothing, Close is
    // refused).
    QTest::addColumn<QString>("controls");
    // Idle is the only row with the window enabled and the meter free.
    QTest::newRow("Idle") << Phase::Idle << "10";
    QTest::newRow("OpeningZero") << Phase::OpeningZero << "01";
    QTest::newRow("OfferedZero") << Phase::OfferedZero << "01";
    QTest::newRow("RangeZero") << Phase::RangeZero << "01";
    QTest::newRow("FrequencyZero") << Phase::FrequencyZero << "01";
}

void SampleMathTest::batchPhaseControls()
{
    QFETCH(BatchCommand::Phase, phase);
    QFETCH(QString, controls);
    const BatchCommand::Controls c = BatchCommand::controlsFor(phase);
    QString shown;
    // Builds a two-character code, window first and busy second, so "10" reads enabled and not
    // busy.
    for (bool on : { c.windowEnabled, c.meterBusy })
        shown += on ? QLatin1Char('1') : QLatin1Char('0');
    QCOMPARE(shown, controls);
    // Each row's tag doubles as the expected phase name, so renaming a row means renaming the
    // phase too.
    QCOMPARE(BatchCommand::phaseName(phase), QString::fromLatin1(QTest::currentDataTag()));
}

// QTEST_GUILESS_MAIN creates a QCoreApplication without widgets, which the posted deferred deletes
// in the zero tests need.
QTEST_GUILESS_MAIN(SampleMathTest)
#include "tst_samplemath.moc"
