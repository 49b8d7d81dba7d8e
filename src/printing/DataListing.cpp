#include "printing/DataListing.h"

#include "app/AppState.h"

#include <optional>

namespace {

// The units and range settings of the data set's sensor.
struct MeterSettings {
    QString units;
    float range;
};

MeterSettings meterSettings(const AppState &s, DataSection section)
{
    switch (section) {
    case DataSection::QM5T:
        return { s.QM5TUnits, s.QM5TRange };
    case DataSection::QM5D:
        return { s.QM5DUnits, s.QM5DRange };
    case DataSection::QM5F:
        return { s.QM5FUnits, s.QM5FRange };
    case DataSection::QM5L:
        return { s.QM5LUnits, s.QM5LRange };
    case DataSection::QM5S:
        return { s.QM5SUnits, s.QM5SRange };
    case DataSection::QM5W:
        return { s.QM5WUnits, s.QM5WRange };
    case DataSection::DriftTest:
        break;
    }
    return { s.DTUnits, s.DTRange };
}

QString intervalLine(const AppState &s, float interval, const QString &units)
{
    return QStringLiteral("Interval         : ") + generalPrintText(s, interval) + QLatin1Char(' ')
        + units;
}

void appendContainerSus(QList<ListingLine> &lines, const AppState &s, float si, float cgs)
{
    lines.append(ListingLine { QStringLiteral("Container sus    : ") + standardPrintText(s, si)
        + QStringLiteral(" (SI units)") });
    lines.append(ListingLine { QStringLiteral("Container sus    : ") + standardPrintText(s, cgs)
        + QStringLiteral(" (CGS units)") });
}

// The lines between the range line and the rows.
void appendSensorBlock(QList<ListingLine> &lines, const AppState &s, DataSection section)
{
    switch (section) {
    case DataSection::QM5T:
        lines.append(ListingLine { QStringLiteral("Sample"), QStringLiteral("Sus") });
        break;
    case DataSection::QM5D: {
        const bool mass = s.Weight == 1;
        if (mass)
            lines.append(ListingLine { QStringLiteral("Container weight : ")
                + generalPrintText(s, s.ContainerWeight) + QStringLiteral("g (Mass specific)") });
        else
            lines.append(ListingLine { QStringLiteral("Container volume : ")
                + generalPrintText(s, s.ContainerVolume)
                + QStringLiteral("ml (Volume specific)") });
        if (s.MeasureContainer == 1)
            appendContainerSus(lines, s, s.ContainerMSSI, s.ContainerMSCGS);
        lines.append(ListingLine {});
        ListingLine headings { QStringLiteral("Sample") };
        if (mass)
            headings.append(QStringLiteral("Weight"));
        headings << QStringLiteral("LF sus") << QStringLiteral("HF sus")
                 << QStringLiteral("Freq.Dep.%");
        lines.append(headings);
        break;
    }
    case DataSection::QM5F:
        if (s.MeasureContainerG == 1)
            appendContainerSus(lines, s, s.ContainerMSSIG, s.ContainerMSCGSG);
        lines.append(ListingLine {});
        lines.append(ListingLine {
            QStringLiteral("Sample"), QStringLiteral("Fill Height"), QStringLiteral("Sus") });
        break;
    case DataSection::QM5L:
        lines.append(ListingLine { QStringLiteral("Core Diameter    : ")
            + generalPrintText(s, s.CoreDiameter) + QStringLiteral(" mm") });
        lines.append(ListingLine { QStringLiteral("Sensor Diameter  : ")
            + generalPrintText(s, s.SensorDiameter) + QStringLiteral(" mm") });
        lines.append(ListingLine { intervalLine(s, s.QM5LInterval, s.QM5LIntervalUnits) });
        lines.append(ListingLine {});
        lines.append(ListingLine { QStringLiteral("Depth"), QStringLiteral("Value") });
        break;
    case DataSection::QM5S:
        lines.append(ListingLine { QStringLiteral("Alignment        : ") + s.Alignment });
        lines.append(ListingLine { intervalLine(s, s.QM5SInterval, s.QM5SIntervalUnits) });
        lines.append(ListingLine {});
        lines.append(ListingLine { QStringLiteral("Position"), QStringLiteral("Value") });
        break;
    case DataSection::QM5W:
        lines.append(ListingLine { intervalLine(s, s.QM5WInterval, s.QM5WIntervalUnits) });
        lines.append(ListingLine {});
        lines.append(ListingLine { QStringLiteral("Depth"), QStringLiteral("Value") });
        break;
    case DataSection::DriftTest:
        lines.append(ListingLine {
            QStringLiteral("Reference"), QStringLiteral("Time"), QStringLiteral("Value") });
        break;
    }
    lines.append(ListingLine {});
}

// One table row as printed; empty when the row is not printed (a profile or
// drift-test row without a place or reference).
std::optional<ListingLine> rowLine(
    const AppState &s, DataSection section, const CellText &cells, int row)
{
    const auto cell = [&](int column) { return cells(row, column); };
    const auto formatted = [&](int column, NumberFormat format) {
        return formattedPrintText(s, cell(column), format);
    };
    switch (section) {
    case DataSection::QM5T:
        return ListingLine { cell(0), formatted(1, ReadingFormat) };
    case DataSection::QM5D: {
        ListingLine line { cell(0) };
        if (s.Weight == 1)
            line.append(formatted(1, MassFormat));
        line << formatted(2, ReadingFormat) << formatted(3, ReadingFormat)
             << formatted(4, FrequencyDependenceFormat);
        return line;
    }
    case DataSection::QM5F:
        return ListingLine { cell(0), formatted(1, FillHeightFormat), formatted(2, ReadingFormat) };
    case DataSection::QM5L:
    case DataSection::QM5S:
    case DataSection::QM5W:
        if (cell(0).isEmpty())
            return std::nullopt;
        return ListingLine { formatted(0, ReadingFormat), formatted(1, ReadingFormat) };
    case DataSection::DriftTest:
        if (cell(0).isEmpty())
            return std::nullopt;
        return ListingLine { cell(0), formatted(1, ElapsedTimeFormat),
            formatted(2, ReadingFormat) };
    }
    return std::nullopt;
}

} // namespace

