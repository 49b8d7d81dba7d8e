/*
 * Turns a data file's content into what a data-set window takes: the rows kept in number form,
 * and, for profile and drift-test data, one chart point per row. openedTable copies the cells and
 * parses the chart columns with LocaleSeparator; shownText later swaps in the screen separator
 * cell by cell.
 */
#include "printing/OpenedTable.h"

#include "app/AppState.h"
#include "app/NumberText.h"
#include "datafile/DataFileFormat.h"

#include <limits>

namespace {

constexpr double NotANumber = std::numeric_limits<double>::quiet_NaN();

} // namespace

QString OpenedTable::numberForm(int row, int column) const
{
    // Rows count from 1 and columns stop at 5; anything outside gives an empty text.
    if (row < 1 || row > int(rows.size()) || column < 0 || column >= 5)
        return QString();
    return rows[size_t(row - 1)][size_t(column)];
}

QString OpenedTable::shownText(int row, int column) const
{
    QString text = numberForm(row, column);
    // Only number columns get the screen separator; a reference column keeps the file's text.
    if (isNumberColumn(column))
        text.replace(localeSeparator, screenSeparator);
    return text;
}

OpenedTable openedTable(const DataFileContent &content, const AppState &state)
{
    const DataSection section = content.section();
    const bool profile = isProfileSection(section);
    const bool drift = section == DataSection::DriftTest;
    // The first column is a reference kept as read, except for the profile
    // sensors, whose place is a number shown with the screen separator.
    const int firstConverted = profile ? 0 : 1;
    const int columns = columnCount(section);
    // The chart's columns: place and value, or time and value.
    const int chartX = profile ? 0 : 1;

    OpenedTable table;
    table.firstNumberColumn = firstConverted;
    table.screenSeparator = state.DecimalSeparatorScreen;
    table.localeSeparator = state.LocaleSeparator;
    // Rows beyond MaxRows are dropped.
    const int count = qMin(int(content.rows.size()), MaxRows);
    table.rows.resize(size_t(count));
    for (int row = 1; row <= count; ++row) {
        const std::array<QString, 5> &loaded = content.rows[size_t(row - 1)];
        std::array<QString, 5> &kept = table.rows[size_t(row - 1)];
        // Only the section's columns are copied; the rest stay empty.
        for (int c = 0; c < columns; ++c)
            kept[size_t(c)] = loaded[size_t(c)];
        // Batch sections have no chart, so their rows give no points.
        if (!profile && !drift)
            continue;
        const auto x = NumberText::toNumber(loaded[size_t(chartX)], state.LocaleSeparator);
        const auto y = NumberText::toNumber(loaded[size_t(chartX + 1)], state.LocaleSeparator);
        // A cell that does not parse gives NaN, so point i - 1 still belongs to row i.
        table.chartPoints.append(QPointF(x.value_or(NotANumber), y.value_or(NotANumber)));
    }
    return table;
}
