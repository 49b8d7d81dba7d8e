#pragma once

#include "app/AppContext.h"
#include "app/AppState.h"
#include "support/Fakes.h"

#include <memory>

class MainWindow;

// The state record and a fake for each platform seam, owned together: what a
// window test assembles before it builds a window. A test sets the state fields
// it depends on and scripts the fakes through these members; a fixture that
// needs a meter or a status line of its own adds it and sets it in the context.
struct FakePlatform {
    AppState state;
    MemorySettingsStore settings;
    FakeClock clock;
    ScriptedPrompter prompter;
    FakeBusyPointer busy;
    FakeFileDialogs files;

    FakePlatform() = default;
    // The context points into this object.
    FakePlatform(const FakePlatform &) = delete;
    FakePlatform &operator=(const FakePlatform &) = delete;

    // State, settings, clock, prompter, busy pointer and file dialogs set to the
    // members; status line, meter, log and print dialog left unset.
    AppContext appContext();
};

// A main window on `context` whose Exit and frame close end no event loop, so a
// test may quit it and go on. It is not shown and has nothing installed.
std::unique_ptr<MainWindow> makeTestMainWindow(const AppContext &context);
