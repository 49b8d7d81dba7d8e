/*
 * Computes a sample's average and population standard deviation in a single pass over the values.
 */
#include "sample/SampleStatistics.h"

#include <cmath>

SampleStatistics SampleStatistics::of(const std::vector<double> &values)
{
    SampleStatistics stats;
    if (values.empty())
        return stats;
    double sum = 0;
    double sumOfSquares = 0;
    for (double v : values) {
        sum += v;
        sumOfSquares += v * v;
    }
    const double n = double(values.size());
    stats.average = sum / n;
    // Values 1 and 3: the mean of squares, 5, minus the square of the mean, 4, gives a variance of
    // 1.
    const double variance = sumOfSquares / n - stats.average * stats.average;
    stats.stdDev = variance > 0 ? std::sqrt(variance) : 0.0;
    return stats;
}
