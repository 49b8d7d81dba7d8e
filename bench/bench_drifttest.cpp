// The drift test's run through the real windows and the application's wiring,
// against ferrodex-meter-sim on a pseudo-terminal. It prints figures; it asserts
// nothing.
//
//   bench_drifttest [--delay S] [--readings N] [--hold S] [--no-log]
//
//   --delay S     the simulator's reply delay in seconds, passed to it
//                 explicitly (default 0: it answers at once, the shortest delay,
//                 and no reply is lost; see the figure "replies lost")
//   --readings N  stop the run after N readings (default: let it complete, 1500)
//   --hold S      keep the windows open S seconds after the run (for a look or
//                 a screenshot when run on a display: QT_QPA_PLATFORM=xcb)
//   --no-log      without the activity log, which the application keeps (a
//                 status text and the meter trace, some eight lines a reading),
//                 to show what the log costs
//   --window-only a stand-in meter instead of the meter link: each reading
//                 ends 20 ms after it starts, on a precise timer of the event
//                 loop (where the window repaints, as during a real reading),
//                 with a number; what remains of the cost per reading is the
//                 window's own
//
// Figures: the run's wall time against the ideal of one 20 ms pause plus the
// reply delay per reading (goal: at most 1.10 times), the process's CPU time,
// and the cost per reading early and late in the run (goal: readings
// 1401–1500 no more than 1.2 times readings 1–100): the interval from one
// reading's start to the next, the part of it spent in the meter link's
// measure job (the pause, the reply and the port's work), the
// window's own work between the end of one reading and the start of the next,
// and the CPU time per reading (painting included).
//
// The platform is offscreen unless QT_QPA_PLATFORM says otherwise; painting is
// done either way.

#include "SimulatedMeter.h"

#include "Wiring.h"
#include "app/ActivityLog.h"
#include "app/AppContext.h"
#include "app/AppState.h"
#include "app/MainWindow.h"
#include "app/Startup.h"
#include "drifttest/DriftTestSetupDialog.h"
#include "drifttest/DriftTestWindow.h"
#include "meter/Meter.h"
#include "platform/BusyPointer.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "platform/SettingsStore.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <vector>

