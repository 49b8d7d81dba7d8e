/*
 * Builds the printed data listing as plain data, one line per entry, each a list of texts that
 * fall on print zones. buildDataListing writes the header (identification, batch reference,
 * sensor, units, range), then appendSensorBlock adds the section's own settings and the column
 * headings, then rowLine adds each printed row, and the footer closes it with footerStart marking
 * where it begins. Every number passes through one of the three print-text functions, so the
 * screen separator never reaches the paper. zonedText and listingText turn the lines into
 * fixed-pitch text.
 */
#include "printing/DataListing.h"

#include "app/AppState.h"
#include "app/SensorInfo.h"

#include <optional>

namespace {

QString intervalLine(const AppState &s, const SensorInfo &info)
{
    // The sensor's settings hold pointers to AppState members, so one function reads the interval
    // and units of whichever sensor `info` describes.
    return QStringLiteral("Interval         : ") + generalPrintText(s, s.*info.settings.interval)
        + QLatin1Char(' ') + s.*info.settings.intervalUnits;
}

void appendContainerSus(QList<ListingLine> &lines, const AppState &s, float si, float cgs)
{
    lines.append(ListingLine { QStringLiteral("Container sus    : ") + standardPrintText(s, si)
        + QStringLiteral(" (SI units)") });
    lines.append(ListingLine { QStringLiteral("Container sus    : ") + standardPrintText(s, cgs)
        + QStringLiteral(" (CGS units)") });
}

// The container susceptibility lines of a sensor whose container correction
// is on.
void appendContainerCorrection(QList<ListingLine> &lines, const AppState &s, const SensorInfo &info)
{
    const SensorSettings &set = info.settings;
    // A sensor without the setting has a null pointer here, which is checked before it is
    // followed; only the value 1 counts as on.
    if (set.containerCorrection && s.*set.containerCorrection == 1)
        appendContainerSus(lines, s, s.*set.containerSI, s.*set.containerCGS);
}

// The lines between the range line and the rows: the sensor's own settings,
// then the column headings.
void appendSensorBlock(QList<ListingLine> &lines, const AppState &s, const SensorInfo &info)
{
    // Weight 1 picks container weight over volume and lets the mass-specific columns into the
    // headings; rowLine tests the same field, so headings and cells keep the same zones.
    const bool mass = s.Weight == 1;
    // QM5T and the drift test add no settings and no blank line, so their headings follow the
    // blank line after the range directly.
    switch (info.section) {
    case DataSection::QM5T:
    case DataSection::DriftTest:
        break;
    case DataSection::QM5D:
        if (mass)
            lines.append(ListingLine { QStringLiteral("Container weight : ")
                + generalPrintText(s, s.ContainerWeight) + QStringLiteral("g (Mass specific)") });
        else
            lines.append(ListingLine { QStringLiteral("Container volume : ")
                + generalPrintText(s, s.ContainerVolume)
                + QStringLiteral("ml (Volume specific)") });
        appendContainerCorrection(lines, s, info);
        lines.append(ListingLine {});
        break;
    case DataSection::QM5F:
        appendContainerCorrection(lines, s, info);
        lines.append(ListingLine {});
        break;
    case DataSection::QM5L:
        lines.append(ListingLine { QStringLiteral("Core Diameter    : ")
            + generalPrintText(s, s.CoreDiameter) + QStringLiteral(" mm") });
        lines.append(ListingLine { QStringLiteral("Sensor Diameter  : ")
            + generalPrintText(s, s.SensorDiameter) + QStringLiteral(" mm") });
        lines.append(ListingLine { intervalLine(s, info) });
        lines.append(ListingLine {});
        break;
    case DataSection::QM5S:
        lines.append(ListingLine { QStringLiteral("Alignment        : ") + s.Alignment });
        lines.append(ListingLine { intervalLine(s, info) });
        lines.append(ListingLine {});
        break;
    case DataSection::QM5W:
        lines.append(ListingLine { intervalLine(s, info) });
        lines.append(ListingLine {});
        break;
    }
    ListingLine headings;
    for (const SensorColumn &column : info.columns)
        if (mass || !column.massSpecificOnly)
            headings.append(column.printHeading);
    lines.append(headings);
    lines.append(ListingLine {});
}

// One table row as printed; empty when the row is not printed (a profile or
// drift-test row without a place or reference).
std::optional<ListingLine> rowLine(
    const AppState &s, const SensorInfo &info, const CellText &cells, int row)
{
    // Batch rows are always printed; any other row needs text in column 0.
    if (info.kind != SensorKind::Batch && cells(row, 0).isEmpty())
        return std::nullopt;
    ListingLine line;
    for (int c = 0; c < info.columnCount(); ++c) {
        const SensorColumn &column = info.columns[size_t(c)];
        if (column.massSpecificOnly && s.Weight != 1)
            continue;
        const QString cell = cells(row, c);
        // A reference column is printed as typed; every other cell is reformatted only if it reads
        // as a number.
        line.append(column.kind == ColumnKind::Reference
                ? cell
                : formattedPrintText(s, cell, column.format));
    }
    return line;
}

} // namespace

QString generalPrintText(const AppState &state, float value)
{
    return ToPrintText(state, NumberText::general(value, state.LocaleSeparator));
}

