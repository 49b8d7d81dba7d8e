#pragma once

#include "app/ActivityLog.h"
#include "app/AppContext.h"
#include "app/MainWindow.h"
#include "platform/Clock.h"
#include "support/FakePlatform.h"

#include <QString>

#include <memory>

// The application wired as main() wires it, for a test against
// ferrodex-meter-sim: the platform's fakes but the real clock (the waits are
// real), and the settings naming the simulator's terminal as COM1, read at
// start-up; everything else is at its default.
struct SimulatedApplication {
    // `device` is the simulator's terminal (SimulatedMeter::device).
    explicit SimulatedApplication(const QString &device);

    // Makes, wires and shows the main window on `context`, with an activity log
    // at `logPath` when one is given; true once the window is exposed.
    [[nodiscard]] bool showWindow(const QString &logPath = QString());

    FakePlatform fakes;
    SteadyClock clock;
    AppContext context;
    std::unique_ptr<ActivityLog> log;
    std::unique_ptr<MainWindow> window;
};
