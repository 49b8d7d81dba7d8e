/*
 * Tests that turn an application state and a grid of cell texts into the printed data listing, the
 * shown table, and the chart page. They also check the print forms of numbers those outputs use.
 * Each data-driven case passes a Setup callable that edits an AppState. The state starts with
 * period separators, and the callable sets the sensor and its options. buildDataListing reads
 * cells through a 1-based row callback, and listingText joins the result for a whole-text
 * comparison with an expected listing. The expected listing is built from the shared header and
 * footer helpers. openedTable and plotPageContent are checked against a DataFileContent and a list
 * of points.
 */
#include "app/AppState.h"
#include "datafile/DataFileFormat.h"
#include "printing/DataListing.h"
#include "printing/OpenedTable.h"
#include "printing/PlotPageContent.h"

#include <QTest>

#include <functional>

// The printed listing, its print forms of numbers and its zones; the table and
// chart of a data set read from a file; the content of the plot page. Expected
// listings are written out in full from the printout's layout and compared whole.

using Setup = std::function<void(AppState &)>;
// Registers the callable type so QTest data columns and QFETCH can carry a per-case state edit.
Q_DECLARE_METATYPE(Setup)

namespace {

// A fixed print time makes the footer's time line and the plot footer identical on every run. It
// prints as day-month-year and hours:minutes.
const QDateTime PrintedAt(QDate(2024, 3, 5), QTime(10, 7));
// Rule line that the header and footer put around the reference block and the footer's name block.
const char *const H = "--------------------------------------------------------------";

// Every line, the last one included, ends with a newline, so concatenated header, body and footer
// pieces meet without a missing or doubled break.
QString text(std::initializer_list<const char *> lines)
{
    QString t;
    for (const char *line : lines)
        t += QString::fromUtf8(line) + QLatin1Char('\n');
    return t;
}

// Seven lines: a blank line, the title, a blank line, a rule, the batch reference line, a rule and
// a trailing blank line. Every listing case starts with this block.
QString header(const char *reference)
{
    return text({ "", "Kestrand Instruments Ferrodex File", "", H,
        (QByteArray("Batch reference  : ") + reference).constData(), H, "" });
}

// Eight lines: a blank line, a rule, two name lines, a rule, the data file path, the print time
// and a version line. An unsaved listing still has the path line, left empty, so the footer is
// always eight lines long.
QString footer(const char *path)
{
    return text({ "", H, "Kestrand Instruments Limited",
        "www.kestrand.example                  support@kestrand.example", H, path,
        "05-03-2024 10:07", "Ferrodex 32/2.44" });
}

// Locale, screen and print separators are all periods here. Cases that need a comma set it
// explicitly in their Setup.
AppState periodState()
{
    AppState s;
    s.LocaleSeparator = QStringLiteral(".");
    s.DecimalSeparatorScreen = QStringLiteral(".");
    s.DecimalSeparatorPrint = QStringLiteral(".");
    return s;
}

// Adapts the per-case grid to the CellText callback. Rows are counted from 1, so row 1 reads
// rows[0]. A column past a row's end reads as an empty text, which lets short rows stand for
// trailing empty cells.
CellText cellsOf(const QList<QStringList> &rows)
{
    return [rows](int row, int column) {
        const QStringList &cells = rows.at(row - 1);
        return column < cells.size() ? cells.at(column) : QString();
    };
}

} // namespace

// One slot pair per data-driven test: the _data slot builds rows and the plain slot runs one row.
// The three single slots check layout and axis rules directly.
class DataListingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listing_data();
    void listing();
    void footerFollowsTheRows();
    void zones_data();
    void zones();
    void printForms_data();
    void printForms();
    void groupingNeverReadsAsTheDecimalSeparator_data();
    void groupingNeverReadsAsTheDecimalSeparator();
    void openedTable_data();
    void openedTable();
    void plotPage_data();
    void plotPage();
    void plotAxesHoldEveryPoint();
};

