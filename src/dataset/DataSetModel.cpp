/*
 * Holds a data set as rows of cells for the views, each cell keeping a shown text and a number
 * form, and each row a mark and a reading time. Windows count rows from 1, with 0 for the
 * headings, while the model's own rows start at 0, so every accessor shifts by one and ignores
 * rows out of range. data() answers the display, number-form, mark, alignment, background and
 * tooltip roles from the same cells. setText and setNumber drop a cell's spread and note, and the
 * setters that change what is shown emit dataChanged for what they touched.
 */
#include "dataset/DataSetModel.h"

#include "app/NumberText.h"

#include <QBrush>
#include <QColor>

namespace {
// The backgrounds of a marked reading. A corrected reading is painted white,
// not left unpainted, so that it reads as settled beside an unmarked one.
const QColor UncorrectedColour(255, 204, 204);
const QColor UncorrectableColour(255, 226, 160);
const QColor CorrectedColour(255, 255, 255);
const QColor NoReadingColour(255, 225, 225);
const QColor FlagColour(205, 180, 255);

QVariant markBackground(RowMark mark)
{
    switch (mark) {
    case RowMark::None:
        // None yields an invalid variant, so data() falls through to the cell's flag colour.
        break;
    case RowMark::Uncorrected:
        return QBrush(UncorrectedColour);
    case RowMark::Corrected:
        return QBrush(CorrectedColour);
    case RowMark::Uncorrectable:
        return QBrush(UncorrectableColour);
    case RowMark::NoReading:
        return QBrush(NoReadingColour);
    }
    return QVariant();
}

// Only the two marks whose colour needs explaining carry a tooltip.
QVariant markToolTip(RowMark mark)
{
    switch (mark) {
    case RowMark::Uncorrectable:
        return QStringLiteral("Not drift-corrected: restored after Ferrodex ended, "
                              "when the meter's zero had moved");
    case RowMark::NoReading:
        return QStringLiteral("No reading: the measurement failed");
    default:
        return QVariant();
    }
}
} // namespace

// One empty heading per column, so heading() and setHeading find an entry for each column.
DataSetModel::DataSetModel(int columns, QObject *parent)
    : QAbstractTableModel(parent)
    , m_columns(columns)
{
    for (int c = 0; c < columns; ++c)
        m_headings.append(QString());
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: a valid parent has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    // Rejects indexes from another model or out of range before any row lookup.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    // The view's row 0 is data row 1.
    const int row = index.row() + 1;
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return shownText(row, column);
    case NumberFormRole:
        return numberForm(row, column);
    case MarkRole:
        return int(mark(row));
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::BackgroundRole: {
        // The mark colours only the marked column and wins over a flag; elsewhere, and for rows
        // marked None, a flagged cell shows the flag colour.
        const QVariant marked = column == m_markedColumn ? markBackground(mark(row)) : QVariant();
        if (marked.isValid())
            return marked;
        const Cell *c = cell(row, column);
        return c && c->note.flagged ? QBrush(FlagColour) : QVariant();
    }
    case Qt::ToolTipRole: {
        const Cell *c = cell(row, column);
        // The cell's own tooltip wins over the mark's tooltip.
        if (c && !c->note.toolTip.isEmpty())
            return c->note.toolTip;
        return column == m_markedColumn ? markToolTip(mark(row)) : QVariant();
    }
    default:
        return QVariant();
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns)
        return QVariant();
    if (role == Qt::DisplayRole)
        return m_headings.at(section);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return QVariant();
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    // Shown and selected, never edited in place.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void DataSetModel::setRows(int rows)
{
    // A negative count is treated as 0.
    rows = qMax(0, rows);
    const int now = int(m_rows.size());
    if (rows > now) {
        beginInsertRows(QModelIndex(), now, rows - 1);
        m_rows.resize(rows);
        for (int r = now; r < rows; ++r)
            m_rows[r].cells.resize(m_columns);
        endInsertRows();
    } else if (rows < now) {
        beginRemoveRows(QModelIndex(), rows, now - 1);
        m_rows.resize(rows);
        endRemoveRows();
    }
}

void DataSetModel::clear()
{
    setRows(0);
}

