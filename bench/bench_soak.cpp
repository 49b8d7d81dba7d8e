// Soak: long runs one after the other in one process, through the real windows
// and the application's wiring (the activity log and the recovery copy kept in a
// temporary folder) against ferrodex-meter-sim answering at once. After each run
// it prints the resident memory and the open file descriptors, so growth from
// run to run shows. It prints figures; it asserts nothing.
//
//   bench_soak [--full] [--runs N] [--readings N]
//
//   (default)     two drift tests of 100 readings and a QM5L log of 100
//   --full        ten drift tests of 1500 readings and a QM5L log of 1500
//   --runs N      the number of drift tests
//   --readings N  the readings of each drift test and of the QM5L log
//
// Goals: no growth of the resident memory after the first run beyond 1 MB, and
// no growth of the open file descriptors. The platform is offscreen unless
// QT_QPA_PLATFORM says otherwise.

#include "SimulatedMeter.h"

#include "Wiring.h"
#include "app/ActivityLog.h"
#include "app/AppContext.h"
#include "app/AppState.h"
#include "app/MainWindow.h"
#include "app/Startup.h"
#include "datafile/RecoveryKeeper.h"
#include "drifttest/DriftTestWindow.h"
#include "platform/BusyPointer.h"
#include "platform/Clock.h"
#include "platform/ProcessMemory.h"
#include "platform/Prompter.h"
#include "platform/SettingsStore.h"
#include "profile/ProfileWindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <malloc.h>

namespace {

// Every message box takes its default button.
class DefaultPrompter : public Prompter {
public:
    PromptAnswer ask(const Prompt &prompt) override { return prompt.defaultButton; }
};

class MemorySettings : public SettingsStore {
public:
    QString read(const QString &key, const QString &defaultText) const override
    {
        return values.value(key, defaultText);
    }
    void write(const QString &key, const QString &text) override { values.insert(key, text); }
    QMap<QString, QString> values;
};

// A figure of /proc/self/status in kB ("VmRSS", "RssAnon", "RssFile").
qint64 statusKb(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = field + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

qint64 residentKb()
{
    return statusKb("VmRSS");
}

// Bytes the allocator has handed out and not had back (small blocks and mapped
// large ones), in kB: what the program holds, as against what the allocator
// keeps of freed memory. Resident memory also counts the pages of the program
// and its libraries that have been run or read (RssFile), which grow as new
// code paths run once, without any memory being held.
qint64 heapInUseKb()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64((info.uordblks + info.hblkhd) / 1024);
}

int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd"))
                   .entryList(QDir::NoDotAndDotDot | QDir::System)
                   .size());
}

// Runs the event loop until `done` holds or `seconds` have passed.
bool waitFor(const std::function<bool()> &done, int seconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > seconds * 1000)
            return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// Closes the data set's windows, as Close does once its data is saved, and lets
