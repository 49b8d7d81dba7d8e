#pragma once

class MainWindow;

// Installs the New Data File and file openers of the profile sensors (QM5L,
// QM5S, QM5W).
void installProfileWindows(MainWindow &window);
