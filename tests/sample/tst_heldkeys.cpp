// Function keys act once per press, in every window that has them: a held key
// (auto-repeat), a key pressed again while the command it started is still
// running, and a key typed into the window's own message box start nothing more.

#include "app/AppState.h"
#include "app/StatusLine.h"
#include "meter/SerialTestDialog.h"
#include "profile/ProfileWindow.h"
#include "sample/AveragedMeasurementDialog.h"
#include "sample/BatchMeasureWindow.h"
#include "sample/QM5DContainerDialog.h"
#include "support/BatchBench.h"
#include "support/ProfileBench.h"

#include "MeterRig.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// How the second press reaches the window.
enum class Second {
    // The key held down: the press, then auto-repeated presses.
    Held,
    // Held down where the window system's repeats reach the window unmarked, as
    // a release and a press with one time stamp each (seen under Xvfb).
    HeldUnmarked,
    // Pressed again, in the window, while the first press's command runs (its
    // meter wait or its prompt).
    DuringCommand,
    // Typed into a message box of the window, while the first press's command
    // has it up.
    IntoOwnBox,
};

void sendKey(QWidget *target, int key, bool autoRepeat, quint64 timestamp = 0,
    QEvent::Type type = QEvent::KeyPress)
{
    QKeyEvent press(type, key, Qt::NoModifier, QString(), autoRepeat);
    press.setTimestamp(timestamp);
    QApplication::sendEvent(target, &press);
}

QWidget *keyTarget(QWidget *window)
{
    QWidget *focus = window->focusWidget();
    return focus ? focus : window;
}

// The first press, as a user makes it.
void press(QWidget *window, int key)
{
    sendKey(keyTarget(window), key, false, 1000);
}

// Auto-repeated presses after the first, when the key is held.
void holdOn(Second second, QWidget *window, int key)
{
    for (int i = 1; i <= 5; ++i) {
        if (second == Second::Held) {
            sendKey(keyTarget(window), key, true);
        } else if (second == Second::HeldUnmarked) {
            const quint64 at = 1000 + 40 * quint64(i);
            sendKey(keyTarget(window), key, false, at, QEvent::KeyRelease);
            sendKey(keyTarget(window), key, false, at);
        }
    }
}

// Runs inside the first press's command.
void interfere(Second second, QWidget *window, int key)
{
    switch (second) {
    case Second::Held:
    case Second::HeldUnmarked:
        break;
    case Second::DuringCommand:
        sendKey(keyTarget(window), key, false);
        break;
    case Second::IntoOwnBox: {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Warning"), QStringLiteral("Box"),
            QMessageBox::Ok, window);
        box.show();
        sendKey(box.button(QMessageBox::Ok), key, false);
        sendKey(&box, key, true);
        break;
    }
    }
}

void addSeconds()
{
    QTest::addColumn<Second>("second");
    QTest::newRow("held") << Second::Held;
    QTest::newRow("held, repeats unmarked") << Second::HeldUnmarked;
    QTest::newRow("pressed again during the command") << Second::DuringCommand;
    QTest::newRow("typed into the window's box") << Second::IntoOwnBox;
}

int countOf(const QStringList &calls, const QString &call)
{
    return int(calls.count(call));
}

// A QM5L core log open in its window.
struct CoreLog : ProfileBench {
    CoreLog()
    {
        makeWindow();
        openDataSet(QStringLiteral("QM5L"), QStringLiteral("Core"));
    }
};

// One averaged-measurement dialog on its own, with a scripted meter.
struct AverageBench : FakePlatform {
    RecordingStatusLine status;
    FakeMeter meter { &clock };
    std::unique_ptr<AveragedMeasurementDialog> dialog;

    AverageBench()
    {
        state.ActiveSensor = SensorCode::QM5T;
        state.AvgConfirm = false;
        AppContext context = appContext();
        context.status = &status;
        context.meter = &meter;
        meter.defaultReading = 0.0;
        dialog = std::make_unique<AveragedMeasurementDialog>(
            context, AvgMeasureInput { QStringLiteral("S1"), {}, {} });
        dialog->show();
    }
    QPushButton *button(const char *name) const
    {
        return dialog->findChild<QPushButton *>(QString::fromLatin1(name));
    }
};

} // namespace

Q_DECLARE_METATYPE(Second)

class HeldKeysTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void profileMeasure_data() { addSeconds(); }
    void profileMeasure();
    void profileApplyCorrections_data() { addSeconds(); }
    void profileApplyCorrections();
    void batchStartMeasurement_data() { addSeconds(); }
    void batchStartMeasurement();
    void batchOfferedZero_data() { addSeconds(); }
    void batchOfferedZero();
    void averagedMeasurement_data();
    void averagedMeasurement();
    void containerMeasurement_data() { addSeconds(); }
    void containerMeasurement();
    void communicationsTestMeasure_data() { addSeconds(); }
    void communicationsTestMeasure();
    void separatePressesEachAct();
};

void HeldKeysTest::profileMeasure()
{
    QFETCH(Second, second);
    CoreLog b;
    ProfileWindow *w = b.profile();
    QVERIFY(w);
    b.meter.defaultReading = 12.0;
    b.meter.calls.clear();
    const qsizetype prompts = b.prompter.asked.size();
    bool interfered = false;
    b.meter.duringCall = [&](const QString &call) {
        if (call == QLatin1String("measure") && !interfered) {
            interfered = true;
            interfere(second, w, Qt::Key_F9);
        }
    };
    press(w, Qt::Key_F9);
    holdOn(second, w, Qt::Key_F9);
    QCOMPARE(countOf(b.meter.calls, QStringLiteral("measure")), 1);
    QCOMPARE(b.state.MeasurementCount, qint16(1));
    QCOMPARE(b.prompter.asked.size(), prompts);
}

void HeldKeysTest::profileApplyCorrections()
{
    QFETCH(Second, second);
    CoreLog b;
    ProfileWindow *w = b.profile();
    QVERIFY(w);
    b.measure(QStringLiteral("0"), 12.0, 1100);
    QVERIFY(b.in<QPushButton>(w, "Command4")->isEnabled());
    const int promptsBefore = int(b.prompter.asked.size());
    // The instruction is cancelled: each pass that starts asks once more.
    b.prompter.answer(
        PromptAnswer::Cancel, [&](const Prompt &) { interfere(second, w, Qt::Key_F10); });
    press(w, Qt::Key_F10);
    holdOn(second, w, Qt::Key_F10);
    QCOMPARE(int(b.prompter.asked.size()) - promptsBefore, 1);
    QCOMPARE(b.prompter.asked.last().text, QStringLiteral("Remove core from sensor and click OK."));
    QCOMPARE(b.marks(), QStringLiteral("u"));
    // The pass can be started again once the first has ended.
    QVERIFY(b.in<QPushButton>(w, "Command4")->isEnabled());
}

void HeldKeysTest::batchStartMeasurement()
{
    QFETCH(Second, second);
    BatchBench b;
    b.makeWindow();
    BatchMeasureWindow *w = b.openBatch(QStringLiteral("QM5T"), {}, QStringLiteral("B1"));
    QVERIFY(w);
    int opened = 0;
    b.onAverageDialog([&](AveragedMeasurementDialog &d) {
        ++opened;
        interfere(second, w, Qt::Key_F9);
        d.cancelMeasurement();
    });
    b.in<QLineEdit>("Reference")->setText(QStringLiteral("S1"));
    b.in<QLineEdit>("Reference")->setFocus();
    press(w, Qt::Key_F9);
    holdOn(second, w, Qt::Key_F9);
    QCOMPARE(opened, 1);
}

void HeldKeysTest::batchOfferedZero()
{
    // F9 while the meter is not zeroed offers the zero, which runs as a job:
    // the key held, or pressed again while the job waits, offers nothing more
    // and starts no second reset or zero.
    QFETCH(Second, second);
    BatchBench b;
    b.makeWindow();
    BatchMeasureWindow *w = b.openBatch(QStringLiteral("QM5T"), {}, QStringLiteral("B1"));
    QVERIFY(w);
    b.state.MeterZeroed = false;
    b.meter.calls.clear();
    b.meter.holdJobs = true;
    const qsizetype prompts = b.prompter.asked.size();
    b.prompter.answer(PromptAnswer::Ok); // the zero offered
    b.in<QLineEdit>("Reference")->setText(QStringLiteral("S1"));
    b.in<QLineEdit>("Reference")->setFocus();
    press(w, Qt::Key_F9);
    QCOMPARE(b.meter.heldJobs(), 1);
    interfere(second, w, Qt::Key_F9);
    holdOn(second, w, Qt::Key_F9);
    QCOMPARE(b.meter.heldJobs(), 1);
    while (b.meter.heldJobs() > 0)
        b.meter.finishJob();
    QCOMPARE(b.meter.calls, (QStringList { "reset", "zero" }));
    QCOMPARE(b.prompter.asked.size(), prompts + 1);
    QVERIFY(w->isEnabled() && !w->commandRunning());
}

