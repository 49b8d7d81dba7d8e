#pragma once

#include "support/MainWindowBench.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class DataGrid;
class AveragedMeasurementDialog;
class QM5TMeasureWindow;
class QM5TSetupDialog;

// The main window with the sample windows installed, a scripted meter, prompts
// and clock, and what a test reads off the QM5T windows: a batch is run the way
// a user runs it, from the menu. A test sets the state it depends on, calls
// makeWindow(), installs anything more and shows the window.
struct QM5TBench : MainWindowBench {
    // The main window on the fakes, the sample windows installed and the meter
    // set; not shown yet.
    void makeWindow();

    QM5TSetupDialog *setup() const;
    QM5TMeasureWindow *measure() const;
    DataGrid *table() const;

    // The next averaged-measurement dialog runs `steps` once it is up; a dialog
    // the steps leave open is cancelled, so a failed step cannot hang the test.
    void onAverageDialog(std::function<void(AveragedMeasurementDialog &)> steps);
};