QString formattedPrintText(const AppState &state, const QString &numberForm, NumberFormat format)
{
    QString text = numberForm;
    // Text that does not parse with LocaleSeparator is left as it is and only goes through
    // ToPrintText.
    if (const auto value = NumberText::toNumber(text, state.LocaleSeparator))
        text = NumberText::format(*value, format, state.LocaleSeparator);
    return ToPrintText(state, text);
}

QString standardPrintText(const AppState &state, float value)
{
    // Grouped once the print separator is in place, with the other of period
    // and comma, whatever the locale groups with: a grouping character equal to
    // the print separator would read as the decimal point ("-1,234,57"), and one
    // equal to LocaleSeparator would be turned into it by the separator swap.
    QString text
        = ToPrintText(state, NumberText::format(value, NumberFormat { 2 }, state.LocaleSeparator));
    const QString group = state.DecimalSeparatorPrint == QLatin1String(",") ? QStringLiteral(".")
                                                                            : QStringLiteral(",");
    // Group the whole part in threes from the separator leftwards.
    const int digitsStart = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    // Example with print separator ".": "-1234.50" has digitsStart 1 and pos 5; pos becomes 2,
    // which is past the sign, so "," goes in to give "-1,234.50", and pos -1 ends the loop.
    // Insertion runs right to left, so the positions still to come are unchanged; without a
    // separator the count starts at the end.
    int pos = text.indexOf(state.DecimalSeparatorPrint);
    if (pos < 0)
        pos = int(text.size());
    for (pos -= 3; pos > digitsStart; pos -= 3)
        text.insert(pos, group);
    return text;
}

DataListing buildDataListing(
    const AppState &state, const CellText &cells, const QDateTime &printedAt)
{
    const SensorInfo &info = sensorInfo(state.ActiveSensor);
    DataListing listing;
    QList<ListingLine> &lines = listing.lines;
    lines.append(ListingLine {});
    lines.append(ListingLine { DataFile::Identification });
    lines.append(ListingLine {});
    lines.append(ListingLine { DataFile::Hyphens });
    lines.append(ListingLine { QStringLiteral("Batch reference  : ") + state.BatchReference });
    lines.append(ListingLine { DataFile::Hyphens });
    lines.append(ListingLine {});
    lines.append(ListingLine { QStringLiteral("Sensor           : ") + state.ActiveSensor });

    // The range is compared exactly with 0.1f and 1.0f; any other value prints no range line.
    const float range = info.range(state);
    lines.append(ListingLine { info.units(state) == QLatin1String("SI")
            ? QStringLiteral("Units            : SI x 10^-8")
            : QStringLiteral("Units            : CGS x 10^-6") });
    if (range == 0.1f)
        lines.append(ListingLine { QStringLiteral("Range            : x0")
            + state.DecimalSeparatorPrint + QLatin1Char('1') });
    else if (range == 1.0f)
        lines.append(ListingLine { QStringLiteral("Range            : x1")
            + state.DecimalSeparatorPrint + QLatin1Char('0') });
    lines.append(ListingLine {});

    appendSensorBlock(lines, state, info);

    // MeasurementCount is clamped to 0..MaxRows, so a negative count prints no rows; rows count
    // from 1, as `cells` expects.
    const int rowCount = qBound(0, int(state.MeasurementCount), MaxRows);
    for (int row = 1; row <= rowCount; ++row)
        if (auto line = rowLine(state, info, cells, row))
            lines.append(*line);

    // Taken before the footer's blank line is added, so it is that line's index.
    listing.footerStart = int(lines.size());
    lines.append(ListingLine {});
    lines.append(ListingLine { DataFile::Hyphens });
    lines.append(ListingLine { Printout::MakerName });
    // Pads web and email to 62 columns together: a 20-character and a 24-character text get 18
    // blanks, and at least one blank always parts them.
    const int gap = qMax(1, 62 - int(Printout::MakerWeb.size() + Printout::MakerEmail.size()));
    lines.append(
        ListingLine { Printout::MakerWeb + QString(gap, QLatin1Char(' ')) + Printout::MakerEmail });
    lines.append(ListingLine { DataFile::Hyphens });
    lines.append(ListingLine { state.DataFilePath });
    lines.append(ListingLine { printedAt.toString(QStringLiteral("dd-MM-yyyy hh:mm")) });
    lines.append(ListingLine { DataFile::ProgramVersion });
    return listing;
}

QString zonedText(const ListingLine &line, int zoneColumns)
{
    // `column` is where the next text starts; blanks are written only before a
    // text, so a line ends with its last character.
    QString text;
    int column = 0;
    for (int i = 0; i < line.size(); ++i) {
        // A text always starts at the next zone strictly after `column`: "abc" ends at 3, so the
        // next starts at 14; a 14-character text ends at 14, so the next starts at 28.
        if (i > 0)
            column = (column / zoneColumns + 1) * zoneColumns;
        const QString &part = line.at(i);
        // An empty text writes nothing but still uses up its zone, since `column` has already
        // moved on.
        if (!part.isEmpty()) {
            text += QString(column - int(text.size()), QLatin1Char(' ')) + part;
        }
        column = qMax(column, int(text.size()));
    }
    return text;
}

QString listingText(const DataListing &listing)
{
    QString text;
    for (const ListingLine &line : listing.lines)
        text += zonedText(line) + QLatin1Char('\n');
    return text;
}