void HeldKeysTest::averagedMeasurement_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("before");
    QTest::addColumn<Second>("second");
    // The buttons clicked first, so that the key's button is enabled.
    const struct {
        const char *name;
        int key;
        const char *before;
    } keys[] = {
        { "F8 First Air", Qt::Key_F8, "" },
        { "F9 Sample", Qt::Key_F9, "" },
        { "F10 Last Air", Qt::Key_F10, "Command2" },
    };
    const struct {
        const char *name;
        Second second;
    } seconds[] = {
        { "held", Second::Held },
        { "held, repeats unmarked", Second::HeldUnmarked },
        { "pressed again during the command", Second::DuringCommand },
        { "typed into the window's box", Second::IntoOwnBox },
    };
    for (const auto &k : keys)
        for (const auto &s : seconds)
            QTest::addRow("%s, %s", k.name, s.name)
                << k.key << QString::fromLatin1(k.before) << s.second;
}

void HeldKeysTest::averagedMeasurement()
{
    QFETCH(int, key);
    QFETCH(QString, before);
    QFETCH(Second, second);
    AverageBench b;
    if (!before.isEmpty())
        b.button(qPrintable(before))->click();
    b.meter.calls.clear();
    bool interfered = false;
    b.meter.duringCall = [&](const QString &) {
        if (!interfered) {
            interfered = true;
            interfere(second, b.dialog.get(), key);
        }
    };
    press(b.dialog.get(), key);
    holdOn(second, b.dialog.get(), key);
    QCOMPARE(countOf(b.meter.calls, QStringLiteral("measure")), 1);
}

void HeldKeysTest::containerMeasurement()
{
    QFETCH(Second, second);
    FakePlatform p;
    RecordingStatusLine status;
    FakeMeter meter { &p.clock };
    AppContext context = p.appContext();
    context.status = &status;
    context.meter = &meter;
    p.state.QM5DUnits = QStringLiteral("SI");
    QWidget owner;
    owner.show();
    QM5DContainerDialog dialog(context, &owner);
    dialog.show();
    // The zero prompt is cancelled: each measurement that starts asks once more.
    p.prompter.answer(
        PromptAnswer::Cancel, [&](const Prompt &) { interfere(second, &dialog, Qt::Key_F9); });
    press(&dialog, Qt::Key_F9);
    holdOn(second, &dialog, Qt::Key_F9);
    QCOMPARE(p.prompter.asked.size(), 1);
    QCOMPARE(p.prompter.asked.first().text,
        QStringLiteral(" With sensor empty press OK to zero the meter."));
    QVERIFY(meter.calls.isEmpty());
}

void HeldKeysTest::communicationsTestMeasure()
{
    QFETCH(Second, second);
    MeterRig rig;
    // The measure runs as a job from the event loop: the press returns at once
    // and the held key's repeats come while it runs.
    rig.timeline.runInEventLoop(true);
    rig.answer("  12.3\r\n");
    SerialTestDialog dialog(rig.context, *rig.meter);
    dialog.show();
    bool interfered = false;
    rig.timeline.onUserEvents = [&] {
        if (!interfered && rig.port.writes.contains("MR")) {
            interfered = true;
            interfere(second, &dialog, Qt::Key_F9);
        }
    };
    press(&dialog, Qt::Key_F9);
    holdOn(second, &dialog, Qt::Key_F9);
    QTRY_VERIFY(dialog.isEnabled());
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("Reading"))->text(), QStringLiteral("12.3"));
    QCOMPARE(int(rig.port.writes.count("MR")), 1);
    QVERIFY(rig.timeline.calls.isEmpty());
}

void HeldKeysTest::separatePressesEachAct()
{
    // A key pressed, released and pressed again acts twice, however quickly.
    CoreLog b;
    ProfileWindow *w = b.profile();
    QVERIFY(w);
    b.meter.defaultReading = 12.0;
    b.meter.calls.clear();
    sendKey(keyTarget(w), Qt::Key_F9, false, 1000);
    sendKey(keyTarget(w), Qt::Key_F9, false, 1090, QEvent::KeyRelease);
    sendKey(keyTarget(w), Qt::Key_F9, false, 1150);
    sendKey(keyTarget(w), Qt::Key_F9, false, 1230, QEvent::KeyRelease);
    QCOMPARE(countOf(b.meter.calls, QStringLiteral("measure")), 2);
    QCOMPARE(b.state.MeasurementCount, qint16(2));
}

QTEST_MAIN(HeldKeysTest)
#include "tst_heldkeys.moc"
