// The drift-test windows on the real meter protocol, talking to a scripted
// serial port on a fake timeline: the meter settings a drift test uses whatever
// sensor was chosen, how a reading that fails shows, and Stop clicked while a
// reading pauses between its two commands. The commands run as jobs from the
// event loop, on the timeline's alarms.

#include "app/AppState.h"
#include "app/MainWindow.h"
#include "drifttest/DriftTestWindow.h"
#include "meter/MeterProtocol.h"
#include "sample/DataGrid.h"
#include "support/DriftTestBench.h"
#include "support/FakeTimeline.h"
#include "support/ScriptedSerialPort.h"

#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

namespace {

const QList<ScriptedSerialPort::Chunk> Reply { { 0.3, QByteArrayLiteral("  12.3\r\n") } };

struct Bench : DriftTestBench {
    FakeTimeline timeline { clock };
    ScriptedSerialPort port { timeline };
    std::unique_ptr<MeterProtocol> protocol;
    // Readings (by number) the meter does not answer.
    QSet<int> silent;

    Bench()
    {
        state.Com = 3;
        state.ComDevice3 = QStringLiteral("/dev/ttyTEST3");
        makeWindow();
        // The meter's commands run as jobs on the timeline's alarms, from the
        // event loop; the blocking calls, which would wait through the
        // timeline as a Waiter, are never made (noNestedWaits).
        protocol = std::make_unique<MeterProtocol>(window->context(), port, timeline, &timeline);
        timeline.runInEventLoop(true);
        window->setMeter(protocol.get());
        port.replyTo("MR", Reply);
    }
    ~Bench()
    {
        QCOMPARE(prompter.pending(), 0);
        // No command waited through the Waiter, that is in an event loop of
        // its own.
        QCOMPARE(timeline.calls.size(), 0);
    }

    // Scripts the meter for each reading as its row begins.
    void scriptReadings()
    {
        QObject::connect(table()->model(), &QAbstractItemModel::dataChanged, table(),
            [this](const QModelIndex &from) {
                if (from.column() == 0)
                    port.replyTo("MR",
                        silent.contains(from.row() + 1) ? QList<ScriptedSerialPort::Chunk> {}
                                                        : Reply);
            });
    }
    // Presses Stop while reading `number` is under way.
    void stopDuring(int number)
    {
        timeline.onUserEvents = [this, number] {
            auto *stop = test()->findChild<QPushButton *>(QStringLiteral("Command1"));
            if (table()->text(number, 0) == QString::number(number) && stop->isEnabled())
                stop->click();
        };
    }
    int writes(const QByteArray &command) const { return int(port.writes.count(command)); }
};

} // namespace

class DriftMeterLinkTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void qm5wEntryUsesDriftTestSettings();
    void failedReadingsShowOneMessageEach();
    void stopClickedDuringPauseStopsTheRun();
    void runHoldsThePortUntilItEnds();
};

void DriftMeterLinkTest::qm5wEntryUsesDriftTestSettings()
{
    Bench b;
    // Settings that would give short waits and no scaling, were they used.
    b.state.QM5WUnits = QStringLiteral("CGS");
    b.state.QM5WRange = 1.0f;
    b.state.DTUnits = QStringLiteral("SI");
    b.state.DTRange = 0.1f;
    const double before = b.clock.now();
    DriftTestWindow *test = b.openTest("mnuDriftQM5W");
    QVERIFY(test);
    QCOMPARE(b.state.ActiveSensor, QStringLiteral("DriftTest - QM5W"));
    // Reset and zero each waited 12 × 1.256 s and one more second, as "DTUnits"
    // and "DTRange" say (the QM5W's own settings would have waited 1.75 s).
    const double opening = b.clock.now() - before;
    QVERIFY2(
        opening >= 2 * 16.072 && opening < 2 * 16.072 + 0.1, qPrintable(QString::number(opening)));
    QCOMPARE(b.writes("TR"), 1);
    QCOMPARE(b.writes("ZR"), 1);

    // Readings are scaled by "DTRange": 12.3 × 0.1.
    b.stopDuring(2);
    QVERIFY(b.runToEnd());
    QCOMPARE(b.state.MeasurementCount, qint16(2));
    QCOMPARE(b.table()->text(1, 2), QStringLiteral("1.2"));
    QCOMPARE(b.table()->text(2, 2), QStringLiteral("1.2"));
    QCOMPARE(b.reported.size(), 2);
    QCOMPARE(float(b.reported.last().value_or(qQNaN())), 1.23f);
    QCOMPARE(b.writes("T"), 2);
    QCOMPARE(b.writes("MR"), 2);
    QCOMPARE(b.window->instructions(), QStringLiteral("Drift test completed"));
}

