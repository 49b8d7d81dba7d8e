#pragma once

#include <QString>

// The window that owns the open data set (a measurement window or the drift-test
// window). The file writer and the printouts read its table through this; Save
// gives the focus back to it.
class DataSetWindow {
public:
    virtual ~DataSetWindow() = default;
    // Display text of a data cell: rows 1 to MeasurementCount, columns from 0.
    virtual QString cellText(int row, int column) const = 0;
    // Gives the keyboard focus back to the window.
    virtual void focusDataWindow() = 0;
};
