#pragma once

#include <optional>

// The three meter operations every window uses.
//
// Each reports its own failure to the user (a message box and the status line)
// before it returns, so the caller shows no message of its own. But a caller
// never goes on as if a failed command had worked:
//
// - MeasureMeter() gives the MeterReading (the meter's number times the range
//   factor of the sensor in use), or no value when the reading failed: a port
//   error, no reply within 20 s, or a reply that holds no number. A failed
//   reading is not a reading of 0. Nothing of it is shown, stored, averaged or
//   used in a drift correction, no "completed" status follows it, and the step
//   that wanted it is not taken: the window puts its controls back as they were
//   before the step, so the user can simply try again.
//
//       const std::optional<double> air = meter.MeasureMeter();
//       if (!self)          // QPointer: the wait handles events (see below)
//           return;
//       if (!air) {
//           restoreControls(); // the step's button is offered again
//           return;
//       }
//       use(*air);
//
// - ResetMeter() and ZeroMeter() return false when the command failed. The
//   meter has then not been reset or zeroed: nothing may announce it (no "set to
//   zero" status, no zero display, no zero baseline). Starting a data set may
//   still go on after a failed reset or zero; the user has been told and can
//   zero again later.
//
// Every call waits in the event loop, so another handler can run meanwhile and
// may delete the window that made the call: check a QPointer to it before
// touching any member after the call. The caller disables itself (or its
// buttons) for the length of the command.
class Meter {
public:
    virtual ~Meter() = default;
    // True when the reset was sent and its wait ran to the end.
    virtual bool ResetMeter() = 0;
    // True when the zero was sent and its wait ran to the end.
    virtual bool ZeroMeter() = 0;
    // The MeterReading, or empty after a failure that has already been reported.
    virtual std::optional<double> MeasureMeter() = 0;
};
