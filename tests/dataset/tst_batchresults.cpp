#include "dataset/ColumnStatistics.h"
#include "dataset/DataSetModel.h"
#include "dataset/FrequencyDependence.h"

#include <QTest>

#include <cmath>
#include <limits>

Q_DECLARE_METATYPE(ReadingSpread)
Q_DECLARE_METATYPE(std::vector<double>)

// What a batch's values say: the statistics of a column, the uncertainty of an
// fd% and its band. Every expected figure is worked out by hand (in the
// comments) from the formulas, not by the code under test.

namespace FD = FrequencyDependence;

class BatchResultsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void resolutionIsHalfTheLastDigit_data();
    void resolutionIsHalfTheLastDigit();
    void uncertainty_data();
    void uncertainty();
    void uncertaintyOfAModelRow();
    void toolTipText();
    void bandAtEachLimit_data();
    void bandAtEachLimit();
    void statistics_data();
    void statistics();
    void columnNumbersComeFromTheNumberForms();
};

void BatchResultsTest::resolutionIsHalfTheLastDigit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<double>("expected"); // NaN: none

    QTest::newRow("one decimal") << "12.0"
                                 << "." << 0.05;
    QTest::newRow("two decimals") << "0.45"
                                  << "." << 0.005;
    QTest::newRow("whole number") << "12"
                                  << "." << 0.5;
    QTest::newRow("negative") << "-0.4"
                              << "." << 0.05;
    QTest::newRow("comma") << "12,0"
                           << "," << 0.05;
    // The period is not the separator here: not a number.
    QTest::newRow("other separator") << "12.0"
                                     << "," << qQNaN();
    QTest::newRow("empty") << ""
                           << "." << qQNaN();
    QTest::newRow("text") << "-"
                          << "." << qQNaN();
}

void BatchResultsTest::resolutionIsHalfTheLastDigit()
{
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(double, expected);
    const std::optional<double> r = FD::resolution(text, separator);
    if (std::isnan(expected)) {
        QVERIFY(!r);
        return;
    }
    QVERIFY(r);
    QVERIFY(qAbs(*r - expected) < 1e-12);
}

void BatchResultsTest::uncertainty_data()
{
    QTest::addColumn<QString>("lf");
    QTest::addColumn<ReadingSpread>("lfSpread");
    QTest::addColumn<QString>("hf");
    QTest::addColumn<ReadingSpread>("hfSpread");
    QTest::addColumn<bool>("computed");
    QTest::addColumn<double>("percent");
    QTest::addColumn<double>("uncertainty");
    QTest::addColumn<double>("difference");
    QTest::addColumn<bool>("uncertain");

    const ReadingSpread one { 1, 0 };
    // u(fd) = (100 / |LF|) √((HF / LF)² u(LF)² + u(HF)²)
    //
    // LF 12.0, HF 11.4, one reading each: u = 0.05 each.
    // fd = 100 × 0.6 / 12 = 5.00
    // u = 8.3333 × √(0.95² × 0.0025 + 0.0025) = 8.3333 × 0.05 × √1.9025 = 0.5747
    QTest::newRow("12.0 / 11.4") << "12.0" << one << "11.4" << one << true << 5.0 << 0.574713 << 0.6
                                 << false;
    // The example, a weak sample: LF 0.4, HF 1.3.
    // fd = 100 × (−0.9) / 0.4 = −225.00
    // u = 250 × √(3.25² × 0.0025 + 0.0025) = 250 × 0.05 × √11.5625 = 42.5046
    QTest::newRow("0.4 / 1.3") << "0.4" << one << "1.3" << one << true << -225.0 << 42.504596
                               << -0.9 << true;
    // Several readings: LF averaged from 3 with a standard deviation of 0.2,
    // larger than its 0.05 resolution; HF one reading.
    // fd = 100 × 1 / 20 = 5.00
    // u = 5 × √(0.95² × 0.04 + 0.0025) = 5 × √0.0386 = 0.9823, just unmarked
    QTest::newRow("LF spread 0.2") << "20.0" << ReadingSpread { 3, 0.2 } << "19.0" << one << true
                                   << 5.0 << 0.982344 << 1.0 << false;
    // HF from 2 readings, 0.1 apart from their mean as well:
    // u = 5 × √(0.0361 + 0.01) = 5 × √0.0461 = 1.0735, marked
    QTest::newRow("both spread") << "20.0" << ReadingSpread { 3, 0.2 } << "19.0"
                                 << ReadingSpread { 2, 0.1 } << true << 5.0 << 1.073546 << 1.0
                                 << true;
    // A spread below the resolution, and a lone reading's spread, do not count:
    // as 12.0 / 11.4 above.
    QTest::newRow("spread below resolution")
        << "12.0" << ReadingSpread { 4, 0.03 } << "11.4" << ReadingSpread { 1, 0.3 } << true << 5.0
        << 0.574713 << 0.6 << false;
    // A file's values have no spread (count 0).
    QTest::newRow("no spread") << "12.0" << ReadingSpread() << "11.4" << ReadingSpread() << true
                               << 5.0 << 0.574713 << 0.6 << false;
    // Two decimals: u = 0.005 each, a tenth of the one-decimal case.
    QTest::newRow("two decimals") << "12.00" << one << "11.40" << one << true << 5.0 << 0.0574713
                                  << 0.6 << false;
    // Negative values: fd = 100 × (−1) / (−5) = 20.00
    // u = 20 × √(0.8² × 0.0025 + 0.0025) = 20 × 0.05 × √1.64 = 1.2806
    QTest::newRow("negative") << "-5.0" << one << "-4.0" << one << true << 20.0 << 1.280625 << -1.0
                              << true;
    QTest::newRow("LF 0") << "0.0" << one << "1.3" << one << false << 0.0 << 0.0 << 0.0 << false;
    QTest::newRow("HF empty") << "12.0" << one << "" << ReadingSpread() << false << 0.0 << 0.0
                              << 0.0 << false;
    QTest::newRow("LF empty") << "" << ReadingSpread() << "11.4" << one << false << 0.0 << 0.0
                              << 0.0 << false;
}

