#pragma once

#include "support/FakePrintDialog.h"
#include "support/MainWindowBench.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

class DataGrid;
class ProfileSetupDialog;
class ProfileWindow;

// The main window with the profile windows, the data-file commands and the print
// commands installed, a scripted meter, prompts, clock, file and print dialogs
// (footers and saved files carry SavedAt), and what a test
// reads off the profile windows: a data set is logged the way a user logs it,
// from the menu. A test sets the state it depends on, calls makeWindow() and
// shows the window.
struct ProfileBench : MainWindowBench {
    // The date and time written into saved files.
    static const QDateTime SavedAt;

    FakePrintDialog printDialog;
    // The main window goes before the print dialog its context points at.
    ~ProfileBench() { window.reset(); }

    void makeWindow();

    ProfileSetupDialog *setup() const;
    ProfileWindow *profile() const;
    DataGrid *table() const;

    // New Data File for the sensor, the connect prompt answered OK.
    ProfileSetupDialog *newDataFile(const QString &sensorCode);
    // Through the setup dialog to an open profile window: the reference typed,
    // OK, the meter question answered OK. The opening zero completes at
    // `zeroAt` on the clock (unless the meter moves it).
    ProfileWindow *openDataSet(
        const QString &sensorCode, const QString &reference, double zeroAt = 1000);

    // Types the place (when given) and presses Measure; the meter reads
    // `reading` with the clock at `at`.
    void measure(std::optional<QString> place, double reading, double at);
    // Apply Corrections with the instruction answered OK; the air reads `air`
    // at `at`. Drift messages must be scripted before.
    void applyCorrections(double air, double at);

    // The table's data rows as shown.
    QList<QStringList> shownRows() const;
    // The marks of the data rows: "-" none, "u" uncorrected, "c" corrected,
    // "x" uncorrectable (restored after a crash).
    QString marks() const;
};
