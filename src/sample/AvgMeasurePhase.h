#pragma once

#include <QString>

// The phases of the averaged-measurement dialog and what each allows. A meter
// command runs in every phase but Idle: the dialog starts it and returns, and
// the command's end brings the dialog back to Idle.
namespace AvgMeasure {

enum class Phase {
    Idle, // no meter command: the cycle's buttons as the last step left them
    FirstAir, // the first air reading
    Sample, // the sample reading
    LastAir, // the last air reading
    AnotherAir, // the air reading taken again after a drift warning
    ResetZero, // the zero of Reset Zero
    ClearAll, // the zero of Clear All
};

struct Controls {
    // The whole dialog takes input (its buttons keep their own states).
    bool dialogEnabled;
    // The busy pointer, beside the one the meter shows while it waits.
    bool busyPointer;
    // Save, Cancel and Escape may end the dialog.
    bool canLeave;
    // The frame's close tells on the status line why the dialog stays.
    bool explainClose;
};
Controls controlsFor(Phase phase);
QString phaseName(Phase phase);

// Shown when the frame's close comes while the meter works.
inline const QString CloseRefusedText
    = QStringLiteral("The measurement cannot be cancelled until the meter has finished.");

} // namespace AvgMeasure
