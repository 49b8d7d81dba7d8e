/*
 * Shows a DataSetModel in a QTableView whose rows are counted from 1, with row 0 standing for the
 * header: grid row r is model row r − 1. The constructor fixes the row height and makes the grid
 * exactly visibleRows rows tall. It also swaps QTableView's handler for row-count changes for
 * onRowCountChanged, which lays out and repaints only rows added at the end. dataChanged splits a
 * change that spans several cells of one row into single-cell changes. The fitColumnsTo overloads
 * set the width, and the cell accessors translate to the model.
 */
#include "sample/DataGrid.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>

DataGrid::DataGrid(DataSetModel &model, int visibleRows, QWidget *parent)
    : QTableView(parent)
    , m_model(model)
    , m_visibleRows(visibleRows)
{
    setModel(&model);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Every row is one font height plus 8 px, and fitHeight builds on this fixed size.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWordWrap(false);
    setTabKeyNavigation(false);
    // A click on any heading cell is reported as row 0.
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
        [this](int) { Q_EMIT rowClicked(0); });
    // QTableView connects this by name.
    disconnect(verticalHeader(), SIGNAL(sectionCountChanged(int, int)), this,
        SLOT(rowCountChanged(int, int)));
    connect(
        verticalHeader(), &QHeaderView::sectionCountChanged, this, &DataGrid::onRowCountChanged);
    fitHeight();
}

void DataGrid::onRowCountChanged(int oldCount, int newCount)
{
    // Only removals go to the base class.
    if (newCount < oldCount) {
        rowCountChanged(oldCount, newCount);
        return;
    }
    // The scroll range now covers the new rows; those in sight are drawn
    // (empty, with their grid lines).
    updateGeometries();
    // The y of the first new row in the viewport, e.g. 5 old rows of 24 px scrolled to the top
    // gives 120. Rows that start below the visible area need no repaint.
    const int top = rowViewportPosition(oldCount);
    if (top < viewport()->height())
        viewport()->update(QRect(0, top, viewport()->width(), viewport()->height() - top));
}

void DataGrid::dataChanged(
    const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    // An invalid index, a change spanning several rows, or a single cell goes to the base class
    // unchanged.
    if (!topLeft.isValid() || topLeft.row() != bottomRight.row() || topLeft == bottomRight) {
        QTableView::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    for (int column = topLeft.column(); column <= bottomRight.column(); ++column) {
        const QModelIndex cell = topLeft.siblingAtColumn(column);
        // Each call covers one cell, so the base class repaints only that cell, and a change
        // across columns 0–3 repaints four cells.
        QTableView::dataChanged(cell, cell, roles);
    }
}

DataGrid::DataGrid(int columns, int visibleRows, QWidget *parent)
    : DataGrid(*new DataSetModel(columns), visibleRows, parent)
{
    // The model is created without a parent and then made a child of the grid, so the two are
    // destroyed together.
    m_model.setParent(this);
}

void DataGrid::fitHeight()
{
    // For example, a 1 px frame, a 26 px header and 10 rows of 24 px give 2 + 26 + 240 = 268 px.
    const int height = 2 * frameWidth() + horizontalHeader()->sizeHint().height()
        + m_visibleRows * verticalHeader()->defaultSectionSize();
    setFixedHeight(height);
}

int DataGrid::columnWidthFor(const QString &text) const
{
    // A cell's text keeps a margin on each side; a grid line takes a pixel, and
    // one more covers the rounding of stretched columns.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    // For example, with a focus frame margin of 1 the margin is 2, so text 60 px wide gives 60 + 4
    // + 2 = 66 px.
    return fontMetrics().horizontalAdvance(text) + 2 * margin + 2;
}

int DataGrid::scrollBarWidth() const
{
    return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
}

void DataGrid::fitColumnsTo(const QString &widest)
{
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // The scroll bar's width is always included, so the columns still fit once it appears.
    setFixedWidth(
        m_model.columnCount() * columnWidthFor(widest) + scrollBarWidth() + 2 * frameWidth());
}

void DataGrid::fitColumnsTo(const QStringList &widest)
{
    QHeaderView *header = horizontalHeader();
    // Fixed widths, with the last section stretched over whatever the scroll bar leaves free.
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setStretchLastSection(true);
    int total = 0;
    for (int c = 0; c < m_model.columnCount(); ++c) {
        // QStringList::value returns an empty string past the end, so a column without a text gets
        // only the margins.
        const int width = columnWidthFor(widest.value(c));
        header->resizeSection(c, width);
        total += width;
    }
    setFixedWidth(total + scrollBarWidth() + 2 * frameWidth());
}

void DataGrid::setRows(int rows)
{
    // `rows` counts the heading row and the model does not, hence the minus one.
    m_model.setRows(rows - 1);
}

void DataGrid::clearContents()
{
    // clear() also drops the model's rows, so their count is saved here and restored afterwards.
    const int rows = m_model.rows();
    m_model.clear();
    m_model.setRows(rows);
}

QString DataGrid::text(int row, int column) const
{
    return m_model.shownText(row, column);
}

void DataGrid::setText(int row, int column, const QString &text)
{
    m_model.setText(row, column, text);
}

void DataGrid::setNumber(int row, int column, const QString &numberForm, const QString &shown)
{
    m_model.setNumber(row, column, numberForm, shown);
}

QString DataGrid::numberForm(int row, int column) const
{
    return m_model.numberForm(row, column);
}

int DataGrid::topRow() const
{
    const int first = rowAt(0);
    // rowAt(0) is −1 when there are no rows, and 1 is returned then, as for model row 0.
    return first < 0 ? 1 : first + 1;
}

void DataGrid::setTopRow(int row)
{
    // The scroll range must cover the rows just added. Rows added are laid out
    // as they come (onRowCountChanged); after other changes a layout may still
    // be pending, and the geometry is brought up to date without repainting
    // the grid.
    updateGeometries();
    // With ScrollPerItem, the scroll bar value is a row index, so grid row r sets value r − 1.
    // Rows 0 and 1 both scroll to the top.
    verticalScrollBar()->setValue(qMax(0, row - 1));
}

int DataGrid::currentGridRow() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() + 1 : 0;
}

void DataGrid::setCurrentGridRow(int row)
{
    // A row outside 1..rows() − 1 leaves no current row and no selection.
    if (row <= 0 || row > m_model.rows()) {
        setCurrentIndex(QModelIndex());
        clearSelection();
        return;
    }
    // Column 0 is enough, because SelectRows selects the whole row.
    setCurrentIndex(m_model.index(row - 1, 0));
}

void DataGrid::mousePressEvent(QMouseEvent *event)
{
    // The base class runs first, so the selection has already moved when rowClicked is emitted.
    QTableView::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // Below the last row rowAt gives −1, reported as rows(); e.g. 5 with four data rows.
    const int row = rowAt(event->position().toPoint().y());
    Q_EMIT rowClicked(row < 0 ? rows() : row + 1);
}
