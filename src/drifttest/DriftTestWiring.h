#pragma once

class MainWindow;

// Installs the Check Drift opener and the opener of drift-test data files.
void installDriftTest(MainWindow &window);
