/*
 * Starts the program: builds the shared state, the settings store, the log and the platform
 * services as locals of main, and gathers pointers to them in an AppContext. StartUp then runs on
 * the state and settings, and the main window is built from the context and handed to
 * runWiredApplication.
 */
#include "Wiring.h"
#include "app/ActivityLog.h"
#include "app/AppContext.h"
#include "app/AppState.h"
#include "app/ApplicationIcon.h"
#include "app/LoggingPrompter.h"
#include "app/MainWindow.h"
#include "app/ReportingSettingsStore.h"
#include "app/Startup.h"
#include "platform/BusyPointer.h"
#include "platform/Clock.h"
#include "platform/FileAccess.h"
#include "platform/ProcessMemory.h"
#include "platform/QtFileDialogs.h"
#include "platform/QtPrintDialog.h"
#include "platform/QtPrompter.h"
#include "platform/SettingsStore.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    FileAccess::ignoreFileSizeSignal();
    ProcessMemory::handBackLargeBlocks();
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Ferrodex"));
    installApplicationIcon();

    AppState state;
    QtSettingsStore userSettings;
    ActivityLog log(ActivityLog::defaultPath());
    log.append(QStringLiteral("start"), QStringLiteral("Ferrodex " FERRODEX_VERSION));
    log.append(QStringLiteral("settings"), userSettings.fileName());
    ReportingSettingsStore settings(userSettings, userSettings.fileName(), &log);
    SteadyClock clock;
    QtPrompter dialogs;
    LoggingPrompter prompter(dialogs, &log);
    QtBusyPointer busy;
    QtFileDialogs files;
    QtPrintDialog print;

    // The context holds only pointers. Every service it names is declared before the window, so it
    // outlives the window, which is destroyed first when main returns.
    AppContext context;
    context.state = &state;
    context.settings = &settings;
    context.clock = &clock;
    context.prompter = &prompter;
    context.busy = &busy;
    context.files = &files;
    context.print = &print;
    context.log = &log;

    // StartUp runs on the state and settings before the main window is constructed.
    StartUp(state, settings);
    MainWindow window(context);
    // The settings store can be given its status line only once the window exists.
    settings.setStatusLine(&window);
    return runWiredApplication(window);
}