void BatchResultsTest::uncertainty()
{
    QFETCH(QString, lf);
    QFETCH(ReadingSpread, lfSpread);
    QFETCH(QString, hf);
    QFETCH(ReadingSpread, hfSpread);
    QFETCH(bool, computed);
    QFETCH(double, percent);
    QFETCH(double, uncertainty);
    QFETCH(double, difference);
    QFETCH(bool, uncertain);

    const std::optional<FD::Result> r
        = FD::ofCells(lf, lfSpread, hf, hfSpread, QStringLiteral("."));
    QCOMPARE(bool(r), computed);
    if (!r)
        return;
    QVERIFY2(qAbs(r->percent - percent) < 1e-9, qPrintable(QString::number(r->percent)));
    QVERIFY2(
        qAbs(r->uncertainty - uncertainty) < 1e-6, qPrintable(QString::number(r->uncertainty)));
    QVERIFY(qAbs(r->difference - difference) < 1e-9);
    QCOMPARE(r->uncertain(), uncertain);
}

// A QM5D row read from the model: its LF and HF cells (number forms, here with a
// decimal comma) and the spreads kept beside them.
void BatchResultsTest::uncertaintyOfAModelRow()
{
    DataSetModel model(5);
    model.setRows(3);
    model.setNumber(1, FD::LFColumn, QStringLiteral("20,0"), QStringLiteral("20.0"));
    model.setNumber(1, FD::HFColumn, QStringLiteral("19,0"), QStringLiteral("19.0"));
    model.setReadingSpread(1, FD::LFColumn, { 3, 0.2 });
    model.setReadingSpread(1, FD::HFColumn, { 2, 0.1 });
    const std::optional<FD::Result> r = FD::ofRow(model, 1, QStringLiteral(","));
    QVERIFY(r);
    QVERIFY(qAbs(r->uncertainty - 1.073546) < 1e-6);
    // LF written again (measured again, its spread not yet given): the old
    // spread goes with the old value.
    // u = 5 × √(0.95² × 0.0025 + 0.01) = 5 × √0.01225625 = 0.55354
    model.setNumber(1, FD::LFColumn, QStringLiteral("20,0"), QStringLiteral("20.0"));
    QVERIFY(qAbs(FD::ofRow(model, 1, QStringLiteral(","))->uncertainty - 0.553540) < 1e-6);
    // A row with its LF only, and a spare row.
    model.setNumber(2, FD::LFColumn, QStringLiteral("5,0"), QStringLiteral("5.0"));
    QVERIFY(!FD::ofRow(model, 2, QStringLiteral(",")));
    QVERIFY(!FD::ofRow(model, 3, QStringLiteral(",")));
}

void BatchResultsTest::toolTipText()
{
    FD::Result r;
    r.percent = 4.6329;
    r.uncertainty = 0.2751;
    QCOMPARE(FD::toolTip(r, QStringLiteral(".")), QString::fromUtf8("4.63 \u00B1 0.28 %"));
    r.percent = -225;
    r.uncertainty = 42.504596;
    QCOMPARE(FD::toolTip(r, QStringLiteral(",")), QString::fromUtf8("-225,00 \u00B1 42,50 %"));
}

