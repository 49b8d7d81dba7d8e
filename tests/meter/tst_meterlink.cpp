// The protocol through the real QSerialPort against ferrodex-meter-sim on a
// pseudo-terminal. These run real waits: each is chosen to be short.

#include "SimulatedMeter.h"

#include "app/AppContext.h"
#include "app/AppState.h"
#include "app/StatusLine.h"
#include "meter/MeterProtocol.h"
#include "meter/PortList.h"
#include "platform/Clock.h"
#include "platform/SerialPort.h"
#include "platform/Waiter.h"
#include "support/DeniedDevices.h"
#include "support/Fakes.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

#include <pwd.h>
#include <unistd.h>

namespace {
QString resetFailure(const QString &device)
{
    return QStringLiteral("Communications error on port ") + device
        + QStringLiteral("\r\n\r\nCheck connections and port settings.  You may have selected a "
                         "port which is not available.");
}
// How the message of a failed zero or measure on `device` ends, after the
// system's description of the error.
QString failureEnd(const QString &device)
{
    return QStringLiteral("] on port ") + device
        + QStringLiteral("\r\n\r\nCheck connections and port settings, then re-try.  You may "
                         "have selected a port which is not available.");
}

// What a message says after its first line when `denied` may not be opened by
// the user running the test.
QString permissionAdvice(const DeniedDevice &denied)
{
    const passwd *user = ::getpwuid(::geteuid());
    const QString name = user ? QString::fromLocal8Bit(user->pw_name) : QString();
    return denied.path + QStringLiteral(": permission denied. Add your user to the '")
        + denied.group + QStringLiteral("' group (sudo usermod -aG ") + denied.group
        + QLatin1Char(' ') + name + QStringLiteral(") and log in again.");
}

// The protocol wired to the real port, waiter and clock, on COM1 = `device`.
struct RealLink {
    AppState state;
    SteadyClock clock;
    QtWaiter waiter { clock };
    QtSerialPort port;
    ScriptedPrompter prompter;
    FakeBusyPointer busy;
    RecordingStatusLine status;
    AppContext context;
    std::unique_ptr<MeterProtocol> meter;

    explicit RealLink(const QString &device)
    {
        state.Com = 1;
        state.ComDevice1 = device;
        context.state = &state;
        context.clock = &clock;
        context.prompter = &prompter;
        context.busy = &busy;
        context.status = &status;
        meter = std::make_unique<MeterProtocol>(context, port, waiter);
    }
};
} // namespace

class MeterLinkTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void measure_data();
    void measure();
    void replyWithoutNumber();
    void resetAndZero();
    void floodingLineIsHeldBack();
    void zeroAndMeasureOnAFloodingLine();
    void silentMeter();
    void hangUpMidMeasure();
    void hangUpMidReset();
    void missingDevice();
    void busyPort();
    void heldPortIsLockedUntilTheRunEnds();
    void meterGoneInAHeldRun_data();
    void meterGoneInAHeldRun();
    void permissionDenied();
    void deniedDeviceIsMarkedInThePortList();
    // Last: once the application has quit, no event loop of this process runs.
    void quitDuringAWait();
};

void MeterLinkTest::measure_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("baud");
    QTest::addColumn<double>("reading");
    QTest::newRow("1200 baud") << QStringList { "--air", "12.3", "--pattern", "a" } << "1200"
                               << 1.23;
    QTest::newRow("9600 baud, in pieces")
        << QStringList { "--air", "-4.5", "--pattern", "a", "--split" } << "9600" << -0.45;
    // The simulated meter answers at once: the reply must not be lost.
    QTest::newRow("reply at once")
        << QStringList { "--air", "7.5", "--pattern", "a", "--delay", "0" } << "1200" << 0.75;
}

