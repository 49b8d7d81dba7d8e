/*
 * Runs the sus group of the command-line tool on data files. runSusCommand picks the command,
 * parses its options against that command's own table with parseArguments, and calls check, csv,
 * convert, print, plot or stats. Each of these reads the file through readInto into an AppState
 * built by toolState. It then turns the data into a report, CSV bytes, a rewritten data file, a
 * listing, statistics or a plot page. Output to stdout goes through writeOutput so that write
 * failures change the exit code. Page drawing needs a QApplication, which susCommandDrawsPages
 * tells main to create, and a command that succeeds exits 2 when rows past the limit were dropped.
 */
#include "SusCommand.h"

#include "app/AppState.h"
#include "batchplot/BatchPlotContent.h"
#include "batchplot/BatchPlotPage.h"
#include "datafile/CsvExport.h"
#include "datafile/DataFileIO.h"
#include "dataset/DataSetModel.h"
#include "printing/DataListing.h"
#include "printing/OpenedTable.h"
#include "printing/PlotPageContent.h"
#include "printing/PlotPageForm.h"
#include "printing/PrintJobs.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTextStream>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

const char *const Usage
    = "usage: ferrodex-cli sus check FILE [--separator .|,]\n"
      "       ferrodex-cli sus csv FILE [--separator .|,] [--delimiter ,|;] [--decimal .|,]\n"
      "                            [--bom]\n"
      "       ferrodex-cli sus convert IN OUT [--read-separator .|,] [--write-separator .|,]\n"
      "       ferrodex-cli sus print FILE [--separator .|,] [--print-separator .|,]\n"
      "                              (--text | --pdf OUT) [--plot]\n"
      "       ferrodex-cli sus plot FILE (--png OUT | --pdf OUT) [--separator .|,] [--log]\n"
      "       ferrodex-cli sus stats FILE [--separator .|,]\n"
      "--log: QM5D plots with a logarithmic LF axis\n"
      "exit status: 0 done, 1 failed, 2 done with the first 1500 rows of a longer file\n";

constexpr int ExitOk = 0;
constexpr int ExitFailed = 1;
// The command did its work with the first 1500 rows of a longer file.
constexpr int ExitRowsDropped = 2;
constexpr int ExitUsage = 64;

// Prints the problem followed by the whole usage text on standard error and returns ExitUsage, 64.
int usageError(const QString &problem)
{
    QTextStream err(stderr);
    err << "ferrodex-cli sus: " << problem << '\n' << Usage;
    return ExitUsage;
}

// Writes `bytes` to standard output and flushes it. A write that fails (a full
// disk, /dev/full, a closed pipe) is reported on standard error as the
// application reports file errors, and gives ExitFailed.
int writeOutput(const QByteArray &bytes)
{
    // errno is cleared first so that a value left by an earlier call is not reported as this
    // write's error.
    errno = 0;
    int error = 0;
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) != size_t(bytes.size()))
        error = errno;
    // The flush pushes buffered bytes to the device. Its error is kept only when fwrite reported
    // none, so the first cause is the one reported.
    if (std::fflush(stdout) != 0 && error == 0)
        error = errno;
    // ferror catches a failure that set the stream's error flag without leaving an errno; EIO is
    // used in that case so that strerror still gives a reason.
    if (error == 0 && std::ferror(stdout))
        error = errno != 0 ? errno : EIO;
    if (error == 0)
        return ExitOk;
    // Clears the error flag so that a later writeOutput call does not see this failure again
    // through ferror.
    std::clearerr(stdout);
    QTextStream(stderr) << "File access error " << QString::fromLocal8Bit(std::strerror(error))
                        << '\n';
    return ExitFailed;
}

// What follows an option: a decimal separator, a CSV delimiter, a path, or
// nothing.
enum class OptionKind { Separator, Delimiter, Path, Flag };
using OptionKinds = QHash<QString, OptionKind>;

