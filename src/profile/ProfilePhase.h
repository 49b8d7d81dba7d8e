#pragma once

#include <QString>

// The phases of the profile window's commands and what each allows. A command
// runs from the moment its control is used until its last step: its message
// boxes and the steps between its meter commands are Asking; each meter command
// has a phase of its own, which the window sets before it starts the meter job
// and leaves when the job's finished() carries the command on.
namespace ProfileCommand {

enum class Phase {
    Idle, // no command: the controls as the data set allows
    Asking, // a command's message box, or its steps around a meter command
    OpeningZero, // the reset and zero that open a new data set
    OfferedZero, // the reset and zero Measure offers while the meter is not zeroed
    Reading, // the reading of Measure
    ResetZero, // the zero of Reset Zero
    RangeZero, // the zero after a range change
    CorrectionAir, // the air reading of a correction pass
    AnotherAir, // the air reading taken again after a drift message
};

struct Controls {
    // Measure, Apply Corrections, Reset Zero, Close, the range options, the
    // place and interval boxes and Save Chart as Image may be used (each
    // within its own availability); Escape and a table click act.
    bool commandsEnabled;
    // The meter is working: Close, File > Close and the frame's close are
    // refused, saying why.
    bool meterBusy;
};
Controls controlsFor(Phase phase);
QString phaseName(Phase phase);

} // namespace ProfileCommand