void BatchResultsTest::bandAtEachLimit_data()
{
    QTest::addColumn<double>("percent");
    QTest::addColumn<int>("band");
    QTest::addColumn<QString>("range");

    // Each band holds its lower limit.
    QTest::newRow("-225") << -225.0 << 0 << "below 2 %";
    QTest::newRow("1.99") << 1.99 << 0 << "below 2 %";
    QTest::newRow("2") << 2.0 << 1 << QString::fromUtf8("2\u201310 %");
    QTest::newRow("9.99") << 9.99 << 1 << QString::fromUtf8("2\u201310 %");
    QTest::newRow("10") << 10.0 << 2 << QString::fromUtf8("10\u201314 %");
    QTest::newRow("13.99") << 13.99 << 2 << QString::fromUtf8("10\u201314 %");
    QTest::newRow("14") << 14.0 << 3 << "above 14 %";
    QTest::newRow("225") << 225.0 << 3 << "above 14 %";
}

void BatchResultsTest::bandAtEachLimit()
{
    QFETCH(double, percent);
    QFETCH(int, band);
    QFETCH(QString, range);
    QCOMPARE(FD::bandOf(percent), band);
    QCOMPARE(FD::bands().at(size_t(band)).range, range);
    // The bands cover every value without a gap.
    for (size_t i = 1; i < FD::bands().size(); ++i)
        QCOMPARE(FD::bands().at(i).from, FD::bands().at(i - 1).to);
}

void BatchResultsTest::statistics_data()
{
    QTest::addColumn<std::vector<double>>("values");
    QTest::addColumn<int>("n");
    QTest::addColumn<double>("mean");
    QTest::addColumn<double>("stdDev"); // NaN: none
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");

    QTest::newRow("none") << std::vector<double> {} << 0 << 0.0 << qQNaN() << 0.0 << 0.0;
    QTest::newRow("single") << std::vector<double> { 4.5 } << 1 << 4.5 << qQNaN() << 4.5 << 4.5;
    // Mean 2.5; squares of the deviations 2.25 + 0.25 + 0.25 + 2.25 = 5;
    // s = √(5 / 3) = 1.290994
    QTest::newRow("1 to 4") << std::vector<double> { 3, 1, 4, 2 } << 4 << 2.5 << 1.2909944 << 1.0
                            << 4.0;
    // Values far from zero, 0.1 apart: s = √((0.01 + 0 + 0.01) / 2) = 0.1. The
    // mean of squares less the square of the mean would lose it.
    QTest::newRow("far from zero") << std::vector<double> { 1e8 + 0.1, 1e8 + 0.2, 1e8 + 0.3 } << 3
                                   << 1e8 + 0.2 << 0.1 << 1e8 + 0.1 << 1e8 + 0.3;
    QTest::newRow("negative") << std::vector<double> { -0.4, -2.0 } << 2 << -1.2 << 1.1313708
                              << -2.0 << -0.4;
}

void BatchResultsTest::statistics()
{
    QFETCH(std::vector<double>, values);
    QFETCH(int, n);
    QFETCH(double, mean);
    QFETCH(double, stdDev);
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    const ColumnStatistics s = ColumnStatistics::of(values);
    QCOMPARE(s.n, n);
    QVERIFY(qAbs(s.mean - mean) < 1e-6);
    QCOMPARE(bool(s.stdDev), !std::isnan(stdDev));
    if (s.stdDev)
        QVERIFY2(qAbs(*s.stdDev - stdDev) < 1e-6, qPrintable(QString::number(*s.stdDev)));
    QCOMPARE(s.minimum, minimum);
    QCOMPARE(s.maximum, maximum);
}

// The numbers come from the number forms: the shown texts of this column carry
// another separator (the screen's was changed) and a "-" the sum would misread.
void BatchResultsTest::columnNumbersComeFromTheNumberForms()
{
    DataSetModel model(2);
    model.setRows(6);
    model.setText(1, 0, QStringLiteral("S1"));
    model.setNumber(1, 1, QStringLiteral("12,3"), QStringLiteral("12.3"));
    model.setNumber(2, 1, QStringLiteral("-0,4"), QStringLiteral("-0,4"));
    model.setText(3, 1, QStringLiteral("-"));
    model.setNumber(4, 1, QStringLiteral("1234,5"), QStringLiteral("1234.5"));
    // Rows 5 and 6 are spare rows.
    QCOMPARE(
        columnNumbers(model, 1, QStringLiteral(",")), (std::vector<double> { 12.3, -0.4, 1234.5 }));
    const ColumnStatistics s = ColumnStatistics::of(columnNumbers(model, 1, QStringLiteral(",")));
    QCOMPARE(s.n, 3);
    QCOMPARE(s.minimum, -0.4);
    QCOMPARE(s.maximum, 1234.5);
    // The reference column holds no number.
    QCOMPARE(columnNumbers(model, 0, QStringLiteral(",")).size(), size_t(0));
}

QTEST_GUILESS_MAIN(BatchResultsTest)
#include "tst_batchresults.moc"