// Columns: the state edit, the cell grid, and the full expected text. Zones are 14 characters
// wide, so a text starts at column 0, 14, 28 and so on. A text of 14 or more characters pushes the
// next one a full zone further.
void DataListingTest::listing_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<QString>("expected");

    // Cells use reading format, which gives one decimal rounded half away from zero: 7 gives 7.0
    // and 5.25 gives 5.3. An empty reference still keeps its zone. The 20-character reference puts
    // the value at column 28, after eight blanks. CGS units print as "CGS x 10^-6".
    QTest::newRow("QM5T: empty reference printed, long reference pushes a zone")
        << Setup([](AppState &s) {
               s.ActiveSensor = QStringLiteral("QM5T");
               s.BatchReference = QStringLiteral("Lake core, batch 7");
               s.QM5TUnits = QStringLiteral("CGS");
               s.QM5TRange = 0.1f;
               s.DataFilePath = QStringLiteral("/data/lake7.sus");
           })
        << QList<QStringList> { { "S1", "12.3" }, { "S2", "-0.4" }, { "", "7" }, { "S4", "" },
               { "Very long sample ref", "5.25" } }
        << header("Lake core, batch 7")
            + text({ "Sensor           : QM5T", "Units            : CGS x 10^-6",
                "Range            : x0.1", "", "Sample        Sus", "", "S1            12.3",
                "S2            -0.4", "              7.0", "S4",
                "Very long sample ref        5.3" })
            + footer("/data/lake7.sus");

    // The locale separator is a comma, so the cell "12,3" is read as a number. The print separator
    // is also a comma, so -7 prints as -7,0 and the range prints as x0,1. The units default to the
    // SI line, and the empty path leaves the footer's path line blank.
    QTest::newRow("QM5T: print comma whatever the locale and screen separators")
        << Setup([](AppState &s) {
               s.LocaleSeparator = QStringLiteral(",");
               s.DecimalSeparatorPrint = QStringLiteral(",");
               s.ActiveSensor = QStringLiteral("QM5T");
               s.BatchReference = QStringLiteral("Comma batch");
               s.QM5TRange = 0.1f;
           })
        << QList<QStringList> { { "K1", "12,3" }, { "K2", "-7" } }
        << header("Comma batch")
            + text({ "Sensor           : QM5T", "Units            : SI x 10^-8",
                "Range            : x0,1", "", "Sample        Sus", "", "K1            12,3",
                "K2            -7,0" })
            + footer("");

    // With no rows, the listing ends at the blank line after the column titles, and the footer
    // follows. The range defaults to x1.0.
    QTest::newRow("QM5T: no rows") << Setup([](AppState &s) {
        s.ActiveSensor = QStringLiteral("QM5T");
        s.BatchReference = QStringLiteral("Empty");
    }) << QList<QStringList> {}
                                   << header("Empty")
            + text({ "Sensor           : QM5T", "Units            : SI x 10^-8",
                "Range            : x1.0", "", "Sample        Sus", "" })
            + footer("");

    // Weight 0 gives the volume-specific layout. Column 1, the weight cell, is neither read nor
    // printed, so the columns are LF, HF and Freq.Dep.%. The frequency dependence prints with two
    // decimals, so -4 gives -4.00. Both container susceptibilities print in standard form, giving
    // -0.69 and 0.00. The QM5T units set here do not reach a QM5D listing.
    QTest::newRow("QM5D volume specific, container corrected, never saved")
        << Setup([](AppState &s) {
               s.ActiveSensor = QStringLiteral("QM5D");
               s.BatchReference = QStringLiteral("Volume batch");
               s.QM5DUnits = QStringLiteral("SI");
               s.QM5DRange = 1.0f;
               s.Weight = 0;
               s.ContainerVolume = 10;
               s.MeasureContainer = 1;
               s.ContainerMSSI = -0.6908f;
               s.ContainerMSCGS = 0;
               s.QM5TUnits = QStringLiteral("CGS");
           })
        << QList<QStringList> { { "A1", "", "123.4", "120.1", "2.67" }, { "A2", "", "55", "", "" },
               { "Sample with long name", "", "1", "1.04", "-4" } }
        << header("Volume batch")
            + text({ "Sensor           : QM5D", "Units            : SI x 10^-8",
                "Range            : x1.0", "", "Container volume : 10ml (Volume specific)",
                "Container sus    : -0.69 (SI units)", "Container sus    : 0.00 (CGS units)", "",
                "Sample        LF sus        HF sus        Freq.Dep.%", "",
                "A1            123.4         120.1         2.67", "A2            55.0",
                "Sample with long name       1.0           1.0           -4.00" })
            + footer("");

    // Weight 1 adds a Weight column whose cell prints as it stands ("3.25"). MeasureContainer 0
    // drops both container susceptibility lines, so only the container weight line remains.
    QTest::newRow("QM5D mass specific") << Setup([](AppState &s) {
        s.ActiveSensor = QStringLiteral("QM5D");
        s.BatchReference = QStringLiteral("Mass batch");
        s.QM5DUnits = QStringLiteral("CGS");
        s.QM5DRange = 0.1f;
        s.Weight = 1;
        s.ContainerWeight = 12.5f;
        s.MeasureContainer = 0;
        s.DataFilePath = QStringLiteral("D:\\QM5D\\mass.sus");
    }) << QList<QStringList> { { "M1", "3.25", "80", "78.4", "2" } }
                                        << header("Mass batch")
            + text({ "Sensor           : QM5D", "Units            : CGS x 10^-6",
                "Range            : x0.1", "", "Container weight : 12.5g (Mass specific)", "",
                "Sample        Weight        LF sus        HF sus        Freq.Dep.%", "",
                "M1            3.25          80.0          78.4          2.00" })
            + footer("D:\\QM5D\\mass.sus");

    // The state does not set the container susceptibilities, yet the listing expects -0.69 (SI)
    // and -0.55 (CGS) from the AppState defaults. A fill height that is not a number ("?") prints
    // unchanged.
    QTest::newRow("QM5F with container correction") << Setup([](AppState &s) {
        s.ActiveSensor = QStringLiteral("QM5F");
        s.BatchReference = QStringLiteral("Fill heights");
        s.MeasureContainerG = 1;
    }) << QList<QStringList> { { "F1", "12", "33.33" }, { "F2", "?", "-1.2" } }
                                                    << header("Fill heights")
            + text({ "Sensor           : QM5F", "Units            : SI x 10^-8",
                "Range            : x1.0", "", "Container sus    : -0.69 (SI units)",
                "Container sus    : -0.55 (CGS units)", "", "Sample        Fill Height   Sus", "",
                "F1            12.0          33.3", "F2            ?             -1.2" })
            + footer("");

    // A row whose depth cell is empty is left out entirely, not printed blank. Depths use reading
    // format, so 0 gives 0.0. Readings round the same way, so 4.44 gives 4.4.
    QTest::newRow("QM5L: depth 25 prints 25.0, a row without depth is skipped")
        << Setup([](AppState &s) {
               s.ActiveSensor = QStringLiteral("QM5L");
               s.BatchReference = QStringLiteral("Core 12");
               s.CoreDiameter = 100;
               s.SensorDiameter = 125;
               s.QM5LInterval = 25;
               s.QM5LIntervalUnits = QStringLiteral("mm");
           })
        << QList<QStringList> { { "0", "1.5" }, { "25", "10" }, { "", "3" }, { "37.5", "4.44" } }
        << header("Core 12")
            + text({ "Sensor           : QM5L", "Units            : SI x 10^-8",
                "Range            : x1.0", "", "Core Diameter    : 100 mm",
                "Sensor Diameter  : 125 mm", "Interval         : 25 mm", "", "Depth         Value",
                "", "0.0           1.5", "25.0          10.0", "37.5          4.4" })
            + footer("");

    // The screen and print separators are commas and the locale stays a period, so period cells
    // are read and printed with commas. The interval prints in general form (2,5). The reading
    // -0.04 rounds to 0,0 with no minus sign.
    QTest::newRow("QM5S with comma on screen and in print") << Setup([](AppState &s) {
        s.DecimalSeparatorScreen = QStringLiteral(",");
        s.DecimalSeparatorPrint = QStringLiteral(",");
        s.ActiveSensor = QStringLiteral("QM5S");
        s.BatchReference = QStringLiteral("Scan 3");
        s.QM5SUnits = QStringLiteral("CGS");
        s.Alignment = QStringLiteral("Core axis");
        s.QM5SInterval = 2.5f;
        s.QM5SIntervalUnits = QStringLiteral("cm");
    }) << QList<QStringList> { { "0", "4.4" }, { "2.5", "12.25" }, { "5.0", "-0.04" } }
                                                            << header("Scan 3")
            + text({ "Sensor           : QM5S", "Units            : CGS x 10^-6",
                "Range            : x1,0", "", "Alignment        : Core axis",
                "Interval         : 2,5 cm", "", "Position      Value", "", "0,0           4,4",
                "2,5           12,3", "5,0           0,0" })
            + footer("");

    // Only ranges of 0.1 and 1.0 print a range line. At 0.5 that line is dropped, but the blank
    // line after the block stays. The interval is whole, so it prints as 10 with no decimals.
    QTest::newRow("QM5W: a range of neither 0.1 nor 1.0 prints no range line")
        << Setup([](AppState &s) {
               s.ActiveSensor = QStringLiteral("QM5W");
               s.BatchReference = QStringLiteral("Hole 4");
               s.QM5WRange = 0.5f;
               s.QM5WInterval = 10;
               s.QM5WIntervalUnits = QStringLiteral("inches");
           })
        << QList<QStringList> { { "10", "-2.25" } }
        << header("Hole 4")
            + text({ "Sensor           : QM5W", "Units            : SI x 10^-8", "",
                "Interval         : 10 inches", "", "Depth         Value", "",
                "10.0          -2.3" })
            + footer("");

    // A drift test takes its units and range from DTUnits and DTRange, not from the named sensor's
    // settings, so SI and x1.0 print despite the QM5D CGS/0.1 values. The reference prints as it
    // stands. Time and value use reading format, so 1.55 gives 1.6. A row with no reference is
    // skipped.
    QTest::newRow("drift test: its own units and range, rows without reference skipped")
        << Setup([](AppState &s) {
               s.ActiveSensor = QStringLiteral("DriftTest - QM5D");
               s.BatchReference = QStringLiteral("Standard Drift Test");
               s.DTUnits = QStringLiteral("SI");
               s.DTRange = 1.0f;
               s.QM5DUnits = QStringLiteral("CGS");
               s.QM5DRange = 0.1f;
           })
        << QList<QStringList> { { "1", "0", "0.1" }, { "2", "1.55", "-0.2" }, { "", "", "" },
               { "3", "3", "-0.04" } }
        << header("Standard Drift Test")
            + text({ "Sensor           : DriftTest - QM5D", "Units            : SI x 10^-8",
                "Range            : x1.0", "", "Reference     Time          Value", "",
                "1             0.0           0.1", "2             1.6           -0.2",
                "3             3.0           0.0" })
            + footer("");
}

