#pragma once

#include <QString>

#include <optional>

struct AppState;

// Rules of the drift test that need no window: the controls of each phase of the
// test window, the chart's axis limits and the texts of the table's cells.
namespace DriftTest {

// A run takes at most this many readings.
constexpr int MaxReadings = 1500;
// The vertical axis runs from −limit to +limit; it starts at this limit and only
// ever widens.
constexpr double InitialVerticalLimit = 10;
// The horizontal axis runs from 0 to this until an elapsed time passes it.
constexpr double InitialTimeAxisMax = 10;
// When an elapsed time passes the horizontal axis, the axis ends this far beyond.
constexpr double TimeAxisStep = 10;

// The phases of the test window.
enum class Phase {
    Zeroing, // the meter resets and zeroes (at the opening, or after the zero offer)
    Ready, // opened, no run yet
    Running, // a run in progress
    Stopping, // Stop pressed: the reading under way finishes
    Stopped, // the run ended after Stop (or at a failing meter)
    Completed, // the run ended at its last reading
};

// What each phase enables. A locked table takes no clicks; the no-drop pointer
// shows over it while it is locked for a run.
struct Controls {
    // The window takes input at all. While it does not, the meter is at work
    // on a command of the window's own, and a close is refused (saying why).
    bool window;
    bool start;
    bool stop;
    bool close;
    bool tableTakesInput;
    bool noDropPointer;
    // Save, Save As..., Print Data, Print Plot and Close in the main window;
    // none when the phase leaves them as they were.
    std::optional<bool> dataMenus;
};
Controls controlsFor(Phase phase);
QString phaseName(Phase phase);

// The vertical limit after `value` has been plotted: its absolute value when that
// exceeds `limit`, else `limit`. A missing reading (NaN) changes nothing.
double widenedVerticalLimit(double limit, double value);
// The horizontal axis maximum after a reading at `elapsed` seconds: the absolute
// elapsed time plus TimeAxisStep when it exceeds the absolute maximum.
double widenedTimeAxisMax(double max, double elapsed);

// Elapsed seconds as the Time column holds them, in number form (single
// precision, ElapsedTimeFormat, LocaleSeparator); the table shows it through
// ToScreenText.
QString elapsedTimeNumberText(const AppState &state, double seconds);
// A reading as the Value column holds it, in number form (ReadingFormat).
QString readingNumberText(const AppState &state, float reading);
// The number a Time or Value cell holds for the chart (the cell text back in
// number form); NaN for a cell without one, such as a missing reading.
double chartNumber(const AppState &state, const QString &cellText);

// The table's rows (heading included) while reading `number` is taken: 8 up to
// the sixth reading, then one empty row below the newest.
int tableRowsFor(int number);
// The first visible row that keeps reading `number` in sight with room below it.
int topRowFor(int number);

} // namespace DriftTest