void MeterLinkTest::measure()
{
    QFETCH(QStringList, options);
    QFETCH(QString, baud);
    QFETCH(double, reading);
    SimulatedMeter sim(options);
    QVERIFY(sim.started());
    RealLink link(sim.device());
    link.state.Baud = baud;
    link.state.ActiveSensor = QStringLiteral("QM5T");
    link.state.QM5TRange = 0.1f;
    // Twice: the port is closed after each command and opens again.
    for (int i = 0; i < 2; ++i) {
        const std::optional<double> result = link.meter->MeasureMeter();
        QVERIFY(result);
        QCOMPARE(*result, reading);
        QVERIFY(!link.port.isOpen());
    }
    QVERIFY(link.prompter.asked.isEmpty());
    QCOMPARE(link.busy.depth, 0);
}

void MeterLinkTest::replyWithoutNumber()
{
    SimulatedMeter sim({ "--garbage" });
    QVERIFY(sim.started());
    RealLink link(sim.device());
    link.prompter.answer(PromptAnswer::Ok);
    QCOMPARE(link.meter->MeasureMeter(), std::nullopt);
    QCOMPARE(link.meter->lastOutcome(), MeterProtocol::Outcome::NoNumber);
    QCOMPARE(link.prompter.asked.size(), 1);
    QCOMPARE(link.prompter.asked.first().title, QStringLiteral("Error"));
    QVERIFY2(link.prompter.asked.first().text.startsWith(
                 QLatin1String("No number in reply from meter (received \"?E#rr*\\r\\n\")")),
        qPrintable(link.prompter.asked.first().text));
    QVERIFY(!link.port.isOpen());
    QCOMPARE(link.busy.depth, 0);
}

void MeterLinkTest::resetAndZero()
{
    SimulatedMeter sim({ "--verbose" });
    QVERIFY(sim.started());
    RealLink link(sim.device());
    link.state.ActiveSensor = QStringLiteral("QM5F");
    link.state.QM5FUnits = QStringLiteral("CGS"); // 0.7 s: each command lasts 1.7 s
    QElapsedTimer timer;
    timer.start();
    link.meter->ResetMeter();
    QVERIFY(timer.elapsed() >= 1700);
    link.meter->ZeroMeter();
    QVERIFY(timer.elapsed() >= 3400);
    QVERIFY(link.prompter.asked.isEmpty());
    QVERIFY(!link.port.isOpen());
    QCOMPARE(link.status.levels, QList<int>({ 1, 100, 0, 1, 100, 0 }));
    QTRY_VERIFY(sim.log().contains(QLatin1String("command ZR")));
    QVERIFY(sim.log().contains(QLatin1String("command TR\n")));
}

void MeterLinkTest::floodingLineIsHeldBack()
{
    // After "ZR" the line pours characters in as fast as the terminal takes them,
    // while nothing reads them (as in the last second of a zero's wait).
    SimulatedMeter sim({ "--flood" });
    QVERIFY(sim.started());
    QtSerialPort port;
    port.setDevice(sim.device());
    QVERIFY(port.open());
    QVERIFY(port.write("ZR"));
    qint64 most = 0;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 300) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        most = std::max(most, port.bytesAvailable());
    }
    QVERIFY2(most <= QtSerialPort::ReadBufferLimit, qPrintable(QString::number(most)));
    QCOMPARE(most, QtSerialPort::ReadBufferLimit);
    // Reading makes room, and the line flows again.
    QCOMPARE(port.readAll().size(), QtSerialPort::ReadBufferLimit);
    QTRY_VERIFY(port.bytesAvailable() > 0);
    port.close();
}