// MeasurementCount tells the builder how many rows to read through the callback. It comes from the
// grid so the two cannot disagree.
void DataListingTest::listing()
{
    QFETCH(Setup, setup);
    QFETCH(QList<QStringList>, rows);
    QFETCH(QString, expected);
    AppState state = periodState();
    setup(state);
    state.MeasurementCount = qint16(rows.size());
    const DataListing listing = buildDataListing(state, cellsOf(rows), PrintedAt);
    QCOMPARE(listingText(listing), expected);
}

// Checks the footer index against the line list rather than against text. The footer is eight
// lines long, so footerStart must be eight from the end. The line just before it is the last data
// row. The middle row has no depth, so it is skipped, and 4 and 5 print as 4.0 and 5.0.
void DataListingTest::footerFollowsTheRows()
{
    AppState state = periodState();
    state.ActiveSensor = QStringLiteral("QM5L");
    state.MeasurementCount = 3;
    const DataListing listing
        = buildDataListing(state, cellsOf({ { "1", "2" }, { "", "3" }, { "4", "5" } }), PrintedAt);
    // footerStart marks the footer's first line, the blank line, which the QVERIFY below confirms.
    QCOMPARE(listing.footerStart, int(listing.lines.size()) - 8);
    // Lines hold their zone texts before joining, so the last data line compares as a two-text
    // ListingLine.
    QCOMPARE(listing.lines.at(listing.footerStart - 1), ListingLine({ "4.0", "5.0" }));
    QVERIFY(listing.lines.at(listing.footerStart).isEmpty());
}

