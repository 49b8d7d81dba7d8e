#pragma once

#include <QString>

#include <functional>

// Row rules of the batch sensors' sample tables. Row 0 is the heading row; rows 1
// to MeasurementCount hold the samples.
namespace SampleTable {

// The row count of the table for `measurementCount` samples: 8 (heading and
// seven rows) up to six samples, then one empty row after the last sample.
int rowsFor(int measurementCount);

// The top row that keeps the newest sample in sight once the table has grown
// (more than six samples); 0 when the table needs no scrolling.
int topRowFor(int measurementCount);

// SampleRowSearch: the first of rows 1 to `measurementCount` whose column-0 text
// equals `reference` exactly (case and blanks included), or measurementCount + 1
// when the reference is new.
int SampleRowSearch(
    const QString &reference, int measurementCount, const std::function<QString(int row)> &column0);

} // namespace SampleTable