// Positional arguments and "--name [value]" options, each option allowed once.
// A flag's value is empty.
struct Arguments {
    // Every argument that does not begin with --, including -h or a lone -, kept in command-line
    // order.
    QStringList positional;
    // Keyed by the option name without its dashes, such as separator for --separator.
    QHash<QString, QString> options;
};

// Returns nullopt with *problem set on the first unknown option, repeated option, missing value,
// or value outside its kind's set; problem must not be null. A value is taken from the next
// argument even when it begins with --, so "--pdf --plot" makes "--plot" the PDF path, and Path
// values are not checked.
std::optional<Arguments> parseArguments(
    const QStringList &args, const OptionKinds &allowed, QString *problem)
{
    Arguments parsed;
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (!arg.startsWith(QLatin1String("--"))) {
            parsed.positional.append(arg);
            continue;
        }
        const QString name = arg.mid(2);
        if (!allowed.contains(name)) {
            *problem = QStringLiteral("unknown option %1").arg(arg);
            return std::nullopt;
        }
        if (parsed.options.contains(name)) {
            *problem = QStringLiteral("%1 given twice").arg(arg);
            return std::nullopt;
        }
        const OptionKind kind = allowed.value(name);
        if (kind == OptionKind::Flag) {
            parsed.options.insert(name, QString());
            continue;
        }
        if (i + 1 >= args.size()) {
            *problem = QStringLiteral("%1 needs a value").arg(arg);
            return std::nullopt;
        }
        const QString value = args.at(++i);
        // For example, "--separator ," passes and "--separator ;" fails; a Delimiter option
        // accepts only , or ; instead.
        if (kind == OptionKind::Separator && value != QLatin1String(".")
            && value != QLatin1String(",")) {
            *problem = QStringLiteral("%1 must be . or ,").arg(arg);
            return std::nullopt;
        }
        if (kind == OptionKind::Delimiter && value != QLatin1String(",")
            && value != QLatin1String(";")) {
            *problem = QStringLiteral("%1 must be , or ;").arg(arg);
            return std::nullopt;
        }
        parsed.options.insert(name, value);
    }
    return parsed;
}

// The state the tool reads and writes with: defaults for every setting, numbers
// in their inner form with a period, so texts come out the same on every machine.
AppState toolState(const QString &readSeparator, const QString &writeSeparator)
{
    AppState state;
    state.LocaleSeparator = QStringLiteral(".");
    state.DecimalSeparatorScreen = QStringLiteral(".");
    state.DecimalSeparatorFileRead = readSeparator;
    state.DecimalSeparatorFileWrite = writeSeparator;
    return state;
}

// Reads FILE into `content` and its settings into `state`; on failure prints the application's text
// (with the system's reason when the file could not be opened) on standard error and returns
// nothing. Otherwise returns the count of rows beyond the 1500 a data set holds, which were left
// out; a warning names them.
std::optional<int> readInto(const QString &path, AppState &state, DataFileContent &content)
{
    // applyTo copies the file's settings into state only after a successful read.
    content = readDataFile(path, state);
    if (content.outcome != ReadOutcome::Ok) {
        QTextStream err(stderr);
        err << content.failureText();
        if (!content.accessProblem.isEmpty())
            err << " (" << content.accessProblem << ')';
        err << '\n';
        return std::nullopt;
    }
    content.applyTo(state);
    if (content.rowsBeyondLimit > 0)
        QTextStream(stderr) << "ferrodex-cli sus: warning: " << path << " holds "
                            << content.rowsBeyondLimit << " rows beyond the " << MaxRows
                            << " a data set can hold; they were dropped\n";
    // Zero when nothing was dropped. Callers test whether the optional is present, not its value,
    // so 0 means success.
    return content.rowsBeyondLimit;
}

int exitAfterReading(int rowsDropped)
{
    // A file of 1600 rows keeps 1500, rowsDropped is 100, and the exit code is 2 even though the
    // output was written.
    return rowsDropped > 0 ? ExitRowsDropped : ExitOk;
}