void MeterLinkTest::zeroAndMeasureOnAFloodingLine()
{
    SimulatedMeter sim({ "--flood", "--air", "12.3", "--pattern", "a" });
    QVERIFY(sim.started());
    RealLink link(sim.device());
    link.state.ActiveSensor = QStringLiteral("QM5F");
    link.state.QM5FUnits = QStringLiteral("CGS"); // 0.7 s: the zero lasts 1.7 s
    QVERIFY(link.meter->ZeroMeter());
    QVERIFY(link.prompter.asked.isEmpty());
    // The flood goes on until "T" arrives; the reply comes after it, clean.
    QCOMPARE(link.meter->MeasureMeter(), std::optional<double>(0.0));
    QVERIFY(link.prompter.asked.isEmpty());
    QVERIFY(!link.port.isOpen());
}

void MeterLinkTest::silentMeter()
{
    SimulatedMeter sim({ "--silent" });
    QVERIFY(sim.started());
    RealLink link(sim.device());
    link.meter->setReplyTimeout(0.5);
    link.prompter.answer(PromptAnswer::Ok,
        [](const Prompt &p) { QCOMPARE(p.title, QStringLiteral("Communications Error")); });
    QCOMPARE(link.meter->MeasureMeter(), std::nullopt);
    QCOMPARE(link.meter->lastOutcome(), MeterProtocol::Outcome::TimedOut);
    QCOMPARE(link.prompter.asked.size(), 1);
    QVERIFY(!link.port.isOpen());
    QCOMPARE(link.status.instructions(), QStringLiteral("No response from meter"));
}

void MeterLinkTest::hangUpMidMeasure()
{
    // The meter hangs up on "MR", while the reply is awaited.
    SimulatedMeter sim({ "--hangup-after", "2" });
    QVERIFY(sim.started());
    RealLink link(sim.device());
    link.prompter.answer(PromptAnswer::Ok);
    QCOMPARE(link.meter->MeasureMeter(), std::nullopt);
    QCOMPARE(link.meter->lastOutcome(), MeterProtocol::Outcome::CommunicationsError);
    QCOMPARE(link.prompter.asked.size(), 1);
    const Prompt shown = link.prompter.asked.first();
    QCOMPARE(shown.title, QStringLiteral("Error"));
    QVERIFY2(
        shown.text.startsWith(QLatin1String("Communications error [No ")), qPrintable(shown.text));
    QVERIFY2(shown.text.endsWith(failureEnd(sim.device())), qPrintable(shown.text));
    QVERIFY(!link.port.isOpen());
    QCOMPARE(link.busy.depth, 0);
    QCOMPARE(link.status.instructions(), QStringLiteral("Communications error"));

    // The application goes on: the next command reports the missing device.
    QVERIFY(sim.waitForExit(5000));
    link.prompter.answer(PromptAnswer::Ok);
    QCOMPARE(link.meter->MeasureMeter(), std::nullopt);
    QCOMPARE(link.prompter.asked.size(), 2);
}

void MeterLinkTest::hangUpMidReset()
{
    SimulatedMeter sim({ "--hangup-after", "1" });
    QVERIFY(sim.started());
    RealLink link(sim.device());
    link.state.DTUnits = QStringLiteral("CGS"); // 1.2 s
    link.prompter.answer(PromptAnswer::Ok);
    link.meter->ResetMeter();
    QCOMPARE(link.prompter.texts(), QStringList({ resetFailure(sim.device()) }));
    QVERIFY(!link.port.isOpen());
    QCOMPARE(link.status.progressLevel(), 0);
}

void MeterLinkTest::missingDevice()
{
    QTemporaryDir dir;
    const QString device = dir.filePath(QStringLiteral("no-such-port"));
    RealLink link(device);
    link.prompter.answer(PromptAnswer::Ok);
    link.prompter.answer(PromptAnswer::Ok);
    link.prompter.answer(PromptAnswer::Ok);
    link.meter->ResetMeter();
    link.meter->ZeroMeter();
    QCOMPARE(link.meter->MeasureMeter(), std::nullopt);
    QCOMPARE(link.prompter.asked.size(), 3);
    QCOMPARE(link.prompter.asked.at(0).text, resetFailure(device));
    // The system's words ("No such file or directory") name no device: the
    // message does.
    for (int i = 1; i < 3; ++i) {
        const QString text = link.prompter.asked.at(i).text;
        QVERIFY2(text.startsWith(QLatin1String("Communications error [No 1 ")), qPrintable(text));
        QVERIFY2(text.endsWith(failureEnd(device)), qPrintable(text));
    }
}