// zonedText joins texts on the 14-column grid and trims trailing blanks. An empty list gives an
// empty line.
void DataListingTest::zones_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("line");
    QTest::newRow("next zone") << QStringList { "Sample", "Sus" } << "Sample        Sus";
    QTest::newRow("empty first text") << QStringList { "", "7.0" } << "              7.0";
    // 13 characters plus one separating blank reach column 14, so "x" starts the second zone.
    QTest::newRow("13 columns") << QStringList { "1234567890123", "x" } << "1234567890123 x";
    // 14 characters leave no room for a blank before column 14, so "x" moves on to column 28.
    QTest::newRow("a full zone") << QStringList { "12345678901234", "x" }
                                 << "12345678901234              x";
    QTest::newRow("empty text keeps its zone")
        << QStringList { "a", "", "b" } << "a                           b";
    // A trailing empty text would only add blanks, and those are trimmed, so the line ends at
    // "S4".
    QTest::newRow("no trailing blanks") << QStringList { "S4", "" } << "S4";
    QTest::newRow("empty line") << QStringList {} << "";
}

void DataListingTest::zones()
{
    QFETCH(QStringList, texts);
    QFETCH(QString, line);
    QCOMPARE(zonedText(texts), line);
}

void DataListingTest::printForms_data()
{
    // kind: general (a setting), formatted (a cell, reading format), standard
    // (a container susceptibility).
    QTest::addColumn<QString>("kind");
    // locale, screen and print are the three separators. input is the text that is read, and
    // printed is the expected output.
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("print");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("printed");

    // General form keeps as many digits as the value needs and uses the print separator.
    QTest::newRow("general 12.5") << "general"
                                  << "."
                                  << "."
                                  << "."
                                  << "12.5"
                                  << "12.5";
    QTest::newRow("general comma") << "general"
                                   << "."
                                   << "."
                                   << ","
                                   << "12.5"
                                   << "12,5";
    QTest::newRow("general seven digits") << "general"
                                          << "."
                                          << "."
                                          << "."
                                          << "-0.6908"
                                          << "-0.6908";
    // A whole value in general form prints with no decimal part.
    QTest::newRow("general whole") << "general"
                                   << "."
                                   << "."
                                   << "."
                                   << "25"
                                   << "25";
    // Formatted text is read with the locale separator, not the screen one. Here the locale is a
    // period, so "12.34" reads correctly despite the comma screen setting, and it rounds to one
    // decimal.
    QTest::newRow("formatted whatever the screen separator") << "formatted"
                                                             << "."
                                                             << ","
                                                             << "."
                                                             << "12.34"
                                                             << "12.3";
    QTest::newRow("formatted locale comma") << "formatted"
                                            << ","
                                            << "."
                                            << ","
                                            << "12,3"
                                            << "12,3";
    // Rounding is half away from zero, so -0.25 gives -0.3, not -0.2.
    QTest::newRow("formatted half away from zero") << "formatted"
                                                   << "."
                                                   << "."
                                                   << "."
                                                   << "-0.25"
                                                   << "-0.3";
    // A cell that does not parse as a number prints unchanged, and an empty one stays empty.
    QTest::newRow("formatted not a number") << "formatted"
                                            << "."
                                            << "."
                                            << "."
                                            << "?"
                                            << "?";
    QTest::newRow("formatted empty") << "formatted"
                                     << "."
                                     << "."
                                     << "."
                                     << ""
                                     << "";
    // Standard form always has two decimals and groups thousands. With a period print separator
    // the group character is a comma.
    QTest::newRow("standard zero") << "standard"
                                   << "."
                                   << "."
                                   << "."
                                   << "0"
                                   << "0.00";
    QTest::newRow("standard small") << "standard"
                                    << "."
                                    << "."
                                    << ","
                                    << "-0.6908"
                                    << "-0,69";
    QTest::newRow("standard grouped") << "standard"
                                      << "."
                                      << "."
                                      << "."
                                      << "1234.5"
                                      << "1,234.50";
    QTest::newRow("standard grouped negative") << "standard"
                                               << "."
                                               << "."
                                               << "."
                                               << "-1234567"
                                               << "-1,234,567.00";
    // Grouping is applied after rounding, so 999.999 rounds to 1000.00 and then gains its group
    // separator.
    QTest::newRow("standard rounds into a group") << "standard"
                                                  << "."
                                                  << "."
                                                  << "."
                                                  << "999.999"
                                                  << "1,000.00";
}

