#include "SusCommand.h"

#include "app/AppState.h"
#include "datafile/DataFileIO.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTextStream>

#include <cstdio>
#include <optional>

namespace {

const char *const Usage
    = "usage: ferrodex-cli sus check FILE [--separator .|,]\n"
      "       ferrodex-cli sus csv FILE [--separator .|,]\n"
      "       ferrodex-cli sus convert IN OUT [--read-separator .|,] [--write-separator .|,]\n"
      "exit status: 0 done, 1 failed, 2 done with the first 1500 rows of a longer file\n";

constexpr int ExitOk = 0;
constexpr int ExitFailed = 1;
// The command did its work with the first 1500 rows of a longer file.
constexpr int ExitRowsDropped = 2;
constexpr int ExitUsage = 64;

int usageError(const QString &problem)
{
    QTextStream err(stderr);
    err << "ferrodex-cli sus: " << problem << '\n' << Usage;
    return ExitUsage;
}

// Positional arguments and "--name value" options, each option allowed once.
struct Arguments {
    QStringList positional;
    QHash<QString, QString> options;
};

std::optional<Arguments> parseArguments(
    const QStringList &args, const QStringList &allowed, QString *problem)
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
        if (i + 1 >= args.size()) {
            *problem = QStringLiteral("%1 needs a value").arg(arg);
            return std::nullopt;
        }
        const QString value = args.at(++i);
        if (value != QLatin1String(".") && value != QLatin1String(",")) {
            *problem = QStringLiteral("%1 must be . or ,").arg(arg);
            return std::nullopt;
        }
        if (parsed.options.contains(name)) {
            *problem = QStringLiteral("%1 given twice").arg(arg);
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

// Reads FILE into `state`; on failure prints the application's text (with the
// system's reason when the file could not be opened) on standard error and
// returns nothing. Otherwise returns the count of rows beyond the 1500 a data set
// holds, which were left out; a warning names them.
std::optional<int> readInto(const QString &path, AppState &state)
{
    const DataFileContent content = readDataFile(path, state);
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
    return content.rowsBeyondLimit;
}

int exitAfterReading(int rowsDropped)
{
    return rowsDropped > 0 ? ExitRowsDropped : ExitOk;
}

CellText loadedCells(const AppState &state)
{
    return [&state](int row, int column) { return state.LoadedData.at(row).at(column); };
}

QString csvField(const QString &text)
{
    const bool quote = text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"'))
        || text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
    if (!quote)
        return text;
    QString escaped = text;
    escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

int check(const Arguments &args)
{
    if (args.positional.size() != 1)
        return usageError(QStringLiteral("check takes one FILE"));
    AppState state = toolState(
        args.options.value(QStringLiteral("separator"), QStringLiteral(".")), QStringLiteral("."));
    const std::optional<int> dropped = readInto(args.positional.at(0), state);
    if (!dropped)
        return ExitFailed;
    QTextStream out(stdout);
    out.setEncoding(QStringConverter::Utf8);
    out << "sensor: " << state.ActiveSensor << '\n'
        << "reference: " << state.BatchReference << '\n'
        << "rows: " << state.MeasurementCount << '\n';
    return exitAfterReading(*dropped);
}

int csv(const Arguments &args)
{
    if (args.positional.size() != 1)
        return usageError(QStringLiteral("csv takes one FILE"));
    // The rows are written as the file writer would write them with a period,
    // so the volume of a volume-specific QM5D data set appears in every row.
    AppState state = toolState(
        args.options.value(QStringLiteral("separator"), QStringLiteral(".")), QStringLiteral("."));
    const std::optional<int> dropped = readInto(args.positional.at(0), state);
    if (!dropped)
        return ExitFailed;
    const DataFileLines file = dataFileLines(state, loadedCells(state), QDateTime());
    QByteArray output;
    for (int i = file.headingLine; i < file.lines.size(); ++i) {
        QStringList fields;
        for (const QString &field : file.lines.at(i))
            fields.append(csvField(field));
        output += fields.join(QLatin1Char(',')).toUtf8() + "\r\n";
    }
    std::fwrite(output.constData(), 1, size_t(output.size()), stdout);
    std::fflush(stdout);
    return exitAfterReading(*dropped);
}

int convert(const Arguments &args)
{
    if (args.positional.size() != 2)
        return usageError(QStringLiteral("convert takes IN and OUT"));
    AppState state
        = toolState(args.options.value(QStringLiteral("read-separator"), QStringLiteral(".")),
            args.options.value(QStringLiteral("write-separator"), QStringLiteral(".")));
    const std::optional<int> dropped = readInto(args.positional.at(0), state);
    if (!dropped)
        return ExitFailed;
    const QString out = args.positional.at(1);
    state.DataFilePath = QFileInfo(out).absoluteFilePath();
    if (const auto failure
        = WriteDataFile(out, state, loadedCells(state), QDateTime::currentDateTime())) {
        QTextStream(stderr) << "File access error " << *failure << '\n' << out << '\n';
        return ExitFailed;
    }
    return exitAfterReading(*dropped);
}

} // namespace

int runSusCommand(const QStringList &args)
{
    if (args.isEmpty())
        return usageError(QStringLiteral("no command"));
    const QString command = args.first();
    const QStringList rest = args.mid(1);
    QString problem;
    if (command == QLatin1String("check") || command == QLatin1String("csv")) {
        const auto parsed = parseArguments(rest, { QStringLiteral("separator") }, &problem);
        if (!parsed)
            return usageError(problem);
        return command == QLatin1String("check") ? check(*parsed) : csv(*parsed);
    }
    if (command == QLatin1String("convert")) {
        const auto parsed = parseArguments(rest,
            { QStringLiteral("read-separator"), QStringLiteral("write-separator") }, &problem);
        if (!parsed)
            return usageError(problem);
        return convert(*parsed);
    }
    return usageError(QStringLiteral("unknown command %1").arg(command));
}