int check(const Arguments &args)
{
    if (args.positional.size() != 1)
        return usageError(QStringLiteral("check takes one FILE"));
    // Only reading matters for check, so the write separator is fixed at a period.
    AppState state = toolState(
        args.options.value(QStringLiteral("separator"), QStringLiteral(".")), QStringLiteral("."));
    DataFileContent content;
    const std::optional<int> dropped = readInto(args.positional.at(0), state, content);
    if (!dropped)
        return ExitFailed;
    // Three lines: the sensor code, the batch reference and the number of rows the state holds
    // after reading.
    const QString report = QStringLiteral("sensor: ") + state.ActiveSensor
        + QStringLiteral("\nreference: ") + state.BatchReference + QStringLiteral("\nrows: ")
        + QString::number(state.MeasurementCount) + QLatin1Char('\n');
    if (writeOutput(report.toUtf8()) != ExitOk)
        return ExitFailed;
    return exitAfterReading(*dropped);
}

int csv(const Arguments &args)
{
    if (args.positional.size() != 1)
        return usageError(QStringLiteral("csv takes one FILE"));
    AppState state = toolState(
        args.options.value(QStringLiteral("separator"), QStringLiteral(".")), QStringLiteral("."));
    DataFileContent content;
    const std::optional<int> dropped = readInto(args.positional.at(0), state, content);
    if (!dropped)
        return ExitFailed;
    // Without options: "," and ".", no byte-order mark, as scripts have always
    // read it. File > Export as CSV... writes the same bytes as
    // --delimiter ";" --decimal "," --bom (or the defaults with --bom).
    CsvLayout layout;
    // parseArguments has limited the delimiter to , or ;, so its first character is the whole
    // value.
    layout.delimiter = args.options.value(QStringLiteral("delimiter"), QStringLiteral(",")).at(0);
    layout.decimalSeparator = args.options.value(QStringLiteral("decimal"), QStringLiteral("."));
    layout.byteOrderMark = args.options.contains(QStringLiteral("bom"));
    if (writeOutput(csvBytes(state, content.cellText(), layout)) != ExitOk)
        return ExitFailed;
    return exitAfterReading(*dropped);
}

int convert(const Arguments &args)
{
    if (args.positional.size() != 2)
        return usageError(QStringLiteral("convert takes IN and OUT"));
    AppState state
        = toolState(args.options.value(QStringLiteral("read-separator"), QStringLiteral(".")),
            args.options.value(QStringLiteral("write-separator"), QStringLiteral(".")));
    DataFileContent content;
    const std::optional<int> dropped = readInto(args.positional.at(0), state, content);
    if (!dropped)
        return ExitFailed;
    const QString out = args.positional.at(1);
    // While WriteDataFile runs, the state carries the absolute path of the output, not of the
    // input.
    state.DataFilePath = QFileInfo(out).absoluteFilePath();
    // WriteDataFile returns a failure text only on error and is given the current date and time.
    if (const auto failure
        = WriteDataFile(out, state, content.cellText(), QDateTime::currentDateTime())) {
        QTextStream(stderr) << "File access error " << *failure << '\n' << out << '\n';
        return ExitFailed;
    }
    return exitAfterReading(*dropped);
}

