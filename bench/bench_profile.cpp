// Profile window benchmark: 1500 readings through the real QM5L window, then one
// correction pass over them all. It prints figures; it asserts nothing.
//
//   bench_profile                offscreen unless QT_QPA_PLATFORM says otherwise
//   bench_profile --interval 2   readings 2 apart instead of the default 25
//
// The place axis ends 10 past the last place, so at the default interval every
// reading widens it and the whole plot is drawn again; below 10 most readings
// fall inside the axes and repaint their own dot alone.
//
// The meter answers at once and a fake clock moves a second per reading, so the
// figures are the window's own cost. Per reading, three figures:
//   handler   the Measure command (row search, table, chart table, place box)
//   redraw    the chart redraw it leads to and the window's repaint of what
//             changed, as happens when readings are more than 0.1 s apart
//   reading   the two together
// Goals: the median reading over readings 1401-1500 within 1.2 x of readings
// 1-100 and under 2 ms; the correction pass over 1500 uncorrected rows under
// 50 ms.

#include "app/AppContext.h"
#include "app/AppState.h"
#include "app/MainWindow.h"
#include "meter/Meter.h"
#include "platform/BusyPointer.h"
#include "platform/Clock.h"
#include "platform/FileDialogs.h"
#include "platform/Prompter.h"
#include "platform/SettingsStore.h"
#include "profile/ProfileChart.h"
#include "profile/ProfileWindow.h"
#include "profile/ProfileWiring.h"
#include "sample/DataGrid.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QStringList>
#include <QTextStream>

#include <algorithm>
#include <ctime>
#include <vector>

