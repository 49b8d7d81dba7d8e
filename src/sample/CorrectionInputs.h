#pragma once

#include "sample/SampleCorrections.h"

#include <QString>

#include <array>
#include <optional>

struct AppState;

// The numbers the laboratory sensors' correction dialogs and measurement windows
// take from the user, and the checks they pass before they are stored. Every
// text is as typed, with the screen's decimal separator.
namespace CorrectionInputs {

// One of the standard sample containers of the volume-specific correction:
// its caption, its sample volume in ml and the accuracy of that volume as
// built-in constants written with a period, and the status line shown when it
// is chosen.
struct StandardContainer {
    QString caption;
    QString volume;
    QString accuracy;
    QString status;
};

// ContainerTypeTable: the standard containers in the order they are offered.
const std::array<StandardContainer, 5> &ContainerTypeTable();

// The standard container whose volume equals `volume` (as a single-precision
// value, like the setting), or -1 when none does.
int standardContainerFor(float volume);

// The sample volume typed in the volume-specific dialog: a number above 0.
std::optional<float> containerVolume(const AppState &state, const QString &typed);

// The mass of the empty container typed in the mass-specific dialog: any number
// but 0 (a negative mass is taken as typed).
std::optional<float> containerMass(const AppState &state, const QString &typed);

// The container susceptibility typed or measured in a container dialog, in the
// units `units` ("SI" or "CGS"), with its value in the other units. A text that
// is no number is refused, and so is one that reads as 0 unless it is exactly
// "0" (an empty or garbled box must not pass for a container of no
// susceptibility).
std::optional<SampleCorrections::ContainerK> containerSusceptibility(
    const AppState &state, const QString &typed, const QString &units);

enum class Entry {
    Valid,
    Empty,
    // Not a number, or a number outside what the sensor takes.
    Invalid,
};

// The QM5D sample weight in mass-specific mode: a number greater than the
// container weight, so the mass-specific divisor is positive.
Entry sampleWeight(const AppState &state, const QString &typed);

// The QM5F fill height: a number from MinFillHeight to MaxFillHeight mm. The
// number read is stored in `height` when the text is a number.
Entry fillHeight(const AppState &state, const QString &typed, double *height = nullptr);

} // namespace CorrectionInputs
