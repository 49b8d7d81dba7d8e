#pragma once

#include "dataset/DataSetModel.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>

// How far the frequency dependence of a QM5D sample can be trusted, and what
// its value says about the sample's grains.
//
// fd% = 100 (LF − HF) / LF is worked out from the two values as the table shows
// them, rounded to one decimal; for a weakly magnetic sample a rounding step is
// a large part of LF − HF, and the fd% says little. Each value is known to half
// its last digit, or, where the averaged measurement took several readings, to
// their standard deviation when that is larger. Carried through the formula
// (first-order propagation, the two values independent):
//
//     ∂fd/∂LF = 100 HF / LF²      ∂fd/∂HF = −100 / LF
//     u(fd) = (100 / |LF|) · √( (HF / LF)² u(LF)² + u(HF)² )
namespace FrequencyDependence {

// The columns of a QM5D data set.
constexpr int WeightColumn = 1;
constexpr int LFColumn = 2;
constexpr int HFColumn = 3;
constexpr int PercentColumn = 4;

// An fd% above this uncertainty, in percentage points, is marked.
constexpr double UncertainLimit = 1.0;

// Half a unit of the last decimal written in a number text with `separator`
// ("12.0" gives 0.05, "12" 0.5, "0.45" 0.005); none for a text that is not a
// number.
std::optional<double> resolution(const QString &numberText, const QString &separator);

// The uncertainty of one value: its resolution, or the standard deviation of
// its readings when there were at least two and it is larger.
double valueUncertainty(double resolution, const ReadingSpread &spread);

struct Result {
    double percent = 0; // 100 (LF − HF) / LF
    double uncertainty = 0; // of percent, in percentage points
    double difference = 0; // LF − HF, in the data set's units
    bool uncertain() const { return uncertainty > UncertainLimit; }
};

// fd% and its uncertainty from LF and HF with their uncertainties; none when
// LF is 0 (nothing to divide by) or a value is not finite.
std::optional<Result> of(double lf, double lfUncertainty, double hf, double hfUncertainty);

// The same for two cells in number form (LocaleSeparator `separator`) with the
// spreads of their readings; none when either is empty or not a number.
std::optional<Result> ofCells(const QString &lfText, const ReadingSpread &lfSpread,
    const QString &hfText, const ReadingSpread &hfSpread, const QString &separator);

// The same for data row `row` of a QM5D data set.
std::optional<Result> ofRow(const DataSetModel &model, int row, const QString &separator);
// The same for a table read through functions (a data file's cells have no
// spreads).
std::optional<Result> ofRow(const std::function<QString(int row, int column)> &cells,
    const std::function<ReadingSpread(int row, int column)> &spreads, int row,
    const QString &separator);

// "4.63 ± 0.28 %": both with two decimals and `separator`.
QString toolTip(const Result &result, const QString &separator);

// The usual reading of fd% for environmental samples: four bands by their
// lower limits. A band holds its lower limit and runs up to the next band's.
struct Band {
    double from; // -infinity for the first
    double to; // +infinity for the last
    QString range; // "below 2 %"
    QString meaning; // "virtually no superparamagnetic grains"
};
const std::array<Band, 4> &bands();
// The index in bands() of the band `percent` falls in.
int bandOf(double percent);

} // namespace FrequencyDependence
