#pragma once

#include <QString>

#include <optional>

struct AppState;

// The sensors' own corrections of a drift-corrected sample reading: container
// susceptibility, volume- or mass-specific normalisation and the QM5F fill
// factor.
namespace SampleCorrections {

// The QM5F fill correction factor for a fill height in mm (1.000 for a full
// 25 mm container, 1.0971 at 10 mm, 1.4615 at 5 mm).
double fillFactor(double fillHeight);

// The factor as shown: three decimals below 1.3, two from 1.3 on, with
// `separator` as decimal separator.
QString fillFactorText(float factor, const QString &separator);

// The container susceptibility subtracted for the sensor in ActiveSensor, in its
// units ("CGS", else SI); 0 when the sensor's container correction is off.
double containerSusceptibility(const AppState &state);

enum class Outcome {
    Applied,
    // ActiveSensor names no batch sensor: the value is left as it was.
    InvalidSensor,
    // Mass-specific QM5D whose sample weight is missing or not above the
    // container weight: there is nothing sound to divide by.
    NoMassDivisor,
    // Volume-specific QM5D whose container volume is not above 0.
    NoVolumeDivisor,
};

struct Corrected {
    double value;
    Outcome outcome;
};

// Applies the corrections of the sensor in ActiveSensor to `reading`. Nothing is
// applied in ContainerMode (the reading is the empty container itself).
// `sampleWeight` is the weight typed in the QM5D window (g), `fillFactor` the
// QM5F factor worked out when the measurement dialog opened.
Corrected apply(
    const AppState &state, double reading, double fillFactor, std::optional<double> sampleWeight);

} // namespace SampleCorrections
