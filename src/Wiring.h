#pragma once

class MainWindow;

// Plugs every subsystem's windows and commands into the main window and creates
// the meter link. The main window must outlive what this installs.
void wireApplication(MainWindow &window);

// wireApplication, show the main window, run the event loop.
int runWiredApplication(MainWindow &window);