void MeterLinkTest::busyPort()
{
    SimulatedMeter sim({});
    QVERIFY(sim.started());
    QSerialPort other;
    other.setPortName(sim.device());
    QVERIFY(other.open(QIODevice::ReadWrite));
    RealLink link(sim.device());
    link.prompter.answer(PromptAnswer::Ok);
    QCOMPARE(link.meter->MeasureMeter(), std::nullopt);
    // Qt reports a device locked by another program as a permission error. It
    // is not one (this user may open it), and the message says what it is.
    QCOMPARE(link.prompter.texts(),
        QStringList(
            { QStringLiteral("Communications error [No 2 The device is in use by another program")
                + failureEnd(sim.device()) }));
}

void MeterLinkTest::permissionDenied()
{
    const QList<DeniedDevice> devices = deniedDevices();
    if (devices.isEmpty() || ::geteuid() == 0)
        QSKIP(NoDeniedDevices);
    for (const DeniedDevice &denied : devices) {
        RealLink link(denied.path);
        for (int i = 0; i < 3; ++i)
            link.prompter.answer(PromptAnswer::Ok);
        link.meter->ResetMeter();
        link.meter->ZeroMeter();
        QCOMPARE(link.meter->MeasureMeter(), std::nullopt);
        // The advice follows the line that names the device, in each message.
        const QString advice = QStringLiteral("\r\n") + permissionAdvice(denied);
        QString reset = resetFailure(denied.path);
        reset.insert(reset.indexOf(QLatin1String("\r\n\r\n")), advice);
        QString failure = QStringLiteral("Communications error [No 2 Permission denied")
            + failureEnd(denied.path);
        failure.insert(failure.indexOf(QLatin1String("\r\n\r\n")), advice);
        QCOMPARE(link.prompter.texts(), QStringList({ reset, failure, failure }));
        QCOMPARE(link.status.instructions(), QStringLiteral("Communications error"));
    }
}

void MeterLinkTest::deniedDeviceIsMarkedInThePortList()
{
    const QList<DeniedDevice> devices = deniedDevices();
    if (devices.isEmpty() || ::geteuid() == 0)
        QSKIP(NoDeniedDevices);
    const DeniedDevice denied = devices.first();
    // A port this user may open: the simulated meter's.
    SimulatedMeter sim({});
    QVERIFY(sim.started());
    // The stable name of the denied port, as /dev/serial/by-id holds them.
    QTemporaryDir byId;
    QVERIFY(QFile::link(denied.path, byId.filePath(QStringLiteral("usb-Maker_Cable-if00"))));
    const QList<PortChoice> choices = portChoices(
        { { denied.path, QStringLiteral("USB cable") }, { sim.device(), QString() } }, byId.path());
    QStringList shown;
    for (const PortChoice &choice : choices)
        shown.append(portChoiceText(choice) + QLatin1Char('|') + choice.description);
    QCOMPARE(shown,
        QStringList({ byId.filePath(QStringLiteral("usb-Maker_Cable-if00"))
                + QStringLiteral(" (no permission)|USB cable"),
            denied.path + QStringLiteral(" (no permission)|USB cable"),
            sim.device() + QLatin1Char('|') }));
}

