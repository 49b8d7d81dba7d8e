/*
 * Starts the application as main() does against the simulator: COM1's device is put in the fake
 * settings before StartUp reads them, and the context then takes the real steady clock.
 */
#include "SimulatedApplication.h"

#include "Wiring.h"
#include "app/Startup.h"

#include <QLocale>
#include <QTest>

SimulatedApplication::SimulatedApplication(const QString &device)
{
    fakes.settings.values.insert(QStringLiteral("Com"), QStringLiteral("1"));
    fakes.settings.values.insert(QStringLiteral("ComDevice1"), device);
    StartUp(fakes.state, fakes.settings, QLocale::c());
    context = fakes.appContext();
    context.clock = &clock;
}

bool SimulatedApplication::showWindow(const QString &logPath)
{
    if (!logPath.isEmpty()) {
        log = std::make_unique<ActivityLog>(logPath);
        context.log = log.get();
    }
    window = std::make_unique<MainWindow>(context);
    // Quitting through the window then does nothing, so the test's process keeps running.
    window->setQuitFunction([] {});
    wireApplication(*window);
    window->show();
    return QTest::qWaitForWindowExposed(window.get());
}