// the windows be deleted.
void closeDataSet(MainWindow &window, AppState &state)
{
    state.DataSaved = true;
    window.CloseAllWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ProcessMemory::handBackLargeBlocks();
    QApplication app(argc, argv);
    QTextStream out(stdout);

    int runs = 2;
    int readings = 100;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        const QString value = i + 1 < args.size() ? args.at(i + 1) : QString();
        if (arg == QLatin1String("--full")) {
            runs = 10;
            readings = 1500;
        } else if (arg == QLatin1String("--runs")) {
            runs = value.toInt();
            ++i;
        } else if (arg == QLatin1String("--readings")) {
            readings = value.toInt();
            ++i;
        } else {
            out << "unknown option " << arg << "\n";
            return 64;
        }
    }
    if (runs < 1 || readings < 1 || readings > 1500) {
        out << "--runs takes 1 or more, --readings 1 to 1500\n";
        return 64;
    }

    SimulatedMeter sim({ QStringLiteral("--pattern"), QStringLiteral("a") });
    if (!sim.started()) {
        out << "the simulated meter did not start\n";
        return 1;
    }
    QTemporaryDir dir;

    AppState state;
    MemorySettings settings;
    settings.values.insert(QStringLiteral("Com"), QStringLiteral("1"));
    settings.values.insert(QStringLiteral("ComDevice1"), sim.device());
    StartUp(state, settings);
    SteadyClock clock;
    ActivityLog log(dir.filePath(QStringLiteral("ferrodex.log")));
    DefaultPrompter prompter;
    QtBusyPointer busy;
    AppContext context;
    context.state = &state;
    context.settings = &settings;
    context.clock = &clock;
    context.prompter = &prompter;
    context.busy = &busy;
    context.log = &log;

    MainWindow window(context);
    window.setQuitFunction([] {});
    wireApplication(window);
    // The recovery copy is written at every change, as in the application.
    new RecoveryKeeper(
        window.session(), window.context(), dir.filePath(QStringLiteral("recovery")), {}, &window);
    window.show();

    out << QStringLiteral("soak: %1 drift tests of %2 readings and a QM5L log of %2, "
                          "simulator answering at once, platform %3\n")
               .arg(runs)
               .arg(readings)
               .arg(QGuiApplication::platformName());
    out << QStringLiteral("  %1 %2 %3 %4 %5 %6 %7 %8\n")
               .arg(QStringLiteral("run"), -14)
               .arg(QStringLiteral("readings"), 9)
               .arg(QStringLiteral("seconds"), 8)
               .arg(QStringLiteral("RSS kB"), 9)
               .arg(QStringLiteral("anon kB"), 9)
               .arg(QStringLiteral("file kB"), 9)
               .arg(QStringLiteral("heap kB"), 9)
               .arg(QStringLiteral("open fds"), 9);
    const auto report = [&out](const QString &name, int taken, double seconds) {
        out << QStringLiteral("  %1 %2 %3 %4 %5 %6 %7 %8\n")
                   .arg(name, -14)
                   .arg(taken, 9)
                   .arg(seconds, 8, 'f', 1)
                   .arg(residentKb(), 9)
                   .arg(statusKb("RssAnon"), 9)
                   .arg(statusKb("RssFile"), 9)
                   .arg(heapInUseKb(), 9)
                   .arg(openDescriptors(), 9);
        out.flush();
    };
    report(QStringLiteral("start"), 0, 0);

    qint64 firstRss = 0;
    int firstFds = 0;
    QElapsedTimer timer;
    for (int run = 1; run <= runs; ++run) {
        timer.start();
        window.menuItem(QStringLiteral("mnuDriftQM5T"))->trigger();
        auto *setup = window.findChild<QWidget *>(QStringLiteral("frmDriftTestSetup"));
        if (!setup) {
            out << "the drift test setup did not open\n";
            return 1;
        }
        setup->findChild<QPushButton *>(QStringLiteral("Command5"))->click();
        auto *test = window.findChild<DriftTestWindow *>();
        if (!test) {
            out << "the drift test window did not open\n";
            return 1;
        }
        auto *start = test->findChild<QPushButton *>(QStringLiteral("Command2"));
        auto *stop = test->findChild<QPushButton *>(QStringLiteral("Command1"));
        bool ended = false;
        QObject::connect(test, &DriftTestWindow::runEnded, [&ended] { ended = true; });
        if (!waitFor([start] { return start->isEnabled(); }, 30)) {
            out << "the drift test's reset and zero did not end\n";
            return 1;
        }
        start->click();
        // Stop pressed once `readings` readings are in, unless the run ends by
        // itself; the reading then under way is not recorded.
        waitFor([&] { return ended || state.MeasurementCount >= readings; }, 600);
        if (!ended && stop->isEnabled())
            stop->click();
        if (!waitFor([&ended] { return ended; }, 60)) {
            out << "the drift test did not end\n";
            return 1;
        }
        const int taken = state.MeasurementCount;
        closeDataSet(window, state);
        report(QStringLiteral("drift test %1").arg(run), taken, timer.nsecsElapsed() / 1e9);
        if (run == 1) {
            firstRss = residentKb();
            firstFds = openDescriptors();
        }
    }

    timer.start();
    window.menuItem(QStringLiteral("mnuQM5L"))->trigger();
    auto *setup = window.findChild<QWidget *>(QStringLiteral("frmQM5LSetup"));
    if (!setup) {
        out << "the QM5L setup did not open\n";
        return 1;
    }
    setup->findChild<QPushButton *>(QStringLiteral("Command5"))->click();
    auto *profile = window.findChild<ProfileWindow *>();
    if (!profile) {
        out << "the QM5L window did not open\n";
        return 1;
    }
    auto *measure = profile->findChild<QPushButton *>(QStringLiteral("Command2"));
    if (!waitFor([measure] { return measure->isEnabled(); }, 30)) {
        out << "the QM5L window's reset and zero did not end\n";
        return 1;
    }
    // A correction pass every hundred readings, as over a long core. Each
    // command returns at once; its meter job ends in the event loop.
    const auto commandEnds
        = [profile] { return waitFor([profile] { return !profile->commandsBlocked(); }, 60); };
    for (int i = 1; i <= readings; ++i) {
        profile->measure();
        if (!commandEnds()) {
            out << "a QM5L reading did not end\n";
            return 1;
        }
        if (i % 100 == 0 || i == readings) {
            profile->applyCorrections();
            if (!commandEnds()) {
                out << "a QM5L correction pass did not end\n";
                return 1;
            }
        }
    }
    const int taken = state.MeasurementCount;
    closeDataSet(window, state);
    report(QStringLiteral("QM5L log"), taken, timer.nsecsElapsed() / 1e9);

    const qint64 rss = residentKb();
    const int fds = openDescriptors();
    out << QStringLiteral("  growth since the first run: %1 kB resident (goal <= 1024), "
                          "%2 file descriptors (goal 0)\n")
               .arg(rss - firstRss)
               .arg(fds - firstFds);
    return 0;
}
