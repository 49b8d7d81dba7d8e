/*
 * Holds the arithmetic of the batch sensors' sample corrections, reading sensor settings and
 * container values from AppState. apply picks the correction by ActiveSensor and reports through
 * Outcome why a divisor or factor was not applied.
 */
#include "sample/SampleCorrections.h"

#include "app/AppState.h"
#include "app/NumberText.h"
#include "app/SensorInfo.h"

#include <cmath>

double SampleCorrections::fillFactor(double fillHeight)
{
    // A quartic in how far the sample falls short of 25 mm: at 25 mm, x is 0 and the factor is
    // 0.99998.
    const double x = 25.0 - fillHeight;
    return 0.9999792224639 - 0.00424146009 * x + 0.00284261686 * x * x - 0.000346009212 * x * x * x
        + 0.000013608799 * x * x * x * x;
}

std::optional<double> SampleCorrections::checkedFillFactor(double fillHeight)
{
    // Written as a negated range test so that a NaN height is also rejected.
    if (!(fillHeight >= MinFillHeight && fillHeight <= MaxFillHeight))
        return std::nullopt;
    return fillFactor(fillHeight);
}

QString SampleCorrections::fillFactorText(float factor, const QString &separator)
{
    if (!std::isfinite(factor))
        return QStringLiteral("-");
    return NumberText::format(factor, factor < 1.3f ? FillFactorFormat : VolumeFormat, separator);
}

SampleCorrections::ContainerK SampleCorrections::containerValues(double value, const QString &units)
{
    // A CGS value of 1 gives si 1.256 and cgs 1; an SI value of 1.256 gives cgs 1.
    if (units == QLatin1String("CGS"))
        return { float(SiPerCgs * value), float(value) };
    return { float(value), float(value / SiPerCgs) };
}

std::optional<double> SampleCorrections::frequencyDependence(double lf, double hf)
{
    if (lf == 0)
        return std::nullopt;
    // LF 50 and HF 48 give 4. A NaN or infinite reading makes the result non-finite, and then
    // empty.
    const double percent = 100 * (lf - hf) / lf;
    if (!std::isfinite(percent))
        return std::nullopt;
    return percent;
}

double SampleCorrections::containerSusceptibility(const AppState &state)
{
    const SensorInfo &info = sensorInfo(state.ActiveSensor);
    const SensorSettings &set = info.settings;
    // The state fields holding each sensor's flag and values are given per sensor as member
    // pointers; a sensor with no flag gets 0.
    if (!set.containerCorrection || state.*set.containerCorrection != 1)
        return 0;
    return info.units(state) == QLatin1String("CGS") ? state.*set.containerCGS
                                                     : state.*set.containerSI;
}

SampleCorrections::Corrected SampleCorrections::apply(
    const AppState &state, double reading, double fillFactor, std::optional<double> sampleWeight)
{
    if (state.ContainerMode)
        return { reading, Outcome::Applied };
    if (state.ActiveSensor == SensorCode::QM5T)
        return { reading, Outcome::Applied };
    if (state.ActiveSensor == SensorCode::QM5D) {
        const double value = reading - containerSusceptibility(state);
        if (state.Weight == 1) {
            if (!sampleWeight || !(*sampleWeight - state.ContainerWeight > 0))
                return { value, Outcome::NoMassDivisor };
            // A reading of 12 with container 2, weight 6 g and container weight 1 g gives (12 − 2)
            // × 10 / 5 = 20.
            return { value * 10 / (*sampleWeight - state.ContainerWeight), Outcome::Applied };
        }
        if (!(state.ContainerVolume > 0))
            return { value, Outcome::NoVolumeDivisor };
        return { value * 10 / state.ContainerVolume, Outcome::Applied };
    }
    if (state.ActiveSensor == SensorCode::QM5F) {
        const double value = reading - containerSusceptibility(state);
        if (!(std::isfinite(fillFactor) && fillFactor > 0))
            return { value, Outcome::NoFillFactor };
        return { value * fillFactor, Outcome::Applied };
    }
    return { reading, Outcome::InvalidSensor };
}
