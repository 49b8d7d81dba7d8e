// ferrodex-cli meter ... as a field technician or a script runs it.

#include "SimulatedMeter.h"

#include "support/CommandRun.h"
#include "support/DeniedDevices.h"

#include <QTemporaryDir>
#include <QTest>

#include <pwd.h>
#include <unistd.h>

namespace {
// Exit status and both output streams of one run, decoded from the local 8-bit encoding.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// Puts "meter" before args, so each test names only the subcommand and its options: {"device"}
// runs "ferrodex-cli meter device".
Run cli(const QStringList &args)
{
    const CommandRun run
        = runCommand(QStringLiteral(FERRODEX_CLI), QStringList { QStringLiteral("meter") } + args);
    return { run.exitCode, QString::fromLocal8Bit(run.out), QString::fromLocal8Bit(run.err) };
}
} // namespace

class MeterCliTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void measurePrintsTheReading_data();
    void measurePrintsTheReading();
    void missingDeviceIsACommunicationsError();
    void replyWithoutNumberIsAFailure();
    void permissionDeniedSaysWhatToDo();
    void badArguments_data();
    void badArguments();
    void deviceOfTheCurrentPort();
};

// Each row gives the simulator's options, the extra options of measure, and the exact standard
// output. In these rows the printed value is the simulator's air value times the range, so 12.3 at
// range 0.1 prints 1.23 and -7.5 prints -0.75.
void MeterCliTest::measurePrintsTheReading_data()
{
    QTest::addColumn<QStringList>("simOptions");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("printed");
    QTest::newRow("drift-test settings")
        << QStringList { "--air", "12.3" } << QStringList {} << "12.3\n";
    QTest::newRow("range 0.1") << QStringList { "--air", "12.3" }
                               << QStringList { "--range", "0.1" } << "1.23\n";
    QTest::newRow("sensor range") << QStringList { "--air", "-7.5",
        "--split" } << QStringList { "--sensor", "QM5W", "--range", "0.1", "--baud", "9600" }
                                  << "-0.75\n";
}

void MeterCliTest::measurePrintsTheReading()
{
    QFETCH(QStringList, simOptions);
    QFETCH(QStringList, options);
    QFETCH(QString, printed);
    SimulatedMeter sim(simOptions + QStringList { "--pattern", "a" });
    // started() is false when the simulator printed no device line, so the test stops here rather
    // than measuring an empty port name.
    QVERIFY(sim.started());
    const Run run = cli(QStringList { "measure", "--port", sim.device() } + options);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, printed);
    // A successful measure writes nothing on standard error.
    QCOMPARE(run.err, QString());
}

void MeterCliTest::missingDeviceIsACommunicationsError()
{
    // The port is a path inside a fresh temporary folder, so no device exists there.
    QTemporaryDir dir;
    const QString port = dir.filePath(QStringLiteral("ttyNone"));
    Run run = cli({ "measure", "--port", port });
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QString());
    // Only the start and the end of the message are fixed; the text between "[No 1 " and "] on
    // port" is not checked.
    QVERIFY2(run.err.startsWith(QLatin1String("Communications error [No 1 ")), qPrintable(run.err));
    QVERIFY2(run.err.endsWith(QStringLiteral("] on port ") + port
                 + QStringLiteral("\n\nCheck connections and port settings, then re-try.  You "
                                  "may have selected a port which is not available.\n")),
        qPrintable(run.err));
    // reset fails with the same exit status but a shorter message, with no error number and no
    // advice to re-try.
    run = cli({ "reset", "--port", port });
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err,
        QStringLiteral("Communications error on port ") + port
            + QStringLiteral("\n\nCheck connections and port settings.  You may have selected a "
                             "port which is not available.\n"));
}

void MeterCliTest::replyWithoutNumberIsAFailure()
{
    SimulatedMeter sim({ "--garbage" });
    QVERIFY(sim.started());
    const Run run = cli({ "measure", "--port", sim.device() });
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QString());
    // The reply is quoted with its carriage return and line feed written as escapes.
    QCOMPARE(run.err,
        QStringLiteral("No number in reply from meter (received \"?E#rr*\\r\\n\")\n\nCheck the "
                       "baud rate, connections and port settings, then re-try.\n"));
}

