#pragma once

#include <QList>
#include <QPointF>

class DataSetModel;

// The window that owns the open data set (a measurement window or the drift-test
// window). The file writer, the printouts, the recovery copy and the activity log
// read its data set through this; Save gives the focus back to it.
//
// They read cells in number form (DataSetModel::numberForm): a number with
// LocaleSeparator whatever the screen showed when it was written, any other
// text (a reference, a mark such as "-") as shown. The writer and the printouts
// convert number forms to their own separator (ToFileText, ToPrintText); the
// screen separator never reaches them.
class DataSetWindow {
public:
    virtual ~DataSetWindow() = default;
    // The data set: rows 1 to MeasurementCount hold the data.
    virtual const DataSetModel &model() const = 0;
    // Gives the keyboard focus back to the window.
    virtual void focusDataWindow() = 0;
    // The points of the window's chart (place or time, reading) in table order,
    // up to date with the table, for the plot printout; those that are not two
    // numbers are not drawn. Empty for a data set without a chart.
    virtual QList<QPointF> chartPoints() const { return {}; }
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
