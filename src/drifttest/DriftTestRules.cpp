#include "drifttest/DriftTestRules.h"

#include "app/AppState.h"
#include "app/NumberText.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace DriftTest {

Controls controlsFor(Phase phase)
{
    switch (phase) {
    case Phase::Zeroing:
        // The whole window waits for the meter; the main window's menus stay
        // as they were (the setup's at the opening, the data set's later), and
        // their Close is refused like the window's.
        return { false, false, false, false, true, false, std::nullopt };
    case Phase::Ready:
        return { true, true, false, true, true, false, true };
    case Phase::Running:
        return { true, false, true, false, false, true, false };
    case Phase::Stopping:
        return { true, false, false, false, true, true, false };
    case Phase::Stopped:
        return { true, true, false, true, true, false, true };
    case Phase::Completed:
        // The end of a run leaves Stop and the table as the run had them: Stop
        // still enabled and the table locked until Stop is pressed.
        return { true, true, true, true, false, false, true };
    }
    return { true, true, false, true, true, false, true };
}

QString phaseName(Phase phase)
{
    switch (phase) {
    case Phase::Zeroing:
        return QStringLiteral("Zeroing");
    case Phase::Ready:
        return QStringLiteral("Ready");
    case Phase::Running:
        return QStringLiteral("Running");
    case Phase::Stopping:
        return QStringLiteral("Stopping");
    case Phase::Stopped:
        return QStringLiteral("Stopped");
    case Phase::Completed:
        return QStringLiteral("Completed");
    }
    return QString();
}

double widenedVerticalLimit(double limit, double value)
{
    if (std::isnan(value))
        return limit;
    return std::abs(value) > std::abs(limit) ? std::abs(value) : limit;
}

double widenedTimeAxisMax(double max, double elapsed)
{
    if (std::isnan(elapsed))
        return max;
    return std::abs(elapsed) > std::abs(max) ? std::abs(elapsed) + TimeAxisStep : max;
}

QString elapsedTimeNumberText(const AppState &state, double seconds)
{
    return NumberText::format(float(seconds), ElapsedTimeFormat, state.LocaleSeparator);
}

QString readingNumberText(const AppState &state, float reading)
{
    return NumberText::format(reading, ReadingFormat, state.LocaleSeparator);
}

double chartNumber(const AppState &state, const QString &cellText)
{
    // A cell from a file holds the file's text, which may have an exponent.
    const std::optional<double> value
        = NumberText::toNumber(FromScreenText(state, cellText), state.LocaleSeparator);
    return value ? *value : std::numeric_limits<double>::quiet_NaN();
}

int tableRowsFor(int number)
{
    return number > 6 ? number + 2 : 8;
}

int topRowFor(int number)
{
    return number > 6 ? number - 5 : 1;
}

} // namespace DriftTest