void DriftMeterLinkTest::failedReadingsShowOneMessageEach()
{
    Bench b;
    DriftTestWindow *test = b.openTest("mnuDriftQM5D");
    QVERIFY(test);
    b.silent = { 2, 4, 5 };
    b.scriptReadings();
    const auto timeOut = [](const Prompt &p) {
        QCOMPARE(p.title, QStringLiteral("Communications Error"));
        QCOMPARE(p.text,
            QStringLiteral(
                "No response from meter (time expiry)\r\n\r\nCheck connections and try again"));
    };
    for (int i = 0; i < 3; ++i)
        b.prompter.answer(PromptAnswer::Ok, timeOut);
    QVERIFY(b.runToEnd());

    // Each silent reading was reported once and left no value; the run went on
    // after the first and ended at the second failure in a row.
    QCOMPARE(b.prompter.asked.size(), 2 + 3);
    QCOMPARE(b.state.MeasurementCount, qint16(5));
    QStringList values;
    for (int row = 1; row <= 5; ++row)
        values << b.table()->text(row, 2);
    QCOMPARE(values, (QStringList { "12.3", "", "12.3", "", "" }));
    QCOMPARE(b.writes("MR"), 5);
    QCOMPARE(
        b.window->instructions(), QStringLiteral("Drift test stopped after two failed readings"));
    QCOMPARE(test->phase(), DriftTest::Phase::Stopped);
    QVERIFY(!b.port.isOpen());
}

// A meter that answers at once leaves most of each reading to the pause between
// "T" and "MR": a click on Stop made then is taken at once, and the reading
// under way still ends with its "MR" and its value.
void DriftMeterLinkTest::stopClickedDuringPauseStopsTheRun()
{
    Bench b;
    b.port.replyTo("MR", { { 0.0, QByteArrayLiteral("  12.3\r\n") } });
    DriftTestWindow *test = b.openTest("mnuDriftQM5T");
    QVERIFY(test);
    auto *stop = test->findChild<QPushButton *>(QStringLiteral("Command1"));
    bool clicked = false;
    b.timeline.onUserEvents = [&] {
        if (clicked || b.table()->text(3, 0) != QLatin1String("3") || b.port.writes.last() != "T")
            return;
        QVERIFY(stop->isEnabled());
        QTest::mouseClick(stop, Qt::LeftButton);
        QCOMPARE(test->phase(), DriftTest::Phase::Stopping);
        clicked = true;
    };
    QVERIFY(b.runToEnd());
    QVERIFY(clicked);
    QCOMPARE(b.state.MeasurementCount, qint16(3));
    QCOMPARE(b.writes("MR"), 3);
    QCOMPARE(b.table()->text(3, 2), b.table()->text(2, 2));
    QVERIFY(!b.table()->text(3, 2).isEmpty());
    QCOMPARE(test->phase(), DriftTest::Phase::Stopped);
}

QTEST_MAIN(DriftMeterLinkTest)
#include "tst_driftmeterlink.moc"

// The readings of a run share one open of the port; the end of the run closes
// it, as does the failure of a reading.
void DriftMeterLinkTest::runHoldsThePortUntilItEnds()
{
    Bench b;
    DriftTestWindow *test = b.openTest("mnuDriftQM5T");
    QVERIFY(test);
    // The reset and the zero opened and closed the port.
    QCOMPARE(b.port.log().filter(QStringLiteral("open ")).size(), 2);
    QVERIFY(!b.port.isOpen());
    b.silent = { 4 };
    b.scriptReadings();
    b.stopDuring(6);
    bool heldMidRun = false;
    QObject::connect(b.protocol.get(), &MeterProtocol::measureTimedOut, test,
        [&] { heldMidRun = b.port.isOpen(); });
    b.prompter.answer(PromptAnswer::Ok);
    QVERIFY(b.runToEnd());

    QCOMPARE(b.state.MeasurementCount, qint16(6));
    QCOMPARE(b.writes("MR"), 6);
    QVERIFY(heldMidRun);
    // One open for readings 1 to 4; reading 4 timed out and closed the port,
    // reading 5 opened it again for the rest of the run.
    QCOMPARE(b.port.log().filter(QStringLiteral("open ")).size(), 2 + 2);
    QVERIFY(!b.port.isOpen());
    QCOMPARE(b.port.log().last(), QStringLiteral("close"));
}
