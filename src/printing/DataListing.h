#pragma once

#include "app/NumberText.h"
#include "datafile/DataFileFormat.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

struct AppState;

// The printed data listing of a data set, as data: the lines in order, each a list
// of texts that start at successive print zones. The printer draws it, the
// command-line tool writes it as text, and tests compare it.

namespace Printout {
inline const QString MakerName = QStringLiteral("Kestrand Instruments Limited");
inline const QString MakerWeb = QStringLiteral("www.kestrand.example");
inline const QString MakerEmail = QStringLiteral("support@kestrand.example");
// Print zones begin every this many columns (average character widths).
constexpr int ZoneColumns = 14;
} // namespace Printout

// One printed line: each text after the first starts at the next print zone after
// the end of the text before it. An empty list is an empty line.
using ListingLine = QStringList;

struct DataListing {
    QList<ListingLine> lines;
    // Index of the first footer line (the empty line after the rows). The printer
    // reports the data as sent before it goes on with the footer.
    int footerStart = 0;
};

// The listing of the data set that `state` describes (ActiveSensor, BatchReference,
// DataFilePath, MeasurementCount, the sensor's settings, the print and screen
// separators) and whose table rows 1 to MeasurementCount `cells` gives in number
// form (DataSetModel::numberForm), so the screen separator never reaches
// the paper. `printedAt` is the date and time of the footer.
DataListing buildDataListing(
    const AppState &state, const CellText &cells, const QDateTime &printedAt);

// Print forms of numbers.

// A setting's general number text with the print separator ("12.5", "0,1").
QString generalPrintText(const AppState &state, float value);
// A cell formatted with `format` when it holds a number (otherwise its text as
// it is), with the print separator.
QString formattedPrintText(const AppState &state, const QString &numberForm, NumberFormat format);
// Two decimals with digit grouping, with the print separator: "0.00", "-0.69",
// "1,234.50", or with a comma "1.234,50". Digits are grouped with the other of
// period and comma, so a group never reads as the decimal point.
QString standardPrintText(const AppState &state, float value);

// A line as a fixed-pitch printer prints it: each text starts at the next
// multiple of `zoneColumns` after the end of the text before it.
QString zonedText(const ListingLine &line, int zoneColumns = Printout::ZoneColumns);
// The whole listing as text, every line ended by a line feed.
QString listingText(const DataListing &listing);