namespace {

class BenchClock : public Clock {
public:
    double now() const override { return seconds; }
    double seconds = 1000;
};

// Answers at once with a reading that wanders over a few tens, so the chart's
// vertical limits settle early, as they do on a real core.
class InstantMeter : public Meter {
public:
    explicit InstantMeter(BenchClock &clock)
        : m_clock(clock)
    { }
    bool ResetMeter() override { return true; }
    bool ZeroMeter() override { return true; }
    std::optional<double> MeasureMeter() override
    {
        m_clock.seconds += 1;
        ++m_count;
        return 20.0 + double((m_count * 37) % 200) / 10.0;
    }

private:
    BenchClock &m_clock;
    int m_count = 0;
};

// Every message box takes its default button (OK for every question met here).
class DefaultPrompter : public Prompter {
public:
    PromptAnswer ask(const Prompt &prompt) override
    {
        ++count;
        return prompt.defaultButton;
    }
    int count = 0;
};

class MemoryStore : public SettingsStore {
public:
    QString read(const QString &, const QString &defaultText) const override { return defaultText; }
    void write(const QString &, const QString &) override { }
};

class NoPointer : public BusyPointer {
public:
    void setBusy(bool) override { }
};

class NoFiles : public FileDialogs {
public:
    std::optional<QString> openFileName(const QString &, const QString &, int) override
    {
        return std::nullopt;
    }
    std::optional<QString> saveFileName(const QString &, const QString &, int) override
    {
        return std::nullopt;
    }
    void rememberFolder(const QString &) override { }
};

// CPU time of the whole process (painting may use Qt's worker threads), in ms:
// less disturbed than wall time by other work on a shared machine.
double cpuMs()
{
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// The median of readings first..last (1-based).
double medianOf(const std::vector<double> &v, int first, int last)
{
    return median(std::vector<double>(v.begin() + first - 1, v.begin() + last));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);

    AppState state;
    state.QM5LDriftLimit = 1000; // no drift message in the pass
    const QStringList arguments = QCoreApplication::arguments();
    const qsizetype intervalAt = arguments.indexOf(QStringLiteral("--interval"));
    if (intervalAt > 0) {
        bool ok = false;
        const float interval = arguments.value(intervalAt + 1).toFloat(&ok);
        if (!ok || !(interval > 0)) {
            out << "usage: bench_profile [--interval <number above 0>]\n";
            return 2;
        }
        state.QM5LInterval = interval;
    }
    MemoryStore store;
    BenchClock clock;
    DefaultPrompter prompter;
    NoPointer busy;
    NoFiles files;
    InstantMeter meter(clock);
    AppContext context;
    context.state = &state;
    context.settings = &store;
    context.clock = &clock;
    context.prompter = &prompter;
    context.busy = &busy;
    context.files = &files;
    MainWindow window(context);
    window.setQuitFunction([] {});
    window.setMeter(&meter);
    installProfileWindows(window);
    window.show();

    // New Data File > QM5L and OK in its setup dialog, as a user opens a core.
    window.menuItem(QStringLiteral("mnuQM5L"))->trigger();
    auto *setup = window.findChild<QWidget *>(QStringLiteral("frmQM5LSetup"));
    setup->findChild<QPushButton *>(QStringLiteral("Command5"))->click();
    auto *profile = window.findChild<ProfileWindow *>();
    if (!profile) {
        out << "the profile window did not open\n";
        return 1;
    }
    QApplication::processEvents();

    // Wall and CPU time of each part of each reading.
    std::vector<double> handler, redraw, reading, handlerCpu, redrawCpu, readingCpu;
    QElapsedTimer timer;
    for (int i = 0; i < MaxRows; ++i) {
        const double cpu0 = cpuMs();
        timer.start();
        profile->measure();
        const double handled = timer.nsecsElapsed() / 1e6;
        const double cpu1 = cpuMs();
        profile->chart()->refreshNow();
        QApplication::processEvents();
        const double total = timer.nsecsElapsed() / 1e6;
        const double cpu2 = cpuMs();
        handler.push_back(handled);
        redraw.push_back(total - handled);
        reading.push_back(total);
        handlerCpu.push_back(cpu1 - cpu0);
        redrawCpu.push_back(cpu2 - cpu1);
        readingCpu.push_back(cpu2 - cpu0);
    }
    if (state.MeasurementCount != MaxRows) {
        out << "only " << state.MeasurementCount << " readings were taken\n";
        return 1;
    }

    out << "profile window: 1500 readings, QM5L, interval " << state.QM5LInterval
        << ", meter answering at once, fake clock\n";
    out << "  median ms per reading   readings 1-100   1401-1500   ratio\n";
    const auto row = [&out](const char *name, const std::vector<double> &v) {
        const double early = medianOf(v, 1, 100);
        const double late = medianOf(v, 1401, 1500);
        out << QStringLiteral("  %1 %2 %3 %4\n")
                   .arg(QString::fromLatin1(name), -22)
                   .arg(early, 16, 'f', 3)
                   .arg(late, 11, 'f', 3)
                   .arg(late / early, 7, 'f', 2);
    };
    row("handler, wall", handler);
    row("handler, CPU", handlerCpu);
    row("redraw, wall", redraw);
    row("redraw, CPU", redrawCpu);
    row("reading, wall", reading);
    row("reading, CPU", readingCpu);
    out << "  (goal: reading 1401-1500 no more than 1.2 x readings 1-100, under 2 ms each)\n";

    // One correction pass over the 1500 uncorrected rows, then its redraw.
    const double passCpu0 = cpuMs();
    timer.start();
    profile->applyCorrections();
    const double pass = timer.nsecsElapsed() / 1e6;
    const double passCpu = cpuMs() - passCpu0;
    profile->chart()->refreshNow();
    QApplication::processEvents();
    const double passRedraw = timer.nsecsElapsed() / 1e6 - pass;
    out << QStringLiteral("  correction pass over 1500 uncorrected rows: %1 ms wall, %2 ms CPU "
                          "(goal < 50 ms); its redraw %3 ms wall\n")
               .arg(pass, 0, 'f', 1)
               .arg(passCpu, 0, 'f', 1)
               .arg(passRedraw, 0, 'f', 1);
    out << QStringLiteral("  status: %1\n").arg(window.instructions());
    return 0;
}