// Runs one print form on a state that sets only the three separators.
void DataListingTest::printForms()
{
    QFETCH(QString, kind);
    QFETCH(QString, locale);
    QFETCH(QString, screen);
    QFETCH(QString, print);
    QFETCH(QString, input);
    QFETCH(QString, printed);
    AppState s;
    s.LocaleSeparator = locale;
    s.DecimalSeparatorScreen = screen;
    s.DecimalSeparatorPrint = print;
    // toFloat reads in the C locale, so a comma input would give 0. Only the general and standard
    // kinds use this value. The formatted kind passes the raw text and parses it with the state's
    // locale separator.
    const float value = input.toFloat();
    if (kind == QLatin1String("general"))
        QCOMPARE(generalPrintText(s, value), printed);
    else if (kind == QLatin1String("formatted"))
        QCOMPARE(formattedPrintText(s, input, ReadingFormat), printed);
    else
        QCOMPARE(standardPrintText(s, value), printed);
}

// The standard form is reached through a whole QM5D listing, so the group character is checked
// where it is actually printed.
void DataListingTest::groupingNeverReadsAsTheDecimalSeparator_data()
{
    // The container susceptibility lines of a QM5D listing, grouped with the
    // character that is not the print separator, whatever the locale's.
    QTest::addColumn<QString>("locale");
    // The screen separator follows the locale in the test below. Only locale and print vary.
    QTest::addColumn<QString>("print");
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("printed");
    // -1234.567 rounds to -1234.57. The print separator is a period, so groups use a comma:
    // -1,234.57.
    QTest::newRow("period locale, period print") << "."
                                                 << "." << -1234.567f << "-1,234.57";
    // A comma print separator switches the group character to a period, giving -1.234,57. The
    // locale does not change this, as the comma locale rows show.
    QTest::newRow("period locale, comma print") << "."
                                                << "," << -1234.567f << "-1.234,57";
    QTest::newRow("comma locale, comma print") << ","
                                               << "," << -1234.567f << "-1.234,57";
    QTest::newRow("comma locale, period print") << ","
                                                << "." << -1234.567f << "-1,234.57";
    QTest::newRow("two groups, comma print") << "."
                                             << "," << 1234567.0f << "1.234.567,00";
    // Below 1000 there is no group, so only the decimal comma appears.
    QTest::newRow("no group, comma print") << "."
                                           << "," << -999.0f << "-999,00";
}

