#include "datafile/CsvExport.h"

#include "app/NumberText.h"
#include "datafile/DataFileIO.h"
#include "dataset/FrequencyDependence.h"

#include <QStringList>

namespace {

// The QM5D's fd% uncertainty and LF − HF after its fd% column, on the heading
// line and on every data row (row r on the r-th line after the headings).
void addUncertaintyColumns(DataFileLines &file, const AppState &state, const CellText &cells,
    const CellSpread &spreads, const QString &separator)
{
    const int at = FrequencyDependence::PercentColumn + 1;
    file.lines[file.headingLine].insert(at, QStringLiteral("Freq.Dep.% uncertainty"));
    file.lines[file.headingLine].insert(at + 1, QStringLiteral("Abs. Freq.Dep."));
    for (int i = file.headingLine + 1; i < file.lines.size(); ++i) {
        const int row = i - file.headingLine;
        const std::optional<FrequencyDependence::Result> fd
            = FrequencyDependence::ofRow(cells, spreads, row, state.LocaleSeparator);
        QStringList &fields = file.lines[i];
        fields.insert(at,
            fd ? NumberText::format(fd->uncertainty, FrequencyDependenceFormat, separator)
               : QString());
        fields.insert(
            at + 1, fd ? NumberText::format(fd->difference, ReadingFormat, separator) : QString());
    }
}

} // namespace

CsvLayout csvLayoutForScreen(const QString &screenSeparator)
{
    CsvLayout layout;
    if (screenSeparator == QLatin1String(",")) {
        layout.delimiter = QLatin1Char(';');
        layout.decimalSeparator = QStringLiteral(",");
    }
    layout.byteOrderMark = true;
    return layout;
}

QString csvField(const QString &text, QChar delimiter)
{
    const bool quote = text.contains(delimiter) || text.contains(QLatin1Char('"'))
        || text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
    if (!quote)
        return text;
    QString escaped = text;
    escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QByteArray csvBytes(const AppState &state, const CellText &cells, const CsvLayout &layout,
    const CellSpread &spreads)
{
    // The data file writer turns every number into file text with the file-write
    // separator: with the CSV's separator in its place, its lines are the CSV's
    // fields. The header lines before the column headings are left out.
    AppState csvState = state;
    csvState.DecimalSeparatorFileWrite = layout.decimalSeparator;
    DataFileLines file = dataFileLines(csvState, cells, QDateTime());
    if (sectionOf(state.ActiveSensor) == DataSection::QM5D)
        addUncertaintyColumns(file, state, cells, spreads, layout.decimalSeparator);

    QString text;
    for (int i = file.headingLine; i < file.lines.size(); ++i) {
        QStringList fields;
        for (const QString &field : file.lines.at(i))
            fields.append(csvField(field, layout.delimiter));
        text += fields.join(layout.delimiter) + QStringLiteral("\r\n");
    }
    QByteArray bytes;
    if (layout.byteOrderMark)
        bytes = QByteArray("\xEF\xBB\xBF");
    return bytes + text.toUtf8();
}

std::optional<QString> WriteCsvFile(const QString &path, const AppState &state,
    const CellText &cells, const CsvLayout &layout, const CellSpread &spreads)
{
    return writeFileSafely(path, csvBytes(state, cells, layout, spreads));
}