int print(const Arguments &args)
{
    if (args.positional.size() != 1)
        return usageError(QStringLiteral("print takes one FILE"));
    const bool text = args.options.contains(QStringLiteral("text"));
    const bool pdf = args.options.contains(QStringLiteral("pdf"));
    const bool plot = args.options.contains(QStringLiteral("plot"));
    // Equal flags mean both or neither were given; exactly one is required.
    if (text == pdf)
        return usageError(QStringLiteral("print takes either --text or --pdf OUT"));
    if (plot && !pdf)
        return usageError(QStringLiteral("--plot needs --pdf OUT"));

    AppState state = toolState(
        args.options.value(QStringLiteral("separator"), QStringLiteral(".")), QStringLiteral("."));
    // Only the printed numbers use this separator; the file is still read with --separator.
    state.DecimalSeparatorPrint
        = args.options.value(QStringLiteral("print-separator"), QStringLiteral("."));
    const QString path = args.positional.at(0);
    DataFileContent content;
    const std::optional<int> dropped = readInto(path, state, content);
    if (!dropped)
        return ExitFailed;
    // The printout names the file it was printed from.
    state.DataFilePath = QFileInfo(path).absoluteFilePath();
    // The table and chart as the data set's window shows them after opening it.
    const OpenedTable table = openedTable(content, state);
    // Listing cells come from the opened table's number form, the same for the text listing and
    // for the PDF.
    const CellText cells = [&table](int row, int column) { return table.numberForm(row, column); };
    const QDateTime now = QDateTime::currentDateTime();

    if (text) {
        if (writeOutput(listingText(buildDataListing(state, cells, now)).toUtf8()) != ExitOk)
            return ExitFailed;
        return exitAfterReading(*dropped);
    }

    // Pages need fonts, and the plot needs Qt Charts: main() makes a widgets
    // application for this command (susCommandDrawsPages).
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        QTextStream(stderr) << "ferrodex-cli sus: --pdf needs a widgets application\n";
        return ExitFailed;
    }
    const QString out = args.options.value(QStringLiteral("pdf"));
    std::unique_ptr<PlotPageForm> page;
    // Only data sets for which plotPageContent yields a page can print with --plot; the others
    // fail with exit 1 before any file is written.
    if (plot) {
        const std::optional<PlotPageContent> plotPage
            = plotPageContent(state, table.chartPoints, now);
        if (!plotPage) {
            QTextStream(stderr) << state.ActiveSensor << " data sets have no plot\n";
            return ExitFailed;
        }
        page = std::make_unique<PlotPageForm>(*plotPage);
    }
    // writePdf calls the lambda with its printer; without a plot page, the data listing is printed
    // instead.
    const std::optional<QString> failure = writePdf(out, [&](QPrinter &printer) {
        return page ? printPlotJob(printer, *page)
                    : printListingJob(printer, buildDataListing(state, cells, now));
    });
    if (failure) {
        QTextStream(stderr) << "Print error " << *failure << '\n' << out << '\n';
        return ExitFailed;
    }
    return exitAfterReading(*dropped);
}

// The data set of a laboratory batch as its window holds it after opening the
// file.
void fillModel(DataSetModel &model, const OpenedTable &table, int columns)
{
    // Data rows run from 1 to rows() and columns from 0; a table of 3 rows fills rows 1, 2 and 3.
    model.setRows(int(table.rows.size()));
    for (int row = 1; row <= model.rows(); ++row)
        for (int column = 0; column < columns; ++column) {
            // Number columns keep both the number form and the shown text; other columns get the
            // number form as plain text.
            if (table.isNumberColumn(column))
                model.setNumber(
                    row, column, table.numberForm(row, column), table.shownText(row, column));
            else
                model.setText(row, column, table.numberForm(row, column));
        }
}

// The value column of a profile data set or a drift test, and its units.
BatchPlotContent::Statistics profileStatistics(const AppState &state, const OpenedTable &table)
{
    // QM5L, QM5S and QM5W take their values from column 1 with their own units. Every other
    // section, the drift test included, uses column 2 and the drift-test units.
    const DataSection section = sectionOf(state.ActiveSensor);
    int column = 1;
    QString units;
    switch (section) {
    case DataSection::QM5L:
        units = state.QM5LUnits;
        break;
    case DataSection::QM5S:
        units = state.QM5SUnits;
        break;
    case DataSection::QM5W:
        units = state.QM5WUnits;
        break;
    default:
        units = state.DTUnits;
        column = 2;
        break;
    }
    // Parses every row of the chosen column with the locale separator, which toolState fixed at a
    // period.
    const std::vector<double> values
        = columnNumbers([&table](int row, int c) { return table.numberForm(row, c); },
            int(table.rows.size()), column, state.LocaleSeparator);
    return { QStringLiteral("Value"), batchUnitsText(units), 1, ColumnStatistics::of(values) };
}