// With MeasureContainer set, the listing holds both container susceptibility lines one after the
// other. Both are set to the same value, so one expected form must appear in both, SI first.
void DataListingTest::groupingNeverReadsAsTheDecimalSeparator()
{
    QFETCH(QString, locale);
    QFETCH(QString, print);
    QFETCH(float, value);
    QFETCH(QString, printed);
    AppState s;
    s.LocaleSeparator = locale;
    s.DecimalSeparatorScreen = locale;
    s.DecimalSeparatorPrint = print;
    s.ActiveSensor = QStringLiteral("QM5D");
    s.MeasureContainer = 1;
    s.ContainerMSSI = value;
    s.ContainerMSCGS = value;
    // An empty grid with the default MeasurementCount is enough, because the container lines are
    // in the settings block above the rows.
    const QString listing = listingText(buildDataListing(s, cellsOf({}), PrintedAt));
    QVERIFY2(listing.contains(QStringLiteral("Container sus    : ") + printed
                 + QStringLiteral(" (SI units)\nContainer sus    : ") + printed
                 + QStringLiteral(" (CGS units)\n")),
        qPrintable(listing));
}

// loaded is the file's cell texts, and shown is what the table displays with a comma screen
// separator. points is the expected chart points, one per row, with no points for the tabular
// sensors.
void DataListingTest::openedTable_data()
{
    QTest::addColumn<QString>("sensor");
    QTest::addColumn<QList<QStringList>>("loaded");
    QTest::addColumn<QList<QStringList>>("shown");
    QTest::addColumn<QList<QPointF>>("points");

    // Column 0 is a sample reference and is never converted, so the comma in "S1, top 1.5" and its
    // "1.5" stay as loaded.
    QTest::newRow("QM5T keeps the reference")
        << "QM5T" << QList<QStringList> { { "S1, top 1.5", "12.3" }, { "S2", "" } }
        << QList<QStringList> { { "S1, top 1.5", "12,3" }, { "S2", "" } } << QList<QPointF> {};
    // Number cells only have their separator swapped, keeping their digits: "15.20" shows as
    // "15,20", not "15,2".
    QTest::newRow("QM5D converts four columns")
        << "QM5D" << QList<QStringList> { { "A.1", "15.20", "123.4", "120.1", "2.67" } }
        << QList<QStringList> { { "A.1", "15,20", "123,4", "120,1", "2,67" } } << QList<QPointF> {};
    QTest::newRow("QM5F") << "QM5F" << QList<QStringList> { { "F.1", "18.5", "33.3" } }
                          << QList<QStringList> { { "F.1", "18,5", "33,3" } } << QList<QPointF> {};
    // One point per row: a cell that holds no number is NaN in its point.
    QTest::newRow("QM5L converts the depth and plots")
        << "QM5L"
        << QList<QStringList> { { "12.5", "11.0" }, { "x", "1.0" }, { "30", "-3.2" }, { "40", "" } }
        << QList<QStringList> { { "12,5", "11,0" }, { "x", "1,0" }, { "30", "-3,2" }, { "40", "" } }
        << QList<QPointF> { { 12.5, 11.0 }, { qQNaN(), 1.0 }, { 30, -3.2 }, { 40, qQNaN() } };
    // Positional sensors also convert column 0, because it holds a position or depth, and they
    // plot column 0 against column 1.
    QTest::newRow("QM5S") << "QM5S" << QList<QStringList> { { "2.5", "5.1" } }
                          << QList<QStringList> { { "2,5", "5,1" } }
                          << QList<QPointF> { { 2.5, 5.1 } };
    QTest::newRow("QM5W") << "QM5W" << QList<QStringList> { { "100", "0.0" } }
                          << QList<QStringList> { { "100", "0,0" } }
                          << QList<QPointF> { { 100, 0 } };
    // Here column 0 is a reference that stays "1.0", and the points come from columns 1 and 2
    // (time, value).
    QTest::newRow("drift test plots time and value")
        << "DriftTest - QM5L" << QList<QStringList> { { "1.0", "2.6", "0.3" }, { "2", "5.1", "" } }
        << QList<QStringList> { { "1.0", "2,6", "0,3" }, { "2", "5,1", "" } }
        << QList<QPointF> { { 2.6, 0.3 }, { 5.1, qQNaN() } };
}

