#pragma once

#include "app/StatusLine.h"
#include "meter/MeterProtocol.h"
#include "support/FakePlatform.h"
#include "support/FakeTimeline.h"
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
struct MeterRig : FakePlatform {
    FakeTimeline timeline { clock };
    ScriptedSerialPort port { timeline };
    TraceStatusLine status { clock };
    AppContext context = appContext();
    std::unique_ptr<MeterProtocol> meter;

    MeterRig()
    {
        state.Com = 3;
        state.ComDevice3 = QStringLiteral("/dev/ttyTEST3");
        context.status = &status;
        meter = std::make_unique<MeterProtocol>(context, port, timeline, &timeline);
    }
    // The meter answers every measure with `reply`, `delay` seconds after "MR".
    void answer(const QByteArray &reply, double delay = 0.3)
    {
        port.replyTo("MR", { { delay, reply } });
    }
};