int stats(const Arguments &args)
{
    if (args.positional.size() != 1)
        return usageError(QStringLiteral("stats takes one FILE"));
    AppState state = toolState(
        args.options.value(QStringLiteral("separator"), QStringLiteral(".")), QStringLiteral("."));
    DataFileContent content;
    const std::optional<int> dropped = readInto(args.positional.at(0), state, content);
    if (!dropped)
        return ExitFailed;
    const OpenedTable table = openedTable(content, state);
    QList<BatchPlotContent::Statistics> columns;
    // Sensors with a batch plot get one statistics line per column the batch plot reports, using a
    // model filled as the data set window holds it. All others get the single line from
    // profileStatistics.
    if (hasBatchPlot(state.ActiveSensor)) {
        DataSetModel model(columnCount(sectionOf(state.ActiveSensor)));
        fillModel(model, table, model.columnCount());
        columns = batchPlotContent(state, model)->statistics;
    } else {
        columns.append(profileStatistics(state, table));
    }
    QString report;
    for (const BatchPlotContent::Statistics &column : columns)
        report += statisticsLine(column, state.LocaleSeparator) + QLatin1Char('\n');
    if (writeOutput(report.toUtf8()) != ExitOk)
        return ExitFailed;
    return exitAfterReading(*dropped);
}

int plot(const Arguments &args)
{
    if (args.positional.size() != 1)
        return usageError(QStringLiteral("plot takes one FILE"));
    const bool png = args.options.contains(QStringLiteral("png"));
    const bool pdf = args.options.contains(QStringLiteral("pdf"));
    // Exactly one of --png and --pdf must be given.
    if (png == pdf)
        return usageError(QStringLiteral("plot takes either --png OUT or --pdf OUT"));
    AppState state = toolState(
        args.options.value(QStringLiteral("separator"), QStringLiteral(".")), QStringLiteral("."));
    const QString path = args.positional.at(0);
    DataFileContent content;
    const std::optional<int> dropped = readInto(path, state, content);
    if (!dropped)
        return ExitFailed;
    // As in print, the widgets check comes after reading, so read errors are reported first.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        QTextStream(stderr) << "ferrodex-cli sus: plot needs a widgets application\n";
        return ExitFailed;
    }
    state.DataFilePath = QFileInfo(path).absoluteFilePath();
    const OpenedTable table = openedTable(content, state);
    const QDateTime now = QDateTime::currentDateTime();
    const QString out = args.options.value(png ? QStringLiteral("png") : QStringLiteral("pdf"));
    // Images at twice the page's pixels, so that their texts stay sharp.
    constexpr double ImageScale = 2;
    std::optional<QString> failure;
    if (hasBatchPlot(state.ActiveSensor)) {
        DataSetModel model(columnCount(sectionOf(state.ActiveSensor)));
        fillModel(model, table, model.columnCount());
        // --log is read only for batch plots; profile and drift-test plots ignore it.
        const bool logarithmic = args.options.contains(QStringLiteral("log"));
        BatchPlotPage page(
            *batchPlotContent(state, model, logarithmic), state, now, state.LocaleSeparator);
        failure = png ? writePngFile(out, page.image(ImageScale)) : writeBatchPlotPdf(out, page);
    } else {
        // The profile sensors and drift tests: the printed plot page.
        PlotPageForm page(*plotPageContent(state, table.chartPoints, now));
        // For PNG the page is painted onto a white RGB32 image at twice the page size, so a page
        // of 800 by 600 gives 1600 by 1200. painter.end() finishes the drawing before the image is
        // written.
        if (png) {
            QImage image(PlotPageForm::pageSize() * ImageScale, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            page.renderPage(painter, QRectF(QPointF(0, 0), QSizeF(image.size())));
            painter.end();
            failure = writePngFile(out, image);
        } else {
            failure
                = writePdf(out, [&page](QPrinter &printer) { return printPlotJob(printer, page); });
        }
    }
    if (failure) {
        QTextStream(stderr) << "File access error " << *failure << '\n' << out << '\n';
        return ExitFailed;
    }
    return exitAfterReading(*dropped);
}

} // namespace

