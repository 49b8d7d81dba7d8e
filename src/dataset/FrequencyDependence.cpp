/*
 * Works out a QM5D row's frequency dependence and how far it can be trusted. ofRow reads the LF
 * and HF cells and their reading spreads and passes them to ofCells. ofCells derives each value's
 * uncertainty from its written decimals or its spread. of() then applies the propagation formula.
 * bands() and bandOf() map an fd% to its interpretation band.
 */
#include "dataset/FrequencyDependence.h"

#include "app/NumberText.h"

#include <cmath>
#include <limits>

namespace FrequencyDependence {

std::optional<double> resolution(const QString &numberText, const QString &separator)
{
    const QString text = numberText.trimmed();
    // Non-number text is rejected first, so the separator search below only counts the decimals of
    // a real number.
    if (!NumberText::toNumber(text, separator))
        return std::nullopt;
    const int at = text.indexOf(separator);
    // The separator may be longer than one character, so its length is subtracted. For example,
    // "12.45" with "." gives 5 − 2 − 1 = 2 decimals, hence 0.5·10⁻² = 0.005.
    const int decimals = at < 0 ? 0 : int(text.size()) - at - int(separator.size());
    return 0.5 * std::pow(10.0, -decimals);
}

double valueUncertainty(double resolution, const ReadingSpread &spread)
{
    // A single reading has no meaningful spread, so it keeps its resolution. With 3 readings, a
    // resolution of 0.05 and a spread of 0.08, the result is 0.08.
    if (spread.count >= 2 && spread.stdDev > resolution)
        return spread.stdDev;
    return resolution;
}

std::optional<Result> of(double lf, double lfUncertainty, double hf, double hfUncertainty)
{
    // LF is a divisor in both percent and uncertainty. A non-finite HF would carry through and
    // give meaningless results.
    if (lf == 0 || !std::isfinite(lf) || !std::isfinite(hf))
        return std::nullopt;
    Result r;
    r.difference = lf - hf;
    r.percent = 100.0 * r.difference / lf;
    const double ratio = hf / lf;
    // For LF 100, HF 95 and both uncertainties 0.05, the ratio is 0.95. The root of 0.9025·0.0025
    // + 0.0025 is about 0.069, so the uncertainty is 0.069 points on a percent of 5.
    r.uncertainty = 100.0 / std::fabs(lf)
        * std::sqrt(ratio * ratio * lfUncertainty * lfUncertainty + hfUncertainty * hfUncertainty);
    return r;
}

std::optional<Result> ofCells(const QString &lfText, const ReadingSpread &lfSpread,
    const QString &hfText, const ReadingSpread &hfSpread, const QString &separator)
{
    const std::optional<double> lf = NumberText::toNumber(lfText, separator);
    const std::optional<double> hf = NumberText::toNumber(hfText, separator);
    const std::optional<double> lfStep = resolution(lfText, separator);
    const std::optional<double> hfStep = resolution(hfText, separator);
    // Both a number and a resolution are required. Either value failing to parse yields no result
    // rather than a partial one.
    if (!lf || !hf || !lfStep || !hfStep)
        return std::nullopt;
    return of(*lf, valueUncertainty(*lfStep, lfSpread), *hf, valueUncertainty(*hfStep, hfSpread));
}

std::optional<Result> ofRow(const DataSetModel &model, int row, const QString &separator)
{
    return ofRow(model.cellText(), model.readingSpreads(), row, separator);
}

std::optional<Result> ofRow(const std::function<QString(int row, int column)> &cells,
    const std::function<ReadingSpread(int row, int column)> &spreads, int row,
    const QString &separator)
{
    // A data file supplies no spread function, so each column then gets a default-constructed
    // spread.
    const auto spread
        = [&spreads, row](int column) { return spreads ? spreads(row, column) : ReadingSpread(); };
    return ofCells(
        cells(row, LFColumn), spread(LFColumn), cells(row, HFColumn), spread(HFColumn), separator);
}

QString toolTip(const Result &result, const QString &separator)
{
    return NumberText::format(result.percent, FrequencyDependenceFormat, separator)
        + QStringLiteral(" \u00B1 ")
        + NumberText::format(result.uncertainty, FrequencyDependenceFormat, separator)
        + QStringLiteral(" %");
}

const std::array<Band, 4> &bands()
{
    constexpr double Infinity = std::numeric_limits<double>::infinity();
    // Built once on first call. The infinite outer limits leave no finite percent outside a band.
    static const std::array<Band, 4> table { {
        { -Infinity, 2, QStringLiteral("below 2 %"),
            QStringLiteral("virtually no superparamagnetic grains") },
        { 2, 10, QStringLiteral("2\u201310 %"), QStringLiteral("a mixture") },
        { 10, 14, QStringLiteral("10\u201314 %"),
            QStringLiteral("virtually all superparamagnetic") },
        { 14, Infinity, QStringLiteral("above 14 %"),
            QStringLiteral("rare: check the measurement") },
    } };
    return table;
}

int bandOf(double percent)
{
    const std::array<Band, 4> &table = bands();
    // Scans from the highest band down to index 1, taking the first lower limit reached. For
    // example, 10 gives band 2, while 9.99 gives band 1. Anything below 2, including NaN (every
    // comparison with it is false), falls through to band 0.
    for (int i = int(table.size()) - 1; i > 0; --i)
        if (percent >= table.at(size_t(i)).from)
            return i;
    return 0;
}

} // namespace FrequencyDependence
