/*
 * Computes the batch tables' size, scroll position and sample row lookup.
 */
#include "sample/SampleTable.h"

int SampleTable::rowsFor(int measurementCount)
{
    // 4 samples give 8 rows; 10 samples give 12 rows, with top row 5.
    return measurementCount > 6 ? measurementCount + 2 : 8;
}

int SampleTable::topRowFor(int measurementCount)
{
    return measurementCount > 6 ? measurementCount - 5 : 0;
}

int SampleTable::SampleRowSearch(
    const QString &reference, int measurementCount, const std::function<QString(int row)> &column0)
{
    for (int row = 1; row <= measurementCount; ++row)
        if (column0(row) == reference)
            return row;
    return measurementCount + 1;
}
