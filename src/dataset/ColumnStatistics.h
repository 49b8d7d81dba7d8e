#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class DataSetModel;

// n, mean, standard deviation, minimum and maximum of the numbers of one column
// of a data set. They are worked out from the cells' number forms (the values
// as the data set holds them), never from the texts on screen, which may carry
// another separator.
struct ColumnStatistics {
    int n = 0;
    double mean = 0;
    // The sample standard deviation (divided by n − 1): the values are a
    // sample of what the batch stands for. None below two values.
    std::optional<double> stdDev;
    double minimum = 0;
    double maximum = 0;

    // No values give n = 0 and zeros.
    static ColumnStatistics of(const std::vector<double> &values);
};

// The numbers of `column` in data rows 1 to `rows`, read with `separator` from
// the cells in number form; empty cells and texts that are not numbers are left
// out.
std::vector<double> columnNumbers(const std::function<QString(int row, int column)> &cells,
    int rows, int column, const QString &separator);
std::vector<double> columnNumbers(const DataSetModel &model, int column, const QString &separator);
