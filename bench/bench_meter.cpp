// Meter link benchmarks against ferrodex-meter-sim, through the real serial port.
// They print figures; they assert nothing.
//
//   bench_meter wait      CPU time spent during a QM5W SI range 0.1 reset (about
//                         10.5 s of wall time); goal: under 1 % of the wall time.
//   bench_meter measure   time one measure takes beyond its 0.02 s pause against a
//                         meter answering at once; goal: median and 90th
//                         percentile under 2 ms. Counts the replies lost (a
//                         measure that found no reply); goal: none.
//   bench_meter busy      the same while two busy loops (child processes the
//                         bench starts and ends itself) keep both cores loaded.
//   --measures N          measures in each of the two (default 200).
//   bench_meter flood     memory taken while a zero runs against a line that never
//                         stops sending; goal: a few kilobytes, not growing with
//                         the length of the wait.

#include "SimulatedMeter.h"

#include "app/AppContext.h"
#include "app/AppState.h"
#include "app/StatusLine.h"
#include "meter/MeterProtocol.h"
#include "platform/BusyPointer.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "platform/SerialPort.h"
#include "platform/Waiter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <memory>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Two processes that spin for as long as they live, one per core of the
// machine the figures are taken on; ended when this goes.
class BusyLoops {
public:
    explicit BusyLoops(int count)
    {
        for (int i = 0; i < count; ++i) {
            const pid_t pid = fork();
            if (pid == 0) {
                volatile unsigned long spin = 0;
                for (;;)
                    spin = spin + 1;
            }
            if (pid > 0)
                m_pids.push_back(pid);
        }
    }
    ~BusyLoops()
    {
        for (const pid_t pid : m_pids) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    int running() const { return int(m_pids.size()); }

private:
    std::vector<pid_t> m_pids;
};

double processCpuSeconds()
{
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// A field of /proc/self/status ("VmHWM", "VmRSS"), in kB; -1 when unknown.
long statusKb(const char *field)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : file.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
    return -1;
}

class CountingPrompter : public Prompter {
public:
    PromptAnswer ask(const Prompt &prompt) override
    {
        ++count;
        last = prompt.text;
        return prompt.defaultButton;
    }
    int count = 0;
    QString last;
};

// Notes when each step of a command is traced, on the wall clock of the bench.
class TimingStatusLine : public RecordingStatusLine {
public:
    void setPortOut(const QString &text) override
    {
        RecordingStatusLine::setPortOut(text);
        marks.append({ text, timer.nsecsElapsed() / 1e6 });
    }
    void setPortIn(const QString &text) override
    {
        RecordingStatusLine::setPortIn(text);
        if (text.contains(QLatin1Char('\n')))
            marks.append({ QStringLiteral("reply"), timer.nsecsElapsed() / 1e6 });
    }
    double at(const QString &mark) const
    {
        for (const auto &m : marks)
            if (m.first == mark)
                return m.second;
        return -1;
    }
    QElapsedTimer timer;
    QList<QPair<QString, double>> marks;
};

class NoPointer : public BusyPointer {
public:
    void setBusy(bool) override { }
};

struct Link {
    AppState state;
    SteadyClock clock;
    QtWaiter waiter { clock };
    QtSerialPort port;
    CountingPrompter prompter;
    NoPointer busy;
    TimingStatusLine status;
    AppContext context;
    std::unique_ptr<MeterProtocol> meter;
    explicit Link(const QString &device)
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

int benchWait(QTextStream &out)
{
    SimulatedMeter sim({});
    if (!sim.started()) {
        out << "wait: the simulated meter did not start\n";
        return 1;
    }
    Link link(sim.device());
    link.state.ActiveSensor = QStringLiteral("QM5W");
    link.state.QM5WUnits = QStringLiteral("SI");
    link.state.QM5WRange = 0.1f;

    QElapsedTimer wall;
    const double cpu0 = processCpuSeconds();
    wall.start();
    link.meter->ResetMeter();
    const double seconds = wall.nsecsElapsed() / 1e9;
    const double cpu = processCpuSeconds() - cpu0;
    out << "wait: QM5W SI range 0.1 reset (T = 9.525 s)\n";
    out << QStringLiteral("  wall time      %1 s (expected 10.525 s)\n").arg(seconds, 0, 'f', 3);
    out << QStringLiteral("  CPU time       %1 ms\n").arg(cpu * 1000, 0, 'f', 1);
    out << QStringLiteral("  CPU / wall     %1 %  (goal < 1 %)\n")
               .arg(100 * cpu / seconds, 0, 'f', 3);
    out << QStringLiteral("  failures       %1\n").arg(link.prompter.count);
    return 0;
}

int benchMeasure(QTextStream &out, int count, int busyLoops)
{
    // Started first, so that they hold none of the files opened below.
    const BusyLoops busy(busyLoops);
    // The simulator writes its reply as soon as "MR" arrives.
    SimulatedMeter sim({ QStringLiteral("--air"), QStringLiteral("12.3"),
        QStringLiteral("--pattern"), QStringLiteral("a") });
    if (!sim.started()) {
        out << "measure: the simulated meter did not start\n";
        return 1;
    }
    Link link(sim.device());
    // A reply lost to the pseudo-terminal race counts as lost, not as 20 s.
    link.meter->setReplyTimeout(0.5);
    // The measures follow one another as a drift test's do: one run.
    link.meter->beginRun();
    link.meter->MeasureMeter(); // warm-up: first open, lock file folder, caches

    std::vector<double> overheads;
    // Where the time goes: open and "T" sent; the pause as it lasted; "MR" sent
    // to the reply read (the simulator's answer and our wake-up); the rest.
    std::vector<double> toT, pause, toReply, after;
    int lost = 0;
    const double cpu0 = processCpuSeconds();
    for (int i = 0; i < count; ++i) {
        link.status.marks.clear();
        link.status.timer.start();
        const std::optional<double> reading = link.meter->MeasureMeter();
        const double ms = link.status.timer.nsecsElapsed() / 1e6;
        if (!reading) {
            ++lost;
            continue;
        }
        overheads.push_back(ms - 20.0);
        toT.push_back(link.status.at(QStringLiteral("T")));
        pause.push_back(link.status.at(QStringLiteral("MR")) - link.status.at(QStringLiteral("T")));
        toReply.push_back(
            link.status.at(QStringLiteral("reply")) - link.status.at(QStringLiteral("MR")));
        after.push_back(ms - link.status.at(QStringLiteral("reply")));
    }
    const double cpuMs = (processCpuSeconds() - cpu0) * 1000.0 / count;
    link.meter->endRun();
    std::sort(overheads.begin(), overheads.end());
    auto at = [&](double q) {
        return overheads.empty() ? 0.0 : overheads[std::size_t(q * (overheads.size() - 1))];
    };
    double sum = 0;
    for (double v : overheads)
        sum += v;
    out << QStringLiteral("measure: %1 measures against a meter answering at once, %2\n")
               .arg(count)
               .arg(busy.running() > 0 ? QStringLiteral("%1 busy loops running").arg(busy.running())
                                       : QStringLiteral("no busy loops"));
    out << QStringLiteral("  time beyond the 20 ms pause: median %1 ms, mean %2 ms, 90 % %3 ms, "
                          "max %4 ms (goal < 2 ms)\n")
               .arg(at(0.5), 0, 'f', 3)
               .arg(overheads.empty() ? 0.0 : sum / overheads.size(), 0, 'f', 3)
               .arg(at(0.9), 0, 'f', 3)
               .arg(at(1.0), 0, 'f', 3);
    auto median = [](std::vector<double> v) {
        if (v.empty())
            return 0.0;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    out << QStringLiteral("  medians: start (port open or held) to \"T\" sent %1 ms; pause %2 ms; "
                          "\"MR\" to reply read "
                          "%3 ms; reply to the end %4 ms\n")
               .arg(median(toT), 0, 'f', 3)
               .arg(median(pause), 0, 'f', 3)
               .arg(median(toReply), 0, 'f', 3)
               .arg(median(after), 0, 'f', 3);
    out << QStringLiteral("  CPU time per measure: %1 ms\n").arg(cpuMs, 0, 'f', 3);
    out << QStringLiteral("  replies lost: %1 of %2 (goal: none)\n").arg(lost).arg(count);
    return 0;
}

int benchFlood(QTextStream &out)
{
    SimulatedMeter sim({ QStringLiteral("--flood") });
    if (!sim.started()) {
        out << "flood: the simulated meter did not start\n";
        return 1;
    }
    Link link(sim.device());
    link.state.ActiveSensor = QStringLiteral("QM5D");
    link.state.QM5DUnits = QStringLiteral("SI"); // range 1.0: 1.5072 s, 2.5 s in all
    const long rssBefore = statusKb("VmRSS");
    const long peakBefore = statusKb("VmHWM");
    QElapsedTimer wall;
    wall.start();
    const bool zeroed = link.meter->ZeroMeter();
    const double seconds = wall.nsecsElapsed() / 1e9;
    const long peakAfter = statusKb("VmHWM");
    out << "flood: QM5D SI range 1.0 zero against a line that never stops sending\n";
    out << QStringLiteral("  wall time      %1 s (expected 2.507 s)\n").arg(seconds, 0, 'f', 3);
    out << QStringLiteral("  memory         %1 kB resident before, peak %2 kB after; growth "
                          "of the peak %3 kB\n")
               .arg(rssBefore)
               .arg(peakAfter)
               .arg(peakAfter - std::max(rssBefore, peakBefore));
    out << QStringLiteral("  zeroed         %1, failures %2\n")
               .arg(zeroed ? "yes" : "no")
               .arg(link.prompter.count);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QStringList args = QCoreApplication::arguments().mid(1);
    int measures = 200;
    const int measuresAt = int(args.indexOf(QStringLiteral("--measures")));
    if (measuresAt >= 0 && measuresAt + 1 < args.size()) {
        measures = std::max(1, args.at(measuresAt + 1).toInt());
        args.remove(measuresAt, 2);
    }
    const bool all = args.isEmpty();
    int rc = 0;
    // First: the peak memory of the process is measured.
    if (all || args.contains(QLatin1String("flood")))
        rc |= benchFlood(out);
    out.flush();
    if (all || args.contains(QLatin1String("measure")))
        rc |= benchMeasure(out, measures, 0);
    out.flush();
    if (all || args.contains(QLatin1String("busy")))
        rc |= benchMeasure(out, measures, 2);
    out.flush();
    if (all || args.contains(QLatin1String("wait")))
        rc |= benchWait(out);
    return rc;
}
