#pragma once

#include <QString>

// The phases of a batch measurement window (QM5T, QM5D, QM5F) around its meter
// zero and what each allows. Each zero the window runs has a phase of its own,
// which the window enters before it starts the zero job and leaves when the
// job's finished() carries the command on. The averaged-measurement dialog and
// the message boxes keep their own guards.
namespace BatchCommand {

enum class Phase {
    Idle, // no meter command
    OpeningZero, // the reset and zero that open a new data set
    OfferedZero, // the reset and zero Start Measurement offers while not zeroed
    RangeZero, // the zero after a range change
    FrequencyZero, // the zero after a change of the QM5D's frequency
};

struct Controls {
    // The window takes input.
    bool windowEnabled;
    // The meter is working: Start Measurement does nothing, and Close, File >
    // Close and the frame's close are refused, saying why.
    bool meterBusy;
};
Controls controlsFor(Phase phase);
QString phaseName(Phase phase);

} // namespace BatchCommand
