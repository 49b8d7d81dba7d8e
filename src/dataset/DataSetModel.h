#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// How a data row stands: only profile readings and failed drift-test readings
// carry a mark other than None.
enum class RowMark {
    None, // copied from a data file, or final when entered: no reading time
    Uncorrected, // taken since the last correction pass or zero
    Corrected, // drift-corrected, or made final by a zero
    // Restored after the program ended while it was uncorrected: the meter's
    // zero has moved since, so no pass corrects it and no zero makes it final.
    Uncorrectable,
    // The measurement failed: the cell stays empty and says why.
    NoReading,
};

// How the readings behind one value spread: the averaged measurement's count of
// accepted readings and their standard deviation. Kept beside the value while
// the data set is open, never written to a file: a value read from a file has
// none (count 0).
struct ReadingSpread {
    int count = 0;
    double stdDev = 0;
};

// A note on one cell, made by the window that knows what the cell means: its
// tooltip and, when `flagged`, a background that sets the cell apart.
struct CellNote {
    QString toolTip;
    bool flagged = false;
};

// One open data set: its column headings and its rows, each with its cells, its
// mark and its reading time. The windows show it through a DataGrid; the file
// writer, the listing, the recovery copy and the activity log read it.
//
// Rows are counted as the windows count them: row 1 is the first data row (the
// model's row 0), row 0 stands for the headings. The model may hold empty rows
// after the last reading (the grid shows two spare rows once it is long).
//
// A cell keeps two texts. Its number form is a number with LocaleSeparator, or
// any other text as it is; the writer and the printouts convert it to their own
// separator. Its shown text is what the screen shows: for a number, the number
// form converted with the screen separator in force when the cell was written.
// The user may change that separator while the data set is open, and a column
// then shows "24,7" above "24.7"; the number forms stay alike, so that one
// column never reaches a file with two separators.
class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        // A cell's number form (QString).
        NumberFormRole = Qt::UserRole + 1,
        // The row's mark (RowMark as int), on every column.
        MarkRole,
    };

    explicit DataSetModel(int columns, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Data rows held, empty spare rows included.
    int rows() const { return int(m_rows.size()); }
    // Grows or shrinks to `rows` data rows; rows kept keep their cells.
    void setRows(int rows);
    // Drops every row.
    void clear();

    QString heading(int column) const { return m_headings.value(column); }
    void setHeading(int column, const QString &text);

    // The text shown in a cell; row 0 gives the heading. Empty outside the rows.
    QString shownText(int row, int column) const;
    // A cell in number form; row 0 gives the heading. Empty outside the rows.
    QString numberForm(int row, int column) const;
    // The cell's number form read as a number with `localeSeparator`; none for
    // an empty cell or a text that is not a number.
    std::optional<double> number(int row, int column, const QString &localeSeparator) const;

    // Writes a cell that holds no number: its number form is its text. Row 0
    // writes a heading. A cell outside the rows is not written.
    void setText(int row, int column, const QString &text);
    // Writes a number cell: `numberForm` with LocaleSeparator, `shown` the same
    // number as the screen shows it.
    void setNumber(int row, int column, const QString &numberForm, const QString &shown);

    RowMark mark(int row) const;
    void setMark(int row, RowMark mark);
    // The column a mark colours (the reading); -1 (the default) colours none.
    void setMarkedColumn(int column) { m_markedColumn = column; }
    int markedColumn() const { return m_markedColumn; }

    // The reading time of a row on the monotonic clock; 0 when it has none.
    double readingTime(int row) const;
    void setReadingTime(int row, double time);

    // The spread of the readings behind a number cell; none (count 0) for a
    // cell written without one. Writing the cell (setText, setNumber) drops it.
    ReadingSpread readingSpread(int row, int column) const;
    void setReadingSpread(int row, int column, const ReadingSpread &spread);

    // A cell's note; writing the cell (setText, setNumber) drops it.
    CellNote note(int row, int column) const;
    void setNote(int row, int column, const CellNote &note);

    // The cells as the file writer and the printouts take them, read when asked.
    std::function<QString(int row, int column)> cellText() const;
    // The spreads of the cells, read when asked.
    std::function<ReadingSpread(int row, int column)> readingSpreads() const;

    // The background of a flagged cell: a light violet, apart from the pale red
    // and amber of the reading marks.
    static QColor flagColour();

private:
    struct Cell {
        QString shown;
        QString numberForm; // only for a number cell
        bool isNumber = false; // otherwise the shown text is the number form
        ReadingSpread spread;
        CellNote note;
    };
    struct Row {
        QList<Cell> cells;
        RowMark mark = RowMark::None;
        double readingTime = 0;
    };

    const Cell *cell(int row, int column) const;
    Cell *cell(int row, int column);

    int m_columns;
    int m_markedColumn = -1;
    QStringList m_headings;
    QList<Row> m_rows; // index i holds row i + 1
};
