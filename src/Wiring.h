#pragma once

class MainWindow;

// Plugs every subsystem's windows and commands into the main window and creates
// the meter link. The main window must outlive what this installs.
void wireApplication(MainWindow &window);

// wireApplication and the recovery keeper, show the main window, offer a data
// set left by a run that ended without closing it, run the event loop.
int runWiredApplication(MainWindow &window);
