#pragma once

#include "dataset/DataSetModel.h"

#include <QTableView>

// The data grid of the measurement windows, a view over the window's data set:
// one fixed heading row and data rows below it, addressed the way the windows
// count them: row 0 is the heading (drawn by the header, so it stays in place
// while the rows scroll) and rows 1 to rows() − 1 are the data rows. Nothing is
// editable. The cell writers pass through to the model.
class DataGrid : public QTableView {
    Q_OBJECT
public:
    // `visibleRows` data rows fit in the grid's height, so scrolling to a top
    // row behaves the same on every screen. The grid shows `model`, which
    // outlives it.
    DataGrid(DataSetModel &model, int visibleRows, QWidget *parent = nullptr);
    // A grid of `columns` columns over a model of its own, for a table that is
    // no data set (the averaged measurement's values).
    DataGrid(int columns, int visibleRows, QWidget *parent = nullptr);

    DataSetModel &dataSet() const { return m_model; }

    int columnCount() const { return m_model.columnCount(); }
    // Row count, the heading row included.
    int rows() const { return m_model.rows() + 1; }
    void setRows(int rows);
    // Empties every data cell; the rows and the headings stay.
    void clearContents();

    // The text shown in a cell.
    QString text(int row, int column) const;
    // Writes a cell, centred; row 0 writes a heading. The cell holds no number:
    // its number form is its text.
    void setText(int row, int column, const QString &text);
    // Writes a number cell: `shown` is the text on screen (screen separator),
    // `numberForm` the same number with LocaleSeparator, kept for the file writer
    // and the printouts (see DataSetModel).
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
    // The same with a text for each column: each column is as wide as its own
    // text (the last one takes what the scroll bar leaves).
    void fitColumnsTo(const QStringList &widest);

Q_SIGNALS:
    // The row under the mouse on a click: 0 for the heading, rows() for the empty
    // space below the last row.
    void rowClicked(int row);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    // A change to one row repaints that row. (QAbstractItemView repaints the
    // whole grid for any change that spans more than one cell.)
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
        const QList<int> &roles = QList<int>()) override;

private:
    // Rows added at the end are laid out at once and only they are repainted;
    // QTableView would lay out and repaint the whole grid for each one, which a
    // long run pays at every reading. Rows removed go through QTableView.
    void onRowCountChanged(int oldCount, int newCount);
    void fitHeight();
    int columnWidthFor(const QString &text) const;
    int scrollBarWidth() const;
    DataSetModel &m_model;
    int m_visibleRows;
};
