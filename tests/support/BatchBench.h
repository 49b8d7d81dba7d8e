#pragma once

#include "support/MainWindowBench.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class AveragedMeasurementDialog;
class BatchMeasureWindow;
class BatchSetupDialog;
class DataGrid;
class QDialog;

// The main window with the sample windows installed (and the data-file
// commands when asked), a scripted meter, prompts, clock and file dialogs: a
// batch of any laboratory sensor (QM5T, QM5D, QM5F) is run the way a user runs
// it, from the menu. A test sets the state it depends on, then calls
// makeWindow().
struct BatchBench : MainWindowBench {
    // The main window on the fakes with the sample windows and the meter, and
    // the data-file commands when `files` (saved files dated 05-03-2024 10:07);
    // shown.
    void makeWindow(bool files = false);
    BatchSetupDialog *setup() const;
    BatchMeasureWindow *measure() const;
    DataGrid *table() const;
    using MainWindowBench::in;
    template <typename T> T *in(const char *name) const { return in<T>(measure(), name); }

    // New Data File for the sensor `code` ("QM5D"), its connect prompt answered
    // OK.
    BatchSetupDialog *newDataFile(const QString &code);

    // The correction dialogs the setup dialog opens next run these steps, one
    // each, in order, once they are up. A dialog its step leaves open is closed,
    // so a failed step cannot hang the test.
    using DialogSteps = std::function<void(QDialog &)>;
    void onCorrectionDialogs(QList<DialogSteps> steps);

    // New Data File for `code` to an open measurement window: the reference
    // typed, the correction dialogs run `steps`, OK, and the remove-sample
    // prompt answered OK unless `removePrompt` is false (a container
    // measurement has zeroed the meter).
    BatchMeasureWindow *openBatch(const QString &code, QList<DialogSteps> steps,
        const QString &reference, bool removePrompt = true);
    // Clicks the reference cell of `row`.
    void clickRow(int row);

    // The next averaged-measurement dialog of `window` (the measurement window
    // when null) runs `steps` once it is up; a dialog the steps leave open is
    // cancelled.
    using AverageSteps = std::function<void(AveragedMeasurementDialog &)>;
    void onAverageDialog(AverageSteps steps, QObject *opener = nullptr);
    // Steps that measure `value` above the air (the air stays at the baseline)
    // and save it; none cancel the measurement.
    AverageSteps measuring(std::optional<double> value);

    // Types the reference and presses Start Measurement.
    void start(const QString &reference);
    // Measures `reference` as `value` (see measuring).
    void measureSample(const QString &reference, std::optional<double> value);

    // The table's data rows as shown, every column.
    QList<QStringList> shownRows() const;
};