// Returns true for plot, and for print when --pdf appears anywhere after it; both need at least
// one argument after the command, so "sus plot" alone gives false. main uses this to decide
// whether to create a widgets application.
bool susCommandDrawsPages(const QStringList &args)
{
    if (args.size() > 1 && args.at(0) == QLatin1String("plot"))
        return true;
    return args.size() > 1 && args.at(0) == QLatin1String("print")
        && args.contains(QStringLiteral("--pdf"));
}

// Returns the chosen command's exit code, or 64 for an empty list, an unknown command or a parse
// problem.
int runSusCommand(const QStringList &args)
{
    if (args.isEmpty())
        return usageError(QStringLiteral("no command"));
    const QString command = args.first();
    if (command == QLatin1String("--help") || command == QLatin1String("-h")) {
        QTextStream(stdout) << Usage;
        return ExitOk;
    }
    const QStringList rest = args.mid(1);
    // A command's --help is the usage, as for sus --help, whatever else its
    // arguments hold.
    const QStringList commands { QStringLiteral("check"), QStringLiteral("csv"),
        QStringLiteral("convert"), QStringLiteral("print"), QStringLiteral("plot"),
        QStringLiteral("stats") };
    // --help or -h anywhere after a known command prints the usage with exit 0, even among
    // arguments that would not parse; after an unknown command it is ignored.
    if (commands.contains(command)
        && (rest.contains(QLatin1String("--help")) || rest.contains(QLatin1String("-h")))) {
        QTextStream(stdout) << Usage;
        return ExitOk;
    }
    QString problem;
    if (command == QLatin1String("check")) {
        // Each command has its own table of allowed options, so --bom, for example, is an unknown
        // option for check.
        const auto parsed = parseArguments(
            rest, { { QStringLiteral("separator"), OptionKind::Separator } }, &problem);
        if (!parsed)
            return usageError(problem);
        return check(*parsed);
    }
    if (command == QLatin1String("csv")) {
        const auto parsed = parseArguments(rest,
            { { QStringLiteral("separator"), OptionKind::Separator },
                { QStringLiteral("delimiter"), OptionKind::Delimiter },
                { QStringLiteral("decimal"), OptionKind::Separator },
                { QStringLiteral("bom"), OptionKind::Flag } },
            &problem);
        if (!parsed)
            return usageError(problem);
        return csv(*parsed);
    }
    if (command == QLatin1String("convert")) {
        const auto parsed = parseArguments(rest,
            { { QStringLiteral("read-separator"), OptionKind::Separator },
                { QStringLiteral("write-separator"), OptionKind::Separator } },
            &problem);
        if (!parsed)
            return usageError(problem);
        return convert(*parsed);
    }
    if (command == QLatin1String("print")) {
        const auto parsed = parseArguments(rest,
            { { QStringLiteral("separator"), OptionKind::Separator },
                { QStringLiteral("print-separator"), OptionKind::Separator },
                { QStringLiteral("text"), OptionKind::Flag },
                { QStringLiteral("pdf"), OptionKind::Path },
                { QStringLiteral("plot"), OptionKind::Flag } },
            &problem);
        if (!parsed)
            return usageError(problem);
        return print(*parsed);
    }
    if (command == QLatin1String("plot")) {
        const auto parsed = parseArguments(rest,
            { { QStringLiteral("separator"), OptionKind::Separator },
                { QStringLiteral("png"), OptionKind::Path },
                { QStringLiteral("pdf"), OptionKind::Path },
                { QStringLiteral("log"), OptionKind::Flag } },
            &problem);
        if (!parsed)
            return usageError(problem);
        return plot(*parsed);
    }
    if (command == QLatin1String("stats")) {
        const auto parsed = parseArguments(
            rest, { { QStringLiteral("separator"), OptionKind::Separator } }, &problem);
        if (!parsed)
            return usageError(problem);
        return stats(*parsed);
    }
    return usageError(QStringLiteral("unknown command %1").arg(command));
}
