// The measure's reply wait when handling events takes long: a modal dialog
// opened from the main window (About, Change Number Format) runs its own event
// loop inside the wait and holds it for as long as it stays open.

#include "MeterRig.h"

#include <QTest>

class MeterReplyWaitTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void replyReceivedWhileEventsTookLongIsRead();
    void noReplyWhileEventsTookLongTimesOut();
};

void MeterReplyWaitTest::replyReceivedWhileEventsTookLongIsRead()
{
    MeterRig rig;
    rig.state.ActiveSensor = QStringLiteral("QM5T");
    rig.answer("  12.3\r\n", 0.3);
    bool held = false;
    rig.timeline.onUserEvents = [&] {
        // Once "MR" is out: the dialog stays open for half a minute, and the
        // reply arrives meanwhile.
        if (!held && rig.port.writes.size() == 2) {
            held = true;
            rig.clock.advance(30.0);
        }
    };
    QCOMPARE(rig.meter->MeasureMeter(), std::optional<double>(12.3));
    QVERIFY(held);
    QVERIFY(rig.prompter.asked.isEmpty());
    QCOMPARE(rig.meter->lastOutcome(), MeterProtocol::Outcome::Ok);
    QVERIFY(!rig.port.isOpen());
}

void MeterReplyWaitTest::noReplyWhileEventsTookLongTimesOut()
{
    MeterRig rig;
    bool held = false;
    rig.timeline.onUserEvents = [&] {
        if (!held && rig.port.writes.size() == 2) {
            held = true;
            rig.clock.advance(30.0);
        }
    };
    rig.prompter.answer(PromptAnswer::Ok,
        [](const Prompt &p) { QCOMPARE(p.title, QStringLiteral("Communications Error")); });
    QCOMPARE(rig.meter->MeasureMeter(), std::nullopt);
    QCOMPARE(rig.meter->lastOutcome(), MeterProtocol::Outcome::TimedOut);
    QCOMPARE(rig.prompter.pending(), 0);
    QVERIFY(!rig.port.isOpen());
}

QTEST_GUILESS_MAIN(MeterReplyWaitTest)
#include "tst_meterreplywait.moc"