void MeterLinkTest::quitDuringAWait()
{
    // Every event loop started after a quit returns at once; the reply wait must
    // neither spin nor sit out its 20 s, and no message follows.
    SimulatedMeter sim({ "--silent" });
    QVERIFY(sim.started());
    RealLink link(sim.device());
    // As in the application: the command runs inside the main event loop, and
    // Exit quits that loop.
    std::optional<std::optional<double>> result;
    // The application object here is a QCoreApplication: not qApp, which the
    // widget headers cast to QApplication.
    QCoreApplication *app = QCoreApplication::instance();
    QTimer::singleShot(0, app, [&] { result = link.meter->MeasureMeter(); });
    QTimer::singleShot(200, app, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    QVERIFY(result);
    QCOMPARE(*result, std::nullopt);
    QCOMPARE(link.meter->lastOutcome(), MeterProtocol::Outcome::Abandoned);
    QVERIFY(link.prompter.asked.isEmpty());
    QVERIFY(!link.port.isOpen());
    QVERIFY(link.waiter.stopping());
}

QTEST_GUILESS_MAIN(MeterLinkTest)
#include "tst_meterlink.moc"

// A run keeps the port open from one measure to the next: meanwhile Qt's lock
// keeps another program out, with the "in use" message; after the run the
// port is free again.
void MeterLinkTest::heldPortIsLockedUntilTheRunEnds()
{
    SimulatedMeter sim({ "--air", "12.3", "--pattern", "a" });
    QVERIFY(sim.started());
    RealLink link(sim.device());
    link.meter->beginRun();
    for (int i = 0; i < 3; ++i)
        QCOMPARE(link.meter->MeasureMeter(), std::optional<double>(12.3));
    QVERIFY(link.port.isOpen());
    QVERIFY(link.prompter.asked.isEmpty());

    // Another Ferrodex trying the port now.
    QtSerialPort second;
    second.setDevice(sim.device());
    QVERIFY(!second.open());
    QCOMPARE(second.errorDescription(), QStringLiteral("The device is in use by another program"));

    link.meter->endRun();
    QVERIFY(!link.port.isOpen());
    QVERIFY2(second.open(), qPrintable(second.errorDescription()));
    second.close();
}

void MeterLinkTest::meterGoneInAHeldRun_data()
{
    QTest::addColumn<bool>("betweenReadings");
    // The simulator hangs up on the third "MR" (its sixth command).
    QTest::newRow("hang-up awaiting a reply") << false;
    QTest::newRow("killed between readings") << true;
}

void MeterLinkTest::meterGoneInAHeldRun()
{
    QFETCH(bool, betweenReadings);
    auto sim = std::make_unique<SimulatedMeter>(
        betweenReadings ? QStringList {} : QStringList { "--hangup-after", "6" });
    QVERIFY(sim->started());
    const QString device = sim->device();
    RealLink link(device);
    link.meter->beginRun();
    QVERIFY(link.meter->MeasureMeter());
    QVERIFY(link.meter->MeasureMeter());
    QVERIFY(link.port.isOpen());
    if (betweenReadings) {
        sim.reset();
        // The hang-up reaches the held port while no command runs.
        QTRY_VERIFY(!link.port.isOpen());
    }

    link.prompter.answer(PromptAnswer::Ok);
    QCOMPARE(link.meter->MeasureMeter(), std::nullopt);
    QCOMPARE(link.meter->lastOutcome(), MeterProtocol::Outcome::CommunicationsError);
    QCOMPARE(link.prompter.asked.size(), 1);
    const QString text = link.prompter.asked.first().text;
    QVERIFY2(text.startsWith(QLatin1String("Communications error [No ")), qPrintable(text));
    QVERIFY2(text.endsWith(failureEnd(device)), qPrintable(text));
    QVERIFY(!link.port.isOpen());
    QCOMPARE(link.busy.depth, 0);

    // Every later reading of the run is reported too, once each.
    if (sim)
        QVERIFY(sim->waitForExit(5000));
    link.prompter.answer(PromptAnswer::Ok);
    QCOMPARE(link.meter->MeasureMeter(), std::nullopt);
    QCOMPARE(link.prompter.asked.size(), 2);
    link.meter->endRun();
}
