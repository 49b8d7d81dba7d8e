#include "datafile/CsvExport.h"

#include "datafile/DataFileIO.h"

#include <QStringList>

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

QByteArray csvBytes(const AppState &state, const CellText &cells, const CsvLayout &layout)
{
    // The data file writer turns every number into file text with the file-write
    // separator: with the CSV's separator in its place, its lines are the CSV's
    // fields. The header lines before the column headings are left out.
    AppState csvState = state;
    csvState.DecimalSeparatorFileWrite = layout.decimalSeparator;
    const DataFileLines file = dataFileLines(csvState, cells, QDateTime());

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

std::optional<QString> WriteCsvFile(
    const QString &path, const AppState &state, const CellText &cells, const CsvLayout &layout)
{
    return writeFileSafely(path, csvBytes(state, cells, layout));
}
