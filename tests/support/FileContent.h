#pragma once

#include "datafile/DataFileFormat.h"

#include <QString>

#include <array>
#include <utility>
#include <vector>

// What a file of `sensor` read without a fault holds: its rows in number form
// (index 0 is row 1), for tests that open a data set's windows without writing
// a file first. The state's settings are left to the test.
inline DataFileContent fileContent(
    const QString &sensor, std::vector<std::array<QString, 5>> rows = {})
{
    DataFileContent content;
    content.outcome = ReadOutcome::Ok;
    content.activeSensor = sensor;
    content.rows = std::move(rows);
    return content;
}