// The locale separator is a period, matching the loaded texts, and the screen separator is a
// comma, so every converted cell shows the switch.
void DataListingTest::openedTable()
{
    QFETCH(QString, sensor);
    QFETCH(QList<QStringList>, loaded);
    QFETCH(QList<QStringList>, shown);
    QFETCH(QList<QPointF>, points);
    AppState s;
    s.LocaleSeparator = QStringLiteral(".");
    s.DecimalSeparatorScreen = QStringLiteral(",");
    DataFileContent content;
    content.outcome = ReadOutcome::Ok;
    content.activeSensor = sensor;
    // Rows are fixed-width cell arrays, resized to the row count and filled cell by cell. Cells
    // that are not filled keep their default empty text.
    content.rows.resize(size_t(loaded.size()));
    for (int r = 0; r < loaded.size(); ++r)
        for (int c = 0; c < loaded.at(r).size(); ++c)
            content.rows[size_t(r)][size_t(c)] = loaded.at(r).at(c);
    const OpenedTable table = ::openedTable(content, s);
    QCOMPARE(int(table.rows.size()), shown.size());
    for (int r = 0; r < shown.size(); ++r) {
        // All five columns are checked. value() returns an empty string past a row's end, so
        // unfilled columns must read as empty in both the shown form and the number form.
        for (int c = 0; c < 5; ++c) {
            // Table rows are addressed from 1. numberForm gives back the text as loaded, while
            // shownText uses the screen separator.
            QCOMPARE(table.shownText(r + 1, c), shown.at(r).value(c));
            QCOMPARE(table.numberForm(r + 1, c), loaded.at(r).value(c));
        }
    }
    // Row 0 and the row past the last one both read as empty rather than failing.
    QCOMPARE(table.shownText(0, 0), QString());
    QCOMPARE(table.numberForm(shown.size() + 1, 0), QString());
    // Compared coordinate by coordinate: NaN equals nothing, itself included.
    QCOMPARE(table.chartPoints.size(), points.size());
    // NaN stands for a cell that is not a number, so two NaNs count as matching here.
    const auto same = [](double a, double b) { return a == b || (qIsNaN(a) && qIsNaN(b)); };
    for (int i = 0; i < points.size(); ++i) {
        const QPointF &got = table.chartPoints.at(i);
        const QPointF &want = points.at(i);
        QVERIFY2(same(got.x(), want.x()) && same(got.y(), want.y()),
            qPrintable(QStringLiteral("point %1: %2, %3").arg(i).arg(got.x()).arg(got.y())));
    }
}

// Each row gives the page fields for one sensor. An empty form name means no plot page is
// expected.
void DataListingTest::plotPage_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("horizontal");
    QTest::addColumn<QString>("vertical");
    QTest::addColumn<QString>("footer3");

    // The chart title joins the sensor and batch reference with " - ". footer3 is the print time,
    // one space, and the data file path.
    QTest::newRow("QM5L") << Setup([](AppState &s) {
        s.ActiveSensor = QStringLiteral("QM5L");
        s.QM5LIntervalUnits = QStringLiteral("mm");
        s.DataFilePath = QStringLiteral("/data/core 12.sus");
    }) << "frmPrintQM5LChart"
                          << "QM5L Chart"
                          << "QM5L - Core 12"
                          << "Depth (mm)"
                          << "SI Sus"
                          << "05-03-2024 10:07 /data/core 12.sus";
    // With no path, footer3 keeps the trailing space after the time.
    QTest::newRow("QM5S") << Setup([](AppState &s) {
        s.ActiveSensor = QStringLiteral("QM5S");
        s.QM5SIntervalUnits = QStringLiteral("inches");
        s.QM5SUnits = QStringLiteral("CGS");
    }) << "frmPrintQM5SChart"
                          << "QM5S Chart"
                          << "QM5S - Core 12"
                          << "Position (inches)"
                          << "CGS Sus"
                          << "05-03-2024 10:07 ";
    // QM5W titles its horizontal axis Position, like QM5S, not Depth, like QM5L.
    QTest::newRow("QM5W is titled by position") << Setup([](AppState &s) {
        s.ActiveSensor = QStringLiteral("QM5W");
        s.QM5WIntervalUnits = QStringLiteral("cm");
    }) << "frmPrintQM5WChart"
                                                << "QM5W Chart"
                                                << "QM5W - Core 12"
                                                << "Position (cm)"
                                                << "SI Sus"
                                                << "05-03-2024 10:07 ";
    // The drift test uses its own form and title, a horizontal axis in seconds, and DTUnits for
    // the vertical title. This is why the QM5W units set here are ignored.
    QTest::newRow("drift test keeps its title") << Setup([](AppState &s) {
        s.ActiveSensor = QStringLiteral("DriftTest - QM5W");
        s.DTUnits = QStringLiteral("CGS");
        s.QM5WUnits = QStringLiteral("SI");
    }) << "frmPrintDriftTestChart"
                                                << "Drift Test Chart"
                                                << "Ferrodex Drift Test"
                                                << "Time (s)"
                                                << "CGS Sus"
                                                << "05-03-2024 10:07 ";
    // A sensor with no chart gives an empty result, and no page field is compared.
    QTest::newRow("QM5T has no plot")
        << Setup([](AppState &s) { s.ActiveSensor = QStringLiteral("QM5T"); }) << ""
        << ""
        << ""
        << ""
        << ""
        << "";
}

