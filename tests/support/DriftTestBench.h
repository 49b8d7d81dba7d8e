#pragma once

#include "support/MainWindowBench.h"

#include <QDateTime>
#include <QString>
#include <QWidget>

#include <QList>

#include <memory>
#include <optional>

class DataGrid;
class DriftTestSetupDialog;
class DriftTestWindow;
class Meter;

// The main window with the drift-test windows and the data-file commands
// installed, a scripted meter, prompts, clock and file dialogs: a drift test is
// run the way a user runs it, from the Check Drift menu. A test sets the state
// it depends on and calls makeWindow().
struct DriftTestBench : MainWindowBench {
    // Written into line 3 of saved files.
    QDateTime savedAt { QDate(2024, 7, 23), QTime(0, 0) };
    // Each reading the run of the window openTest() opened reported, in order:
    // its value, or none when the meter failed.
    QList<std::optional<double>> reported;

    // The main window on the fakes with the drift test and the file commands
    // installed, shown; `link` replaces the scripted meter.
    void makeWindow(Meter *link = nullptr);

    // Start, Stop, Close of the test window and whether its table takes input,
    // as 1 and 0.
    QString controls() const;
    DriftTestSetupDialog *setup() const;
    DriftTestWindow *test() const;
    DataGrid *table() const;

    // Check Drift, `entry` (mnuDriftQM5D ...), through the connect prompt and
    // the setup dialog's OK and its warning to an open test window, whose
    // readings are then kept in `reported`. The window has reset and zeroed the
    // meter, unless the scripted meter holds its jobs.
    DriftTestWindow *openTest(const char *entry = "mnuDriftQM5D");
    // Presses Start and waits until the run has ended; false if it did not end.
    bool runToEnd();
    // Waits until a run already going has ended.
    bool waitForEnd();
    void click(QWidget *w, const char *name);
};