void DataSetModel::setHeading(int column, const QString &text)
{
    // An unchanged heading emits nothing.
    if (column < 0 || column >= m_columns || m_headings.at(column) == text)
        return;
    m_headings[column] = text;
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

const DataSetModel::Cell *DataSetModel::cell(int row, int column) const
{
    if (row < 1 || row > int(m_rows.size()) || column < 0 || column >= m_columns)
        return nullptr;
    return &m_rows.at(row - 1).cells.at(column);
}

DataSetModel::Cell *DataSetModel::cell(int row, int column)
{
    if (row < 1 || row > int(m_rows.size()) || column < 0 || column >= m_columns)
        return nullptr;
    return &m_rows[row - 1].cells[column];
}

QString DataSetModel::shownText(int row, int column) const
{
    if (row == 0)
        return heading(column);
    const Cell *c = cell(row, column);
    return c ? c->shown : QString();
}

QString DataSetModel::numberForm(int row, int column) const
{
    if (row == 0)
        return heading(column);
    const Cell *c = cell(row, column);
    if (!c)
        return QString();
    // A cell that is not a number uses its shown text as its number form.
    return c->isNumber ? c->numberForm : c->shown;
}

std::optional<double> DataSetModel::number(
    int row, int column, const QString &localeSeparator) const
{
    return NumberText::toNumber(numberForm(row, column), localeSeparator);
}

void DataSetModel::setText(int row, int column, const QString &text)
{
    if (row == 0) {
        setHeading(column, text);
        return;
    }
    Cell *c = cell(row, column);
    if (!c)
        return;
    // Writing a cell resets it whole, so a spread or note from an earlier value never sticks to
    // the new one.
    c->shown = text;
    c->numberForm.clear();
    c->isNumber = false;
    c->spread = ReadingSpread();
    c->note = CellNote();
    const QModelIndex changed = index(row - 1, column);
    Q_EMIT dataChanged(changed, changed);
}

void DataSetModel::setNumber(int row, int column, const QString &numberForm, const QString &shown)
{
    Cell *c = cell(row, column);
    if (!c)
        return;
    c->shown = shown;
    c->numberForm = numberForm;
    c->isNumber = true;
    c->spread = ReadingSpread();
    c->note = CellNote();
    const QModelIndex changed = index(row - 1, column);
    Q_EMIT dataChanged(changed, changed);
}

RowMark DataSetModel::mark(int row) const
{
    if (row < 1 || row > int(m_rows.size()))
        return RowMark::None;
    return m_rows.at(row - 1).mark;
}

void DataSetModel::setMark(int row, RowMark mark)
{
    // An unchanged mark emits nothing.
    if (row < 1 || row > int(m_rows.size()) || m_rows.at(row - 1).mark == mark)
        return;
    m_rows[row - 1].mark = mark;
    // The whole row is reported because MarkRole is answered on every column, though only the
    // marked column is coloured.
    Q_EMIT dataChanged(index(row - 1, 0), index(row - 1, m_columns - 1),
        { MarkRole, Qt::BackgroundRole, Qt::ToolTipRole });
}

double DataSetModel::readingTime(int row) const
{
    if (row < 1 || row > int(m_rows.size()))
        return 0;
    return m_rows.at(row - 1).readingTime;
}

void DataSetModel::setReadingTime(int row, double time)
{
    if (row < 1 || row > int(m_rows.size()))
        return;
    // No signal: the reading time is not a role data() answers.
    m_rows[row - 1].readingTime = time;
}

std::function<QString(int row, int column)> DataSetModel::cellText() const
{
    // The function holds this model's pointer, so it must not be called after the model is gone.
    return [this](int row, int column) { return numberForm(row, column); };
}

ReadingSpread DataSetModel::readingSpread(int row, int column) const
{
    const Cell *c = cell(row, column);
    return c ? c->spread : ReadingSpread();
}

void DataSetModel::setReadingSpread(int row, int column, const ReadingSpread &spread)
{
    // No signal: the spread is not a role data() answers.
    if (Cell *c = cell(row, column))
        c->spread = spread;
}

CellNote DataSetModel::note(int row, int column) const
{
    const Cell *c = cell(row, column);
    return c ? c->note : CellNote();
}

void DataSetModel::setNote(int row, int column, const CellNote &note)
{
    Cell *c = cell(row, column);
    if (!c)
        return;
    c->note = note;
    const QModelIndex changed = index(row - 1, column);
    Q_EMIT dataChanged(changed, changed, { Qt::BackgroundRole, Qt::ToolTipRole });
}

std::function<ReadingSpread(int row, int column)> DataSetModel::readingSpreads() const
{
    return [this](int row, int column) { return readingSpread(row, column); };
}

QColor DataSetModel::flagColour()
{
    return FlagColour;
}