QString generalPrintText(const AppState &state, float value)
{
    return ToPrintText(state, NumberText::general(value, state.LocaleSeparator));
}

QString formattedPrintText(const AppState &state, const QString &numberForm, NumberFormat format)
{
    QString text = numberForm;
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
    const DataSection section = sectionOf(state.ActiveSensor);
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

    const MeterSettings meter = meterSettings(state, section);
    lines.append(ListingLine { meter.units == QLatin1String("SI")
            ? QStringLiteral("Units            : SI x 10^-8")
            : QStringLiteral("Units            : CGS x 10^-6") });
    if (meter.range == 0.1f)
        lines.append(ListingLine { QStringLiteral("Range            : x0")
            + state.DecimalSeparatorPrint + QLatin1Char('1') });
    else if (meter.range == 1.0f)
        lines.append(ListingLine { QStringLiteral("Range            : x1")
            + state.DecimalSeparatorPrint + QLatin1Char('0') });
    lines.append(ListingLine {});

    appendSensorBlock(lines, state, section);

    const int rowCount = qBound(0, int(state.MeasurementCount), MaxRows);
    for (int row = 1; row <= rowCount; ++row)
        if (auto line = rowLine(state, section, cells, row))
            lines.append(*line);

    listing.footerStart = int(lines.size());
    lines.append(ListingLine {});
    lines.append(ListingLine { DataFile::Hyphens });
    lines.append(ListingLine { Printout::MakerName });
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
        if (i > 0)
            column = (column / zoneColumns + 1) * zoneColumns;
        const QString &part = line.at(i);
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
