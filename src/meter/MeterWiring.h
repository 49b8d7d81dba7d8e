#pragma once

class MainWindow;

// Creates the meter link (owned by the main window) and installs the Serial Port
// menu's commands.
void installMeter(MainWindow &window);
