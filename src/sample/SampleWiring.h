#pragma once

class MainWindow;

// Installs the New Data File openers of the batch sensors.
void installSampleWindows(MainWindow &window);
