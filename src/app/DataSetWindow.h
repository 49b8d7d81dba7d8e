#pragma once

#include <QList>
#include <QString>

// The window that owns the open data set (a measurement window or the drift-test
// window). The file writer and the printouts read its table through this; Save
// gives the focus back to it.
//
// Cells are handed over in number form, not as shown. A window shows a number
// with the screen separator in force when the cell was filled, and the user may
// change that separator while the data set is open, so one column can show
// "24,7" above "24.7". Read back through the current screen separator, such a
// column would reach a file with two separators. So every window keeps beside
// each number cell its number form (LocaleSeparator, fixed for the whole run):
// DataGrid::setNumber takes both texts, DataGrid::numberForm gives the number
// form back, and a window implements cellInNumberForm with it. The writer and
// the printouts convert number forms to their own separator (ToFileText,
// ToPrintText); the screen separator never reaches them.
class DataSetWindow {
public:
    virtual ~DataSetWindow() = default;
    // A data cell, rows 1 to MeasurementCount, columns from 0, in number form: a
    // number with LocaleSeparator whatever the screen showed when it was
    // written; any other text (a reference, a mark such as "-") as shown.
    virtual QString cellInNumberForm(int row, int column) const = 0;
    // Gives the keyboard focus back to the window.
    virtual void focusDataWindow() = 0;
    // Rows whose readings have not been drift-corrected, ascending: a profile
    // data set's readings since its last correction pass or zero, and those
    // restored as uncorrectable. Readings of the other windows are final when
    // they are entered.
    virtual QList<int> uncorrectedRows() const { return {}; }
    // A data set restored after the program ended: the readings of `rows` were
    // not drift-corrected then and cannot be now (the meter's zero has moved
    // since); the window marks them so, and no correction pass takes them.
    virtual void markUncorrectable(const QList<int> &rows) { Q_UNUSED(rows) }
};
