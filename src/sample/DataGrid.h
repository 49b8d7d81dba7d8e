#pragma once

#include <QTableWidget>

// The data grid of the measurement windows: one fixed heading row and data rows
// below it, addressed the way the windows count them: row 0 is the heading
// (drawn by the header, so it stays in place while the rows scroll) and rows 1
// to rows() − 1 are the data rows. Cells hold text; nothing is editable.
class DataGrid : public QTableWidget {
    Q_OBJECT
public:
    // `visibleRows` data rows fit in the grid's height, so scrolling to a top
    // row behaves the same on every screen.
    DataGrid(int columns, int visibleRows, QWidget *parent = nullptr);

    // Row count, the heading row included.
    int rows() const { return rowCount() + 1; }
    void setRows(int rows);

    // The text shown in a cell.
    QString text(int row, int column) const;
    // Writes a cell, centred; row 0 writes a heading. The cell holds no number:
    // its number form is its text.
    void setText(int row, int column, const QString &text);
    // Writes a number cell: `shown` is the text on screen (screen separator),
    // `numberForm` the same number with LocaleSeparator, kept for the file writer
    // and the printouts (see DataSetWindow).
    void setNumber(int row, int column, const QString &numberForm, const QString &shown);
    // A data cell in number form: what setNumber gave, or the text of a cell
    // written with setText.
    QString numberForm(int row, int column) const;

    // The first data row in sight, and scrolling so that `row` is first (as far
    // as the rows below it allow).
    int topRow() const;
    void setTopRow(int row);

    // The current row (0: none of the data rows).
    int currentGridRow() const;
    void setCurrentGridRow(int row);

    int visibleRows() const { return m_visibleRows; }

    // Fixes the grid's width so that each column shows `widest` whole, also once
    // the vertical scroll bar has appeared (it shows only while rows are out of
    // sight).
    void fitColumnsTo(const QString &widest);

Q_SIGNALS:
    // The row under the mouse on a click: 0 for the heading, rows() for the empty
    // space below the last row.
    void rowClicked(int row);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void fitHeight();
    // The item of a data cell, made when missing.
    QTableWidgetItem *dataCell(int row, int column);

    int m_visibleRows;
};
