#pragma once

#include <QList>
#include <QPointF>
#include <QString>

#include <array>
#include <vector>

struct AppState;
struct DataFileContent;

// What the window of a data set read from a file shows once it has taken the
// file's rows: the display texts of its table and the points of its chart, by
// each window's opening rules.
//
// - QM5T, QM5D, QM5F and the drift test: column 0 (the reference) as read, the
//   other columns through ToScreenText.
// - QM5L, QM5S, QM5W: both columns (place and value) through ToScreenText.
// - Chart points: for a profile sensor the place and the value of each row, for
//   a drift test its time and value, as numbers. One point per row, so that the
//   chart table stays index-aligned with the table (index i - 1 = row i): a
//   cell that holds no number gives NaN in its place, and no chart or plot
//   page draws a point with a NaN. The profile windows keep such points in
//   their chart tables; the drift-test window leaves them out, since its chart
//   table holds only readings that have a value. The batch sensors have no
//   chart.
//
// A measurement window opening a file's content fills each cell of its table
// for rows 1 to MeasurementCount from shownText() and, where isNumberColumn()
// says so, keeps numberForm() beside it (DataGrid::setNumber); its chart table
// (DataSetWindow::chartPoints) comes from chartPoints. The command-line tool
// prints from the number forms, as the printouts read a window's cells, and
// its plot from chartPoints.
struct OpenedTable {
    // Index 0 holds table row 1, in number form (as read). Columns beyond the
    // sensor's are empty.
    std::vector<std::array<QString, 5>> rows;
    QList<QPointF> chartPoints;
    // The first column shown through ToScreenText: 0 for the profile sensors,
    // whose place is a number, 1 for the others, whose column 0 is a reference.
    int firstNumberColumn = 1;
    QString screenSeparator;
    QString localeSeparator;

    bool isNumberColumn(int column) const { return column >= firstNumberColumn; }
    // A cell as the file gave it: rows from 1, columns from 0; empty outside.
    QString numberForm(int row, int column) const;
    // The same cell as the window shows it.
    QString shownText(int row, int column) const;
};

// The table of the data set read as `content`: its sensor and its rows (number
// texts with LocaleSeparator, at most MaxRows), shown with the screen separator
// of `state`.
OpenedTable openedTable(const DataFileContent &content, const AppState &state);
