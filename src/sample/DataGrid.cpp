#include "sample/DataGrid.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>

DataGrid::DataGrid(int columns, int visibleRows, QWidget *parent)
    : QTableWidget(parent)
    , m_visibleRows(visibleRows)
{
    setColumnCount(columns);
    for (int c = 0; c < columns; ++c)
        setHorizontalHeaderItem(c, new QTableWidgetItem);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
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
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
        [this](int) { Q_EMIT rowClicked(0); });
    fitHeight();
}

void DataGrid::fitHeight()
{
    const int height = 2 * frameWidth() + horizontalHeader()->sizeHint().height()
        + m_visibleRows * verticalHeader()->defaultSectionSize();
    setFixedHeight(height);
}

void DataGrid::fitColumnsTo(const QString &widest)
{
    // A cell's text keeps a margin on each side; a grid line takes a pixel, and
    // one more covers the rounding of stretched columns.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    const int column = fontMetrics().horizontalAdvance(widest) + 2 * margin + 2;
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
    setFixedWidth(columnCount() * column + bar + 2 * frameWidth());
}

void DataGrid::setRows(int rows)
{
    setRowCount(qMax(0, rows - 1));
}

QString DataGrid::text(int row, int column) const
{
    if (row == 0) {
        const QTableWidgetItem *heading = horizontalHeaderItem(column);
        return heading ? heading->text() : QString();
    }
    const QTableWidgetItem *cell = item(row - 1, column);
    return cell ? cell->text() : QString();
}

namespace {
// Where a number cell keeps its number form.
constexpr int NumberFormRole = Qt::UserRole;
} // namespace

QTableWidgetItem *DataGrid::dataCell(int row, int column)
{
    QTableWidgetItem *cell = item(row - 1, column);
    if (!cell) {
        cell = new QTableWidgetItem;
        cell->setTextAlignment(Qt::AlignCenter);
        setItem(row - 1, column, cell);
    }
    return cell;
}

void DataGrid::setText(int row, int column, const QString &text)
{
    if (row == 0) {
        horizontalHeaderItem(column)->setText(text);
        return;
    }
    QTableWidgetItem *cell = dataCell(row, column);
    cell->setText(text);
    cell->setData(NumberFormRole, QVariant());
}

void DataGrid::setNumber(int row, int column, const QString &numberForm, const QString &shown)
{
    QTableWidgetItem *cell = dataCell(row, column);
    cell->setText(shown);
    cell->setData(NumberFormRole, numberForm);
}

QString DataGrid::numberForm(int row, int column) const
{
    const QTableWidgetItem *cell = row > 0 ? item(row - 1, column) : nullptr;
    if (!cell)
        return text(row, column);
    const QVariant number = cell->data(NumberFormRole);
    return number.isValid() ? number.toString() : cell->text();
}

int DataGrid::topRow() const
{
    const int first = rowAt(0);
    return first < 0 ? 1 : first + 1;
}

void DataGrid::setTopRow(int row)
{
    // Lay out pending rows first, so the scroll range covers the rows just added.
    doItemsLayout();
    verticalScrollBar()->setValue(qMax(0, row - 1));
}

int DataGrid::currentGridRow() const
{
    return currentRow() < 0 ? 0 : currentRow() + 1;
}

void DataGrid::setCurrentGridRow(int row)
{
    if (row <= 0 || row > rowCount()) {
        setCurrentItem(nullptr);
        clearSelection();
        return;
    }
    setCurrentCell(row - 1, 0);
}

void DataGrid::mousePressEvent(QMouseEvent *event)
{
    QTableWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const int row = rowAt(event->position().toPoint().y());
    Q_EMIT rowClicked(row < 0 ? rows() : row + 1);
}
