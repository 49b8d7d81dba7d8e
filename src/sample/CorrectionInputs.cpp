/*
 * Parses the numbers typed into the correction dialogs and checks each one before it is stored.
 * Each check except sampleWeight and fillHeight starts from typedSetting, which reads the text
 * with the screen's decimal separator and accepts only numbers that are finite once narrowed to
 * float. The table of standard containers is built once, on first use, and standardContainerFor
 * searches it by volume. The checks return either an optional value or an Entry that tells an
 * empty box apart from invalid text.
 */
#include "sample/CorrectionInputs.h"

#include "app/AppState.h"
#include "app/NumberText.h"

#include <cmath>

namespace {

// A typed number that a single-precision setting can hold.
std::optional<float> typedSetting(const AppState &state, const QString &typed)
{
    const std::optional<double> value = screenToNumber(state, typed);
    // Narrowing comes first because the setting is a float, so a double that is finite but too
    // large for a float is refused here.
    if (!value || !std::isfinite(float(*value)))
        return std::nullopt;
    return float(*value);
}

} // namespace

const std::array<CorrectionInputs::StandardContainer, 5> &CorrectionInputs::ContainerTypeTable()
{
    // A function-local static: it is built on the first call and lives until the program ends, so
    // the returned reference stays valid.
    static const std::array<StandardContainer, 5> table { {
        { QStringLiteral("10 ml cylindrical bottle"), QStringLiteral("10"), QStringLiteral("1%"),
            QStringLiteral("10 ml cylindrical bottle selected") },
        { QStringLiteral("23 mm cubic box"), QStringLiteral("7.18"), QStringLiteral("2%"),
            QStringLiteral("23 mm cubic box selected") },
        { QStringLiteral("1 inch cube"), QStringLiteral("12.16"), QStringLiteral("1%"),
            QStringLiteral("1 inch cube selected") },
        { QStringLiteral("1 inch length x 1 inch diameter core"), QStringLiteral("12.27"),
            QStringLiteral("2%"), QStringLiteral("1 inch length x 1 inch diameter selected") },
        { QStringLiteral("20 ml cylindrical bottle"), QStringLiteral("20"), QStringLiteral("1.5%"),
            QStringLiteral("20 ml cylindrical bottle selected") },
    } };
    return table;
}

int CorrectionInputs::standardContainerFor(float volume)
{
    const auto &table = ContainerTypeTable();
    for (int i = 0; i < int(table.size()); ++i) {
        // The volume text is a constant written with a period, read as a double and narrowed so
        // that it compares exactly with a float setting. For example, "7.18" becomes 7.18f, so a
        // stored volume of 7.18f matches index 1, while 7.2f matches nothing.
        const float preset = float(NumberText::leadingNumber(table[size_t(i)].volume));
        if (preset == volume)
            return i;
    }
    return -1;
}

std::optional<float> CorrectionInputs::containerVolume(const AppState &state, const QString &typed)
{
    const std::optional<float> volume = typedSetting(state, typed);
    // Zero and negative volumes are refused, e.g. "0" and "-5".
    if (!volume || !(*volume > 0))
        return std::nullopt;
    return volume;
}

std::optional<float> CorrectionInputs::containerMass(const AppState &state, const QString &typed)
{
    const std::optional<float> mass = typedSetting(state, typed);
    // Only zero is refused; "-2" passes as -2.
    if (!mass || *mass == 0)
        return std::nullopt;
    return mass;
}

std::optional<SampleCorrections::ContainerK> CorrectionInputs::containerSusceptibility(
    const AppState &state, const QString &typed, const QString &units)
{
    const std::optional<float> value = typedSetting(state, typed);
    // "0" passes, but text that reads as 0 in any other form, such as "0.0", is refused.
    if (!value || (*value == 0 && typed != QLatin1String("0")))
        return std::nullopt;
    const SampleCorrections::ContainerK k = SampleCorrections::containerValues(*value, units);
    // Converting to the other unit system can produce a value that is not finite even when the
    // typed one is, and that result is refused.
    if (!std::isfinite(k.si) || !std::isfinite(k.cgs))
        return std::nullopt;
    return k;
}

CorrectionInputs::Entry CorrectionInputs::sampleWeight(const AppState &state, const QString &typed)
{
    if (typed.isEmpty())
        return Entry::Empty;
    const std::optional<double> weight = screenToNumber(state, typed);
    // The weight must exceed ContainerWeight: with a container of 2.5, typing "2.5" is Invalid and
    // "3" is Valid.
    if (!weight || !std::isfinite(*weight) || !(*weight - state.ContainerWeight > 0))
        return Entry::Invalid;
    return Entry::Valid;
}

CorrectionInputs::Entry CorrectionInputs::fillHeight(
    const AppState &state, const QString &typed, double *height)
{
    if (typed.isEmpty())
        return Entry::Empty;
    const std::optional<double> value = screenToNumber(state, typed);
    if (!value)
        return Entry::Invalid;
    // The number is stored before the range check, so the caller also gets a number that is out of
    // range.
    if (height)
        *height = *value;
    if (!SampleCorrections::checkedFillFactor(*value))
        return Entry::Invalid;
    return Entry::Valid;
}
