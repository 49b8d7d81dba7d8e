#pragma once

#include <QString>

#include <optional>

struct AppState;

// The sensors' own corrections of a drift-corrected sample reading: container
// susceptibility, volume- or mass-specific normalisation and the QM5F fill
// factor.
namespace SampleCorrections {

// The fill heights of a QM5F sample the fill factor is made for, in mm: from
// the inside of the container base to the bottom of the meniscus.
constexpr double MinFillHeight = 1;
constexpr double MaxFillHeight = 25;

// The QM5F fill correction factor for a fill height in mm (1.000 for a full
// 25 mm container, 1.0971 at 10 mm, 1.4615 at 5 mm).
double fillFactor(double fillHeight);
// The factor for a fill height between MinFillHeight and MaxFillHeight; empty
// for any other height, for which the curve means nothing.
std::optional<double> checkedFillFactor(double fillHeight);

// The factor as shown: three decimals below 1.3, two from 1.3 on, with
// `separator` as decimal separator; "-" for a factor that is not a number.
QString fillFactorText(float factor, const QString &separator);

// The meter's SI unit is 1.256 times its CGS unit.
constexpr double SiPerCgs = 1.256;

// A container susceptibility in both unit systems.
struct ContainerK {
    float si;
    float cgs;
};
// The container susceptibility `value`, read in `units` ("CGS", else SI), with
// its value in the other units.
ContainerK containerValues(double value, const QString &units);

// The frequency dependence in percent, 100 × (LF − HF) / LF, of the LF and HF
// readings as the table shows them. Empty when LF is 0: there is nothing to
// divide by, and the sample must be measured again.
std::optional<double> frequencyDependence(double lf, double hf);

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
    // QM5F whose fill factor is not a positive number (the fill height was
    // outside MinFillHeight to MaxFillHeight).
    NoFillFactor,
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