// The batch reference is set before setup, so a case's edit can override it, and the title reads
// "<sensor> - Core 12".
void DataListingTest::plotPage()
{
    QFETCH(Setup, setup);
    QFETCH(QString, form);
    QFETCH(QString, caption);
    QFETCH(QString, title);
    QFETCH(QString, horizontal);
    QFETCH(QString, vertical);
    QFETCH(QString, footer3);
    AppState s;
    s.BatchReference = QStringLiteral("Core 12");
    setup(s);
    // No points are passed, because this test covers only titles and footers. The axes are covered
    // in plotAxesHoldEveryPoint.
    const auto page = plotPageContent(s, {}, PrintedAt);
    if (form.isEmpty()) {
        // The result converts to bool and is dereferenced with ->, so a missing page can be tested
        // before any field is read.
        QVERIFY(!page);
        return;
    }
    QVERIFY(page);
    QCOMPARE(page->formName, form);
    QCOMPARE(page->caption, caption);
    QCOMPARE(page->chartTitle, title);
    QCOMPARE(page->horizontalTitle, horizontal);
    QCOMPARE(page->verticalTitle, vertical);
    // The first two footer lines are fixed texts. Only the third depends on the state.
    QCOMPARE(page->footer1, QStringLiteral("Kestrand Instruments Limited"));
    QCOMPARE(page->footer2, QStringLiteral("www.kestrand.example"));
    QCOMPARE(page->footer3, footer3);
}

void DataListingTest::plotAxesHoldEveryPoint()
{
    // Each axis: the limits it must hold, a margin of 3 % of them on each side,
    // and a round tick step.
    const auto check = [](const AxisScale &axis, double low, double high, double step) {
        // For the first QM5L case, the horizontal limits 0 and 25 give a margin of 0.75, so the
        // axis runs from -0.75 to 25.75. The vertical limits -10 and 20 give 0.9, so it runs from
        // -10.9 to 20.9. QCOMPARE on doubles is fuzzy, so these derived values must only agree
        // closely.
        const double margin = (high - low) * 0.03;
        QCOMPARE(axis.min, low - margin);
        QCOMPARE(axis.max, high + margin);
        QCOMPARE(axis.tickInterval, step);
    };
    AppState s;
    s.ActiveSensor = QStringLiteral("QM5L");
    // The data spans 0..25 across and -3.2..11 up. The expected limits are 0..25 with step 5, and
    // -10..20 with step 5.
    QList<QPointF> points { { 0, 10.5 }, { 12.5, 11.0 }, { 25, -3.2 } };
    auto page = plotPageContent(s, points, PrintedAt);
    QCOMPARE(page->points, points);
    check(page->horizontal, 0, 25, 5);
    check(page->vertical, -10, 20, 5);

    // Points with a NaN (a row whose cells are not both numbers) are left off
    // the page and out of its axes.
    points
        = { { 0, 10.5 }, { qQNaN(), 90 }, { 12.5, qQNaN() }, { 25, -3.2 }, { qQNaN(), qQNaN() } };
    page = plotPageContent(s, points, PrintedAt);
    QCOMPARE(page->points, QList<QPointF>({ { 0, 10.5 }, { 25, -3.2 } }));
    check(page->horizontal, 0, 25, 5);
    check(page->vertical, -10, 20, 5);

    // A drift test runs symmetrically about zero.
    s.ActiveSensor = QStringLiteral("DriftTest - QM5T");
    page = plotPageContent(s, { { 0.5, 0.1 }, { 3.1, -12 } }, PrintedAt);
    check(page->horizontal, 0, 3.1, 0.5);
    check(page->vertical, -20, 20, 5);

    // Nothing plotted yet: a chart from 0 to 10 both ways.
    s.ActiveSensor = QStringLiteral("QM5S");
    page = plotPageContent(s, {}, PrintedAt);
    check(page->horizontal, 0, 10, 2);
    check(page->vertical, 0, 10, 2);

    // Long profiles and large readings keep ten ticks at most.
    page = plotPageContent(s, { { -40, 1234 }, { 2500, 7 } }, PrintedAt);
    check(page->horizontal, -40, 2500, 500);
    check(page->vertical, 0, 1240, 200);
}

// No GUI application is created, so the tests run headless.
QTEST_GUILESS_MAIN(DataListingTest)
#include "tst_datalisting.moc"