void MeterCliTest::permissionDeniedSaysWhatToDo()
{
    const QList<DeniedDevice> devices = deniedDevices();
    // Skipped when no unreadable device is found, or when the effective uid is 0, since root is
    // not refused by file permissions.
    if (devices.isEmpty() || ::geteuid() == 0)
        QSKIP(NoDeniedDevices);
    // The expected advice names the running user, looked up from the effective user id.
    const passwd *user = ::getpwuid(::geteuid());
    QVERIFY(user);
    for (const DeniedDevice &denied : devices) {
        const Run run = cli({ "zero", "--port", denied.path });
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QString());
        // Expected: the error with its number, the device path with the group to join and the
        // usermod command for this user, then the usual advice, each part separated by LF.
        QCOMPARE(run.err,
            QStringLiteral("Communications error [No 2 Permission denied] on port ") + denied.path
                + QLatin1Char('\n') + denied.path
                + QStringLiteral(": permission denied. Add your user to the '") + denied.group
                + QStringLiteral("' group (sudo usermod -aG ") + denied.group + QLatin1Char(' ')
                + QString::fromLocal8Bit(user->pw_name)
                + QStringLiteral(") and log in again.\n\nCheck connections and port settings, "
                                 "then re-try.  You may have selected a port which is not "
                                 "available.\n"));
    }
}

// Each row is a command line the parser must refuse: no command, an unknown command or option, a
// missing value, or a value outside the accepted set.
void MeterCliTest::badArguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("no command") << QStringList {};
    QTest::newRow("unknown command") << QStringList { "calibrate" };
    QTest::newRow("baud") << QStringList { "measure", "--baud", "4800" };
    QTest::newRow("sensor") << QStringList { "measure", "--sensor", "QM9X" };
    QTest::newRow("units") << QStringList { "zero", "--units", "cgs" };
    QTest::newRow("range") << QStringList { "reset", "--range", "0.5" };
    QTest::newRow("missing value") << QStringList { "measure", "--port" };
    QTest::newRow("unknown option") << QStringList { "measure", "--fast", "1" };
}

void MeterCliTest::badArguments()
{
    QFETCH(QStringList, args);
    const Run run = cli(args);
    // Refused arguments exit with 64, unlike the 1 of a failed meter command, and print the usage
    // text on standard error.
    QCOMPARE(run.exitCode, 64);
    QVERIFY(run.err.contains(QLatin1String("usage: ferrodex-cli meter")));
}

// With no path, device prints the current port's device; with a path it stores it; --com picks
// another port number without changing the current one.
void MeterCliTest::deviceOfTheCurrentPort()
{
    // The test's own settings folder: "Com" is 2 by default.
    Run run = cli({ "device" });
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QStringLiteral("/dev/ttyS1\n"));
    QCOMPARE(cli({ "device", "/dev/pts/77" }).exitCode, 0);
    run = cli({ "device" });
    QCOMPARE(run.out, QStringLiteral("/dev/pts/77\n"));
    // Puts back the default device, so the checks after it start from /dev/ttyS1 again.
    QCOMPARE(cli({ "device", "/dev/ttyS1" }).exitCode, 0);
    // Another port number's device, leaving the current one alone.
    QCOMPARE(cli({ "device", "--com", "4", "/dev/ttyUSB3" }).exitCode, 0);
    QCOMPARE(cli({ "device", "--com", "4" }).out, QStringLiteral("/dev/ttyUSB3\n"));
    QCOMPARE(cli({ "device" }).out, QStringLiteral("/dev/ttyS1\n"));
    // --com 5 is refused as a usage error, while --com 4 is taken.
    QCOMPARE(cli({ "device", "--com", "5" }).exitCode, 64);
}

QTEST_GUILESS_MAIN(MeterCliTest)
#include "tst_metercli.moc"