namespace {

double processCpuSeconds()
{
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Answers every message box with its default button and counts them.
class CountingPrompter : public Prompter {
public:
    PromptAnswer ask(const Prompt &prompt) override
    {
        texts << prompt.title + QStringLiteral(": ") + prompt.text;
        return prompt.defaultButton;
    }
    QStringList texts;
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

// A meter without a port: each reading ends 20 ms after its start, from the
// event loop, with a number, so the window's own costs can be told from the
// link's.
class PacedMeter : public Meter {
public:
    bool ResetMeter() override { return true; }
    bool ZeroMeter() override { return true; }
    std::optional<double> MeasureMeter() override { return next(); }
    MeterJob *startMeasure() override { return new Job(next()); }

private:
    class Job : public MeterJob {
    public:
        explicit Job(double value)
            : m_value(value)
        { }
        void start() override
        {
            QTimer::singleShot(20, Qt::PreciseTimer, this, [this] {
                Q_EMIT finished(MeterResult { true, m_value });
                deleteLater();
            });
        }

    private:
        double m_value;
    };
    double next()
    {
        ++m_count;
        return 0.1 * double(m_count % 17) - 0.8;
    }
    int m_count = 0;
};

// Notes when each reading starts and ends, on the wall clock and in CPU time.
class TimingMeter : public Meter {
public:
    explicit TimingMeter(Meter &inner)
        : m_inner(inner)
    {
        timer.start();
    }
    bool ResetMeter() override { return m_inner.ResetMeter(); }
    bool ZeroMeter() override { return m_inner.ZeroMeter(); }
    std::optional<double> MeasureMeter() override { return m_inner.MeasureMeter(); }
    MeterJob *startReset() override { return m_inner.startReset(); }
    MeterJob *startZero() override { return m_inner.startZero(); }
    void beginRun() override { m_inner.beginRun(); }
    void endRun() override { m_inner.endRun(); }
    // The window starts the job as soon as it has it; the end is noted before
    // the window hears of it (this connection comes first).
    MeterJob *startMeasure() override
    {
        MeterJob *job = m_inner.startMeasure();
        starts.push_back(timer.nsecsElapsed() / 1e6);
        cpuAtStart.push_back(processCpuSeconds() * 1000.0);
        QObject::connect(job, &MeterJob::finished, job, [this](const MeterResult &result) {
            ends.push_back(timer.nsecsElapsed() / 1e6);
            if (!result.ok) {
                ++failed;
                failedMs += ends.back() - starts.back();
            }
        });
        return job;
    }

    QElapsedTimer timer;
    std::vector<double> starts, ends, cpuAtStart;
    int failed = 0;
    double failedMs = 0; // time spent in the readings that failed

private:
    Meter &m_inner;
};

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Medians of f(i) over readings first..last (1-based; f needs reading i + 1).
template <typename F> double medianOver(int first, int last, F f)
{
    std::vector<double> v;
    for (int i = first; i <= last; ++i)
        v.push_back(f(i));
    return median(v);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);

    double delay = 0.0;
    int stopAfter = 0;
    double hold = 0;
    const QStringList args = QCoreApplication::arguments();
    bool withLog = true;
    bool windowOnly = false;
    for (int i = 1; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        const QString value = i + 1 < args.size() ? args.at(i + 1) : QString();
        if (arg == QLatin1String("--no-log")) {
            withLog = false;
        } else if (arg == QLatin1String("--window-only")) {
            windowOnly = true;
        } else if (arg == QLatin1String("--delay")) {
            delay = value.toDouble();
            ++i;
        } else if (arg == QLatin1String("--readings")) {
            stopAfter = value.toInt();
            ++i;
        } else if (arg == QLatin1String("--hold")) {
            hold = value.toDouble();
            ++i;
        } else {
            out << "unknown option " << arg << "\n";
            return 64;
        }
    }

    // Air only, a zero that drifts and a little noise, so the chart has a shape.
    SimulatedMeter sim({ QStringLiteral("--delay"), QString::number(delay),
        QStringLiteral("--pattern"), QStringLiteral("a"), QStringLiteral("--drift"),
        QStringLiteral("0.5"), QStringLiteral("--noise"), QStringLiteral("0.4") });
    if (!sim.started()) {
        out << "the simulated meter did not start\n";
        return 1;
    }
    QTemporaryDir dir;

    // The application's start-up, with settings in memory and message boxes
    // answered with their default button.
    AppState state;
    MemorySettings settings;
    settings.values.insert(QStringLiteral("Com"), QStringLiteral("1"));
    settings.values.insert(QStringLiteral("ComDevice1"), sim.device());
    settings.values.insert(QStringLiteral("DTUnits"), QStringLiteral("CGS"));
    StartUp(state, settings);
    SteadyClock clock;
    ActivityLog log(dir.filePath(QStringLiteral("ferrodex.log")));
    CountingPrompter prompter;
    QtBusyPointer busy;
    AppContext context;
    context.state = &state;
    context.settings = &settings;
    context.clock = &clock;
    context.prompter = &prompter;
    context.busy = &busy;
    context.log = withLog ? &log : nullptr;

    MainWindow window(context);
    window.setQuitFunction([] {});
    wireApplication(window);
    PacedMeter paced;
    TimingMeter meter(windowOnly ? static_cast<Meter &>(paced) : *window.context().meter);
    window.setMeter(&meter);
    window.show();

    window.menuItem(QStringLiteral("mnuDriftQM5D"))->trigger();
    auto *setup = window.findChild<DriftTestSetupDialog *>();
    setup->findChild<QPushButton *>(QStringLiteral("Command5"))->click();
    auto *test = window.findChild<DriftTestWindow *>();
    if (!test) {
        out << "the drift test window did not open\n";
        return 1;
    }
    // The opening's reset and zero run from the event loop.
    while (test->phase() == DriftTest::Phase::Zeroing)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    meter.starts.clear();
    meter.ends.clear();
    meter.cpuAtStart.clear();
    const int promptsBefore = int(prompter.texts.size());

    QEventLoop loop;
    QObject::connect(test, &DriftTestWindow::runEnded, &loop, &QEventLoop::quit);
    auto *stop = test->findChild<QPushButton *>(QStringLiteral("Command1"));
    if (stopAfter > 0) {
        // Stop pressed while reading `stopAfter` is under way.
        QTimer *poll = new QTimer(test);
        QObject::connect(poll, &QTimer::timeout, test, [&] {
            if (int(meter.starts.size()) >= stopAfter && stop->isEnabled())
                stop->click();
        });
        poll->start(1);
    }
    QElapsedTimer wall;
    const double cpu0 = processCpuSeconds();
    wall.start();
    test->findChild<QPushButton *>(QStringLiteral("Command2"))->click();
    loop.exec();
    const double seconds = wall.nsecsElapsed() / 1e9;
    const double cpu = processCpuSeconds() - cpu0;

    const int n = int(meter.starts.size());
    const double ideal = n * (0.020 + delay);
    out << QStringLiteral("drift test: %1 readings through the window, platform %2\n")
               .arg(n)
               .arg(QGuiApplication::platformName());
    if (windowOnly)
        out << QStringLiteral("  meter                       stand-in, 20 ms a reading\n");
    else
        out << QStringLiteral("  simulator reply delay       %1 ms\n").arg(delay * 1000, 0, 'f', 1);
    out << QStringLiteral("  activity log                %1\n")
               .arg(withLog ? QStringLiteral("kept") : QStringLiteral("off"));
    out << QStringLiteral("  wall time                   %1 s\n").arg(seconds, 0, 'f', 3);
    out << QStringLiteral("  ideal (20 ms + delay each)  %1 s\n").arg(ideal, 0, 'f', 3);
    out << QStringLiteral("  wall / ideal                %1  (goal <= 1.10)\n")
               .arg(seconds / ideal, 0, 'f', 3);
    out << QStringLiteral("  CPU time of the run         %1 s (%2 % of the wall time)\n")
               .arg(cpu, 0, 'f', 3)
               .arg(100 * cpu / seconds, 0, 'f', 1);
    out << QStringLiteral("  replies lost                %1\n").arg(meter.failed);
    if (meter.failed > 0) {
        // A reply lost to the meter link waits out its 20 s time-out.
        const double rest = seconds - meter.failedMs / 1000.0;
        out << QStringLiteral("  wall time less their waits  %1 s, %2 of the ideal\n")
                   .arg(rest, 0, 'f', 3)
                   .arg(rest / ideal, 0, 'f', 3);
    }
    out << QStringLiteral("  message boxes               %1\n")
               .arg(prompter.texts.size() - promptsBefore);
    out << QStringLiteral("  status line at the end      %1\n").arg(window.instructions());

    if (n >= 200) {
        const int last = n - 1; // reading n has no next start
        auto interval = [&](int i) { return meter.starts[i] - meter.starts[i - 1]; };
        auto between = [&](int i) { return meter.starts[i] - meter.ends[i - 1]; };
        auto cpuPer = [&](int i) { return meter.cpuAtStart[i] - meter.cpuAtStart[i - 1]; };
        const int lateFrom = last - 99;
        auto line = [&](const char *what, auto f) {
            const double early = medianOver(1, 100, f);
            const double late = medianOver(lateFrom, last, f);
            out << QStringLiteral("  %1 median: readings 1-100 %2 ms, %3-%4 %5 ms, ratio %6\n")
                       .arg(QString::fromLatin1(what))
                       .arg(early, 0, 'f', 3)
                       .arg(lateFrom)
                       .arg(last)
                       .arg(late, 0, 'f', 3)
                       .arg(late / early, 0, 'f', 3);
        };
        auto inMeter = [&](int i) { return meter.ends[i - 1] - meter.starts[i - 1]; };
        line("interval between reading starts", interval);
        line("time inside the measure job    ", inMeter);
        line("window's work between readings ", between);
        line("CPU time per reading           ", cpuPer);
    }
    out.flush();

    if (hold > 0) {
        QTimer::singleShot(int(hold * 1000), &loop, &QEventLoop::quit);
        loop.exec();
    }
    // Leave without questions about the unsaved readings.
    state.DataSaved = true;
    return 0;
}
