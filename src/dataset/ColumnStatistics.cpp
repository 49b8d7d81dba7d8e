/*
 * Works out summary figures of one column: columnNumbers gathers the numbers a cell reader yields,
 * leaving out cells that do not read as numbers, and ColumnStatistics::of reduces them to count,
 * mean, sample deviation, minimum and maximum.
 */
#include "dataset/ColumnStatistics.h"

#include "app/NumberText.h"
#include "dataset/DataSetModel.h"

#include <algorithm>
#include <cmath>

ColumnStatistics ColumnStatistics::of(const std::vector<double> &values)
{
    ColumnStatistics stats;
    stats.n = int(values.size());
    if (values.empty())
        return stats;
    double sum = 0;
    for (double v : values)
        sum += v;
    stats.mean = sum / stats.n;
    // Deviations from the mean rather than the mean of squares: values far
    // from zero with a small spread keep their digits.
    if (stats.n >= 2) {
        double squares = 0;
        for (double v : values)
            squares += (v - stats.mean) * (v - stats.mean);
        // Values 1, 2, 3 give mean 2, squares 2 and stdDev sqrt(2 / 2) = 1.
        stats.stdDev = std::sqrt(squares / (stats.n - 1));
    }
    // Reached only with at least one value, so both iterators can be dereferenced.
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    stats.minimum = *low;
    stats.maximum = *high;
    return stats;
}

std::vector<double> columnNumbers(const std::function<QString(int row, int column)> &cells,
    int rows, int column, const QString &separator)
{
    std::vector<double> values;
    // Rows start at 1, the first data row; row 0 would be the headings.
    for (int row = 1; row <= rows; ++row)
        if (const std::optional<double> v = NumberText::toNumber(cells(row, column), separator))
            values.push_back(*v);
    return values;
}

std::vector<double> columnNumbers(const DataSetModel &model, int column, const QString &separator)
{
    return columnNumbers(model.cellText(), model.rows(), column, separator);
}
