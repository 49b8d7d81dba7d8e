#pragma once

#include "datafile/DataFileFormat.h"
#include "dataset/DataSetModel.h"

#include <QByteArray>
#include <QChar>
#include <QString>

#include <optional>

// The table of a data set as CSV, for spreadsheet programs: the column headings
// and the data rows as the data file holds them (the QM5D's volume in every row,
// readings in the reading format), UTF-8, CR LF after every line. A QM5D table
// has two columns more than its file, after fd%: the fd% uncertainty in
// percentage points and LF − HF in the data set's units, empty where there is
// no fd%; the file does not carry them. A field is
// quoted, with its quotes doubled, when it holds the delimiter, a double quote
// or a line break (RFC 4180). File > Export as CSV... and `ferrodex-cli sus csv`
// both write through csvBytes.

struct CsvLayout {
    QChar delimiter = QLatin1Char(',');
    // The decimal separator of every number written.
    QString decimalSeparator = QStringLiteral(".");
    // A UTF-8 byte-order mark before the first line. Spreadsheet programs read a
    // CSV file without one in the system's legacy code page, which garbles
    // references such as "Bürde Ø-3".
    bool byteOrderMark = false;
};

// The layout the application's export writes. Spreadsheet programs in locales
// with a decimal comma split CSV fields at ";" and read "12,3" as a number, so
// where numbers are shown with "," the fields are separated by ";" and numbers
// carry ","; otherwise "," and ".". Always with the byte-order mark.
CsvLayout csvLayoutForScreen(const QString &screenSeparator);

// `text` as one CSV field for the given delimiter.
QString csvField(const QString &text, QChar delimiter);

// The spread of the readings behind a cell (an open data set's
// DataSetModel::readingSpreads); a data set read from a file has none.
using CellSpread = std::function<ReadingSpread(int row, int column)>;

// The data set described by `state` (ActiveSensor, the sensor's settings,
// MeasurementCount) with the table `cells` (number form), as CSV bytes.
QByteArray csvBytes(const AppState &state, const CellText &cells, const CsvLayout &layout,
    const CellSpread &spreads = {});

// Writes csvBytes to `path` the way data files are saved (writeFileSafely): an
// existing file is replaced only once the whole new one is on disk. Returns the
// system's description of a failure, or nothing.
std::optional<QString> WriteCsvFile(const QString &path, const AppState &state,
    const CellText &cells, const CsvLayout &layout, const CellSpread &spreads = {});
