#pragma once

#include "app/AppContext.h"
#include "app/AppState.h"
#include "app/StatusLine.h"
#include "meter/MeterProtocol.h"
#include "support/FakeTimeline.h"
#include "support/Fakes.h"
#include "support/ScriptedSerialPort.h"

#include <memory>

// A status line that keeps the whole trace and when each level was set.
class TraceStatusLine : public RecordingStatusLine {
public:
    explicit TraceStatusLine(const Clock &clock)
        : m_clock(clock)
    { }
    void setProgressLevel(int level) override
    {
        RecordingStatusLine::setProgressLevel(level);
        levelTimes.append(m_clock.now());
    }
    void setPortOut(const QString &text) override
    {
        RecordingStatusLine::setPortOut(text);
        outTrace.append(text);
    }
    void setPortIn(const QString &text) override
    {
        RecordingStatusLine::setPortIn(text);
        inTrace.append(text);
    }
    QList<double> levelTimes;
    QStringList outTrace;
    QStringList inTrace;

private:
    const Clock &m_clock;
};

// The meter protocol on a scripted port and a fake clock. COM3 is the port used.
struct MeterRig {
    AppState state;
    FakeClock clock;
    FakeTimeline timeline { clock };
    ScriptedSerialPort port { timeline };
    ScriptedPrompter prompter;
    FakeBusyPointer busy;
    TraceStatusLine status { clock };
    MemorySettingsStore settings;
    AppContext context;
    std::unique_ptr<MeterProtocol> meter;

    MeterRig()
    {
        state.Com = 3;
        state.ComDevice3 = QStringLiteral("/dev/ttyTEST3");
        context.state = &state;
        context.settings = &settings;
        context.clock = &clock;
        context.prompter = &prompter;
        context.busy = &busy;
        context.status = &status;
        meter = std::make_unique<MeterProtocol>(context, port, timeline);
    }
    // The meter answers every measure with `reply`, `delay` seconds after "MR".
    void answer(const QByteArray &reply, double delay = 0.3)
    {
        port.replyTo("MR", { { delay, reply } });
    }
};
