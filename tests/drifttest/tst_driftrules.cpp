/*
 * Checks the drift test's pure rules, free of windows and meter, through Qt's data-driven tests:
 * each `_data` slot lists rows that the slot of the same name fetches and checks against one rule
 * function. The rules cover which controls each phase enables, how the chart's value and time axes
 * widen as readings arrive, how an elapsed time becomes cell text and back into a chart number,
 * and how many table rows a reading needs and which row sits on top.
 */
#include "app/AppState.h"
#include "app/NumberText.h"
#include "drifttest/DriftTestRules.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace DriftTest;

namespace {
// Stands for a reading that failed and has no value.
const double NaN = std::numeric_limits<double>::quiet_NaN();

// The data menus as "-" when the phase leaves them as they were.
QString controlsText(const Controls &c)
{
    // Seven characters: the six flags in this order, then the data menus, e.g. Ready gives
    // "1101101".
    QString s;
    for (bool on : { c.window, c.start, c.stop, c.close, c.tableTakesInput, c.noDropPointer })
        s += on ? QLatin1Char('1') : QLatin1Char('0');
    // The data menus are optional; unset means the phase leaves them alone and prints "-".
    s += !c.dataMenus ? QLatin1Char('-') : *c.dataMenus ? QLatin1Char('1') : QLatin1Char('0');
    return s;
}
} // namespace

class DriftRulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void controlsOfEachPhase_data();
    void controlsOfEachPhase();
    void verticalLimit_data();
    void verticalLimit();
    void timeAxisMax_data();
    void timeAxisMax();
    void cellTexts_data();
    void cellTexts();
    void tableRows_data();
    void tableRows();
};

void DriftRulesTest::controlsOfEachPhase_data()
{
    // Held as int for the data table and cast back with Phase(phase) in the test slot.
    QTest::addColumn<int>("phase");
    // The window, Start, Stop, Close, table takes input, no-drop pointer, main
    // window's data menus and Close.
    QTest::addColumn<QString>("controls");
    // The meter resets and zeroes: nothing of the window takes input (and a
    // close is refused), the main window's menus stay as they were.
    QTest::newRow("Zeroing") << int(Phase::Zeroing) << "000010-";
    QTest::newRow("Ready") << int(Phase::Ready) << "1101101";
    // Running leaves only the window and Stop on, shows the no-drop pointer and turns the data
    // menus off.
    QTest::newRow("Running") << int(Phase::Running) << "1010010";
    QTest::newRow("Stopping") << int(Phase::Stopping) << "1000110";
    QTest::newRow("Stopped") << int(Phase::Stopped) << "1101101";
    // The end of a run leaves Stop enabled and the table locked.
    QTest::newRow("Completed") << int(Phase::Completed) << "1111001";
}

void DriftRulesTest::controlsOfEachPhase()
{
    QFETCH(int, phase);
    QFETCH(QString, controls);
    QCOMPARE(controlsText(controlsFor(Phase(phase))), controls);
}

void DriftRulesTest::verticalLimit_data()
{
    QTest::addColumn<double>("limit");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("widened");
    // The rows show the limit rising to the reading's magnitude and never falling: 25 with -30
    // gives 30, 30 with 12 stays 30.
    QTest::newRow("inside") << 10.0 << 9.9 << 10.0;
    QTest::newRow("at the limit") << 10.0 << -10.0 << 10.0;
    QTest::newRow("above") << 10.0 << 25.0 << 25.0;
    QTest::newRow("below") << 25.0 << -30.0 << 30.0;
    QTest::newRow("never narrows") << 30.0 << 12.0 << 30.0;
    // A missing reading leaves the limit as it was.
    QTest::newRow("missing reading") << 10.0 << NaN << 10.0;
}

void DriftRulesTest::verticalLimit()
{
    QFETCH(double, limit);
    QFETCH(double, value);
    QFETCH(double, widened);
    QCOMPARE(widenedVerticalLimit(limit, value), widened);
}

void DriftRulesTest::timeAxisMax_data()
{
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("elapsed");
    QTest::addColumn<double>("widened");
    QTest::newRow("start") << 10.0 << 0.0 << 10.0;
    QTest::newRow("at the end") << 10.0 << 10.0 << 10.0;
    // Only an elapsed time past the end widens the axis, to ten seconds beyond it: 10.5 gives
    // 20.5, 21.0 gives 31.0.
    QTest::newRow("past it") << 10.0 << 10.5 << 20.5;
    QTest::newRow("past a wider one") << 20.5 << 21.0 << 31.0;
}

void DriftRulesTest::timeAxisMax()
{
    QFETCH(double, max);
    QFETCH(double, elapsed);
    QFETCH(double, widened);
    QCOMPARE(widenedTimeAxisMax(max, elapsed), widened);
}

void DriftRulesTest::cellTexts_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("timeText");
    QTest::addColumn<double>("timeOnChart");
    // Time text has one decimal in the locale separator; the chart number is read back from the
    // screen text, so it is 1.5 whatever the separators.
    QTest::newRow("start") << "."
                           << "." << 0.0 << "0.0" << 0.0;
    QTest::newRow("half goes up") << "."
                                  << "." << 1.25 << "1.3" << 1.3;
    // In single precision 0.05 is a hair above 0.05 and reads as 0.05.
    QTest::newRow("single precision") << "."
                                      << "." << 0.05 << "0.1" << 0.1;
    QTest::newRow("long run") << "."
                              << "." << 3599.96 << "3600.0" << 3600.0;
    QTest::newRow("screen comma") << "."
                                  << "," << 1.5 << "1.5" << 1.5;
    QTest::newRow("locale comma") << ","
                                  << "." << 1.5 << "1,5" << 1.5;
}

void DriftRulesTest::cellTexts()
{
    QFETCH(QString, locale);
    QFETCH(QString, screen);
    QFETCH(double, seconds);
    QFETCH(QString, timeText);
    QFETCH(double, timeOnChart);
    AppState state;
    state.LocaleSeparator = locale;
    state.DecimalSeparatorScreen = screen;
    const QString number = elapsedTimeNumberText(state, seconds);
    QCOMPARE(number, timeText);
    // What the chart takes from the cell the table shows.
    QCOMPARE(chartNumber(state, ToScreenText(state, number)), timeOnChart);
    // An empty cell, as a failed reading leaves, gives NaN on the chart.
    QVERIFY(std::isnan(chartNumber(state, QString())));
}

void DriftRulesTest::tableRows_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("topRow");
    // Rows run two past the reading with at least eight; the top row is five above it, at least
    // row 1: reading 7 gives nine rows and top row 2.
    QTest::newRow("first") << 1 << 8 << 1;
    QTest::newRow("sixth") << 6 << 8 << 1;
    QTest::newRow("seventh") << 7 << 9 << 2;
    QTest::newRow("last") << 1500 << 1502 << 1495;
}

void DriftRulesTest::tableRows()
{
    QFETCH(int, number);
    QFETCH(int, rows);
    QFETCH(int, topRow);
    QCOMPARE(tableRowsFor(number), rows);
    QCOMPARE(topRowFor(number), topRow);
}

QTEST_MAIN(DriftRulesTest)
#include "tst_driftrules.moc"
