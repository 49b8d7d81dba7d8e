/*
 * Assembles an AppContext from a FakePlatform's own fakes, and builds a main window whose quit
 * action does nothing, so a test can close it and go on.
 */
#include "support/FakePlatform.h"

#include "app/MainWindow.h"

AppContext FakePlatform::appContext()
{
    AppContext context;
    context.state = &state;
    context.settings = &settings;
    context.clock = &clock;
    context.prompter = &prompter;
    context.busy = &busy;
    context.files = &files;
    return context;
}

std::unique_ptr<MainWindow> makeTestMainWindow(const AppContext &context)
{
    auto window = std::make_unique<MainWindow>(context);
    // The empty quit function keeps Exit from ending the test's event loop.
    window->setQuitFunction([] {});
    return window;
}
