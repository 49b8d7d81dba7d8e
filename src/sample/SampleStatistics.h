#pragma once

#include <vector>

// Average and population standard deviation of the accepted values of one
// sample. The values are the ones shown in the table, so already rounded to the
// reading format.
struct SampleStatistics {
    double average = 0;
    double stdDev = 0;

    // Square root of (mean of squares − square of mean), or 0 when that
    // difference is not above 0. No values give zeros.
    static SampleStatistics of(const std::vector<double> &values);
};
