/*
 * Runs the command-line tool's sus subcommand as a child process on golden data files and compares
 * exit code, standard output and standard error, mostly byte for byte. Most slots are data-driven:
 * a _data table of rows and a body that fetches the columns, with csv and stats sharing
 * expectStandardOutput. The tool's path and the golden directory come from the CLI_PATH and
 * GOLDEN_DIR macros, which the build must define; anything a run writes goes into a QTemporaryDir
 * removed at the end of the slot. The tests expect exit code 0 for success, 1 for a failed read,
 * write or print, 2 when rows were dropped with a warning and 64 for a usage error.
 */
#include "support/CommandRun.h"
#include "support/FifoGuard.h"
#include "support/PdfText.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

namespace {

using Run = CommandRun;

Run sus(const QStringList &args)
{
    // The subcommand is put in front, so callers pass only what follows "sus".
    return runCommand(QStringLiteral(CLI_PATH), QStringList { QStringLiteral("sus") } + args);
}

QString golden(const QString &name)
{
    // GOLDEN_DIR must be a string literal: it is joined to "/" by literal concatenation at compile
    // time.
    return QStringLiteral(GOLDEN_DIR "/") + name;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, so a missing output fails the comparison
    // instead of stopping the test.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every line but the third, which holds the date and the path written to.
QList<QByteArray> withoutLine3(const QByteArray &bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    if (lines.size() > 2)
        lines.removeAt(2);
    return lines;
}

// Expected on standard error whenever the comma file is read without --separator ",".
const QByteArray Qm5tError
    = "File reading error - this data may not be a valid QM5T Ferrodex file\n";

// The printed listing's frame around a data set's part, as a fixed-pitch printer
// prints it: "%PATH%" and "%DATE%" stand for the file's absolute path and the
// date and time of the run.
QByteArray listingHeader(const char *reference)
{
    return QByteArray("\nKestrand Instruments Ferrodex File\n\n"
                      "--------------------------------------------------------------\n"
                      "Batch reference  : ")
        + reference + "\n--------------------------------------------------------------\n\n";
}

// printText replaces %PATH% and %DATE% before comparing.
const QByteArray ListingFooter
    = "\n--------------------------------------------------------------\n"
      "Kestrand Instruments Limited\n"
      "www.kestrand.example                  support@kestrand.example\n"
      "--------------------------------------------------------------\n"
      "%PATH%\n%DATE%\nFerrodex 32/2.44\n";

} // namespace

class SusCommandTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void check_data();
    void check();
    void csv_data();
    void csv();
    void convertKeepsEveryByteButLine3_data();
    void convertKeepsEveryByteButLine3();
    void convertBetweenSeparators();
    void convertFailures();
    void rowsBeyondTheLimitAreReported_data();
    void rowsBeyondTheLimitAreReported();
    void namedPipesAreRefused();
    void convertPastFileSizeLimitKeepsOldFile();
    void printText_data();
    void printText();
    void printPdf();
    void printPlotPdf_data();
    void printPlotPdf();
    void printFailures();
    void stats_data();
    void stats();
    void plot_data();
    void plot();
    void outputThatCannotBeWritten_data();
    void outputThatCannotBeWritten();
    void usageErrors_data();
    void usageErrors();
    void help_data();
    void help();
};

void SusCommandTest::check_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");

    // check prints sensor, reference and row count on standard output; every failing row prints
    // only to standard error and exits 1.
    QTest::newRow("QM5T") << QStringList { "check", golden("qm5t.sus") } << 0
                          << QByteArray("sensor: QM5T\nreference: Lake core, batch 7\nrows: 5\n")
                          << QByteArray();
    QTest::newRow("drift test") << QStringList { "check", golden("drifttest.sus") } << 0
                                << QByteArray("sensor: DriftTest - QM5L\n"
                                              "reference: Standard Drift Test\nrows: 3\n")
                                << QByteArray();
    QTest::newRow("comma file") << QStringList { "check", golden("qm5t_comma.sus"), "--separator",
        "," } << 0 << QByteArray("sensor: QM5T\nreference: Comma batch\nrows: 2\n")
                                << QByteArray();
    QTest::newRow("comma file read with period")
        << QStringList { "check", golden("qm5t_comma.sus") } << 1 << QByteArray() << Qm5tError;
    // The tool's own binary stands in for a file that exists but is not a data file.
    QTest::newRow("not a data file")
        << QStringList { "check", QStringLiteral(CLI_PATH) } << 1 << QByteArray()
        << QByteArray("This is not a valid Ferrodex file\n");
    QTest::newRow("missing file") << QStringList { "check", golden("missing.sus") } << 1
                                  << QByteArray()
                                  << QByteArray("File open error (No such file or directory)\n");
}

void SusCommandTest::check()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    const Run run = sus(args);
    // The exit code is compared first, so a failed run is reported as such before its output.
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(run.out, out);
    QCOMPARE(run.err, err);
}

void SusCommandTest::csv_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("out");

    // UTF-8, CR LF, quotes only where a field needs them.
    QTest::newRow("QM5T") << QStringList { "csv", golden("qm5t.sus") }
                          << QByteArray("Sample,Reading\r\nS1,12.3\r\nS2,-0.4\r\nS3,\r\n"
                                        "\"S4, top\",1234.5\r\n"
                                        "B\xC3\x9Crde \xC3\x98-3 \xE2\x82\xAC,0.0\r\n");
    // --separator only says how the file is read; the CSV keeps period decimals unless --decimal
    // asks otherwise.
    QTest::newRow("comma file gives periods") << QStringList { "csv", golden("qm5t_comma.sus"),
        "--separator", "," } << QByteArray("Sample,Reading\r\nK1,12.3\r\nK2,-7.0\r\n");
    // With the fd% uncertainty (values from a file: half their last digit) and
    // LF − HF after fd%.
    QTest::newRow("QM5D volume in every row")
        << QStringList { "csv", golden("qm5d_volume.sus") }
        << QByteArray("Sample,Volume,LF Sus,HF Sus,Freq.Dep.%,Freq.Dep.% uncertainty,"
                      "Abs. Freq.Dep.\r\nV1,10,45.6,44.9,1.54,0.15,0.7\r\n"
                      "V2,10,-2.0,,,,\r\n");
    // Depths 0 and 25 are written without ".0" here, unlike in the text listing below.
    QTest::newRow("QM5L") << QStringList { "csv", golden("qm5l.sus") }
                          << QByteArray("Depth,Value\r\n0,10.5\r\n12.5,11.0\r\n25,-3.2\r\n");
    // The layout File > Export as CSV... writes where the screen shows commas.
    QTest::newRow("semicolons, decimal commas, BOM")
        << QStringList { "csv", golden("qm5t.sus"), "--delimiter", ";", "--decimal", ",", "--bom" }
        << QByteArray("\xEF\xBB\xBFSample;Reading\r\nS1;12,3\r\nS2;-0,4\r\nS3;\r\n"
                      "S4, top;1234,5\r\n"
                      "B\xC3\x9Crde \xC3\x98-3 \xE2\x82\xAC;0,0\r\n");
    // A decimal comma inside a comma-delimited row forces quotes on each number that has a
    // fraction; 0 and 25 have none and stay bare.
    QTest::newRow("decimal commas with comma delimiter are quoted")
        << QStringList { "csv", golden("qm5l.sus"), "--decimal", "," }
        << QByteArray("Depth,Value\r\n0,\"10,5\"\r\n\"12,5\",\"11,0\"\r\n25,\"-3,2\"\r\n");
    QTest::newRow("comma file, semicolons, periods")
        << QStringList { "csv", golden("qm5t_comma.sus"), "--separator", ",", "--delimiter", ";" }
        << QByteArray("Sample;Reading\r\nK1;12.3\r\nK2;-7.0\r\n");
    QTest::newRow("QM5D volume in every row, decimal commas")
        << QStringList { "csv", golden("qm5d_volume.sus"), "--decimal", ",", "--delimiter", ";" }
        << QByteArray("Sample;Volume;LF Sus;HF Sus;Freq.Dep.%;Freq.Dep.% uncertainty;"
                      "Abs. Freq.Dep.\r\nV1;10;45,6;44,9;1,54;0,15;0,7\r\n"
                      "V2;10;-2,0;;;;\r\n");
}

// Runs the row's `args`, which must succeed with `out` on standard output and
// nothing on standard error.
static void expectStandardOutput()
{
    // QFETCH works here because it reads the current data row of the slot that called this
    // function.
    QFETCH(QStringList, args);
    QFETCH(QByteArray, out);
    const Run run = sus(args);
    // Standard error is compared first, so a failing run shows the tool's own message.
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, out);
}

void SusCommandTest::csv()
{
    expectStandardOutput();
}

void SusCommandTest::convertKeepsEveryByteButLine3_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("separator");
    const QDir goldenDir(QStringLiteral(GOLDEN_DIR));
    // Every .sus file in the golden directory becomes a row, so a new golden file is covered with
    // no change here; a name containing "comma" is read and written with "," decimals.
    for (const QString &name : goldenDir.entryList({ QStringLiteral("*.sus") }, QDir::Files))
        QTest::newRow(qPrintable(name))
            << name << (name.contains(QLatin1String("comma")) ? "," : ".");
}

void SusCommandTest::convertKeepsEveryByteButLine3()
{
    QFETCH(QString, file);
    QFETCH(QString, separator);
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.sus"));
    const Run run = sus({ "convert", golden(file), out, "--read-separator", separator,
        "--write-separator", separator });
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    const QByteArray original = fileBytes(golden(file));
    const QByteArray converted = fileBytes(out);
    QCOMPARE(withoutLine3(converted), withoutLine3(original));
    const QByteArray line3 = converted.split('\n').at(2);
    QVERIFY2(line3.endsWith("\",\"" + QFileInfo(out).absoluteFilePath().toUtf8()
                 + "\",\"Ferrodex 32/2.44\"\r"),
        line3.constData());
}

void SusCommandTest::convertBetweenSeparators()
{
    QTemporaryDir dir;
    const QString period = dir.filePath(QStringLiteral("period.sus"));
    // Read with "," and written with the default period, the header values and the readings come
    // out with period decimals.
    Run run = sus({ "convert", golden("qm5t_comma.sus"), period, "--read-separator", "," });
    QCOMPARE(run.exitCode, 0);
    const QByteArray bytes = fileBytes(period);
    QVERIFY(
        bytes.contains("\"Range\",\"0.1\"\r\n\"Units\",\"CGS\"\r\n\"Drift Limit\",\"2.5\"\r\n"));
    QVERIFY(bytes.endsWith("\"K1\",\"12.3\"\r\n\"K2\",\"-7.0\"\r\n"));

    const QString comma = dir.filePath(QStringLiteral("comma.sus"));
    run = sus({ "convert", period, comma, "--write-separator", "," });
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(withoutLine3(fileBytes(comma)), withoutLine3(fileBytes(golden("qm5t_comma.sus"))));
}

void SusCommandTest::convertFailures()
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.sus"));
    // Without --read-separator the comma file fails to parse, and no output file may be created.
    Run run = sus({ "convert", golden("qm5t_comma.sus"), out });
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err, Qm5tError);
    QVERIFY(!QFile::exists(out));

    // OUT exists as a directory: nothing is written and the failure is told.
    QVERIFY(QDir().mkdir(out));
    run = sus({ "convert", golden("qm5t.sus"), out });
    QCOMPARE(run.exitCode, 1);
    // Only the prefix is fixed; the rest of the message depends on the system.
    QVERIFY2(run.err.startsWith("File access error "), run.err.constData());
    QVERIFY(QFileInfo(out).isDir());
}

void SusCommandTest::rowsBeyondTheLimitAreReported_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("check") << "check";
    QTest::newRow("csv") << "csv";
    QTest::newRow("convert") << "convert";
    // Each row holds a whole command line; its first word is the subcommand and the rest are added
    // below.
    QTest::newRow("print --text") << "print --text";
    QTest::newRow("print --pdf") << "print --pdf";
}

void SusCommandTest::rowsBeyondTheLimitAreReported()
{
    QFETCH(QString, command);
    QTemporaryDir dir;
    // The QM5T golden file's header and 1503 rows.
    QByteArray bytes = fileBytes(golden("qm5t.sus"));
    // Keeps the header up to and including the column line: 20 is the length of
    // "\"Sample\",\"Reading\"" (18 characters) plus CR LF.
    bytes.truncate(bytes.indexOf("\"Sample\",\"Reading\"\r\n") + 20);
    // 1503 rows against a limit of 1500 leaves 3 to report.
    for (int i = 1; i <= 1503; ++i)
        bytes += "\"R" + QByteArray::number(i) + "\",\"1.5\"\r\n";
    const QString in = dir.filePath(QStringLiteral("long.sus"));
    QFile file(in);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    const QString out = dir.filePath(QStringLiteral("out.sus"));
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    // section() takes the first word: "print --text" gives "print".
    QStringList args { command.section(QLatin1Char(' '), 0, 0), in };
    if (command == QLatin1String("convert"))
        args.append(out);
    if (command == QLatin1String("print --text"))
        args.append(QStringLiteral("--text"));
    if (command == QLatin1String("print --pdf"))
        args << QStringLiteral("--pdf") << pdf;

    const Run run = sus(args);
    // Exit code 2 marks a run that finished with rows dropped, apart from 1 for a failure.
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.err,
        "ferrodex-cli sus: warning: " + in.toUtf8()
            + " holds 3 rows beyond the 1500 a data set can hold; they were dropped\n");
    // The work is done with the first 1500 rows.
    if (command == QLatin1String("check"))
        QVERIFY(run.out.endsWith("rows: 1500\n"));
    if (command == QLatin1String("csv"))
        QVERIFY(run.out.endsWith("R1499,1.5\r\nR1500,1.5\r\n"));
    if (command == QLatin1String("convert"))
        QVERIFY(fileBytes(out).endsWith("\"R1499\",\"1.5\"\r\n\"R1500\",\"1.5\"\r\n"));
    if (command == QLatin1String("print --text"))
        QVERIFY(run.out.contains("R1500") && !run.out.contains("R1501"));
    // For the PDF only the file signature is checked.
    if (command == QLatin1String("print --pdf"))
        QVERIFY(fileBytes(pdf).startsWith("%PDF"));
}

void SusCommandTest::namedPipesAreRefused()
{
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("pipe.sus"));
    FifoGuard fifo(pipe);
    // Without the pipe the checks below would prove nothing.
    QVERIFY(fifo.created());
    Run run = sus({ "check", pipe });
    QCOMPARE(run.exitCode, 1);
    // The test expects a refusal before any read, since the message names the file type.
    QCOMPARE(run.err, QByteArray("File open error (Not a regular file: a named pipe (FIFO))\n"));

    // Nor is one replaced by the converted file.
    run = sus({ "convert", golden("qm5t.sus"), pipe });
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err,
        "File access error Not a regular file: a named pipe (FIFO)\n" + pipe.toUtf8() + '\n');
    QVERIFY(!fifo.unblocked());
    QVERIFY(QFileInfo::exists(pipe));
    // The pipe is still there and still not a regular file, so it was neither replaced nor turned
    // into the output.
    QVERIFY(!QFileInfo(pipe).isFile());
}

// Run as a shell runs it after "ulimit -f": the write fails and the tool says so,
// instead of being ended by SIGXFSZ.
void SusCommandTest::convertPastFileSizeLimitKeepsOldFile()
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.sus"));
    // 100 bytes of old content against the 200-byte limit set below; the converted file is
    // expected to outgrow that limit, so its write fails partway.
    const QByteArray old(100, 'o');
    QFile file(out);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(old);
    file.close();

    QProcess tool;
    // Runs in the child before the tool starts, so only the tool gets the limit; SIG_DFL means an
    // inherited ignored SIGXFSZ cannot hide the signal, so the tool has to deal with it itself to
    // exit normally.
    tool.setChildProcessModifier([] {
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit size {};
        getrlimit(RLIMIT_FSIZE, &size);
        // Only the soft limit is lowered; the hard limit stays as it was.
        size.rlim_cur = 200;
        setrlimit(RLIMIT_FSIZE, &size);
    });
    tool.start(QStringLiteral(CLI_PATH), { "sus", "convert", golden("qm5t.sus"), out });
    QVERIFY(tool.waitForFinished(30000));
    // A normal exit rules out the run being ended by SIGXFSZ.
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tool.exitCode(), 1);
    QVERIFY(tool.readAllStandardError().startsWith("File access error "));
    // The old bytes unchanged and no other file left in the directory: the failed write neither
    // overwrote the old file nor left a temporary one behind.
    QCOMPARE(fileBytes(out), old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList { "out.sus" });
}

void SusCommandTest::printText_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("out");

    QTest::newRow("QM5T") << QStringList { "print", golden("qm5t.sus"), "--text" }
                          << listingHeader("Lake core, batch 7")
            + "Sensor           : QM5T\n"
              "Units            : SI x 10^-8\n"
              "Range            : x0.1\n"
              "\n"
              "Sample        Sus\n"
              "\n"
              "S1            12.3\n"
              "S2            -0.4\n"
              "S3\n"
              "S4, top       1234.5\n"
              "B\xC3\x9Crde \xC3\x98-3 \xE2\x82\xAC   0.0\n"
            + ListingFooter;
    // --separator reads the comma file and --print-separator "," prints commas, down to "x0,1" in
    // the range.
    QTest::newRow("comma file printed with commas") << QStringList { "print",
        golden("qm5t_comma.sus"), "--separator", ",", "--text", "--print-separator", "," }
                                                    << listingHeader("Comma batch")
            + "Sensor           : QM5T\n"
              "Units            : CGS x 10^-6\n"
              "Range            : x0,1\n"
              "\n"
              "Sample        Sus\n"
              "\n"
              "K1            12,3\n"
              "K2            -7,0\n"
            + ListingFooter;
    // A2 has no HF reading, so its row ends after the LF value and no Freq.Dep.% is printed.
    QTest::newRow("QM5D mass specific, container corrected")
        << QStringList { "print", golden("qm5d_mass.sus"), "--text" }
        << listingHeader("Mass batch")
            + "Sensor           : QM5D\n"
              "Units            : CGS x 10^-6\n"
              "Range            : x1.0\n"
              "\n"
              "Container weight : 12.27g (Mass specific)\n"
              "Container sus    : -0.69 (SI units)\n"
              "Container sus    : -0.55 (CGS units)\n"
              "\n"
              "Sample        Weight        LF sus        HF sus        Freq.Dep.%\n"
              "\n"
              "A1            15.20         123.4         120.1         2.67\n"
              "A2            14.00         98.0\n"
            + ListingFooter;
    // Depths print with one decimal here, where the CSV gives 0 and 25.
    QTest::newRow("QM5L") << QStringList { "print", golden("qm5l.sus"), "--text" }
                          << listingHeader("Core 12")
            + "Sensor           : QM5L\n"
              "Units            : SI x 10^-8\n"
              "Range            : x1.0\n"
              "\n"
              "Core Diameter    : 100 mm\n"
              "Sensor Diameter  : 125 mm\n"
              "Interval         : 25 mm\n"
              "\n"
              "Depth         Value\n"
              "\n"
              "0.0           10.5\n"
              "12.5          11.0\n"
              "25.0          -3.2\n"
            + ListingFooter;
}

void SusCommandTest::printText()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, out);
    // The time is taken before and after the run, to the minute, because the minute may change
    // while the tool runs; whichever of the two the output holds is substituted.
    const QString before
        = QDateTime::currentDateTime().toString(QStringLiteral("dd-MM-yyyy hh:mm"));
    const Run run = sus(args);
    const QString after = QDateTime::currentDateTime().toString(QStringLiteral("dd-MM-yyyy hh:mm"));
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    // The footer carries the file's path and the time of the run.
    out.replace("%PATH%", QFileInfo(args.at(1)).absoluteFilePath().toUtf8());
    // When the output holds neither time, the earlier one is substituted and the comparison below
    // fails.
    const QByteArray at = run.out.contains(after.toUtf8()) ? after.toUtf8() : before.toUtf8();
    out.replace("%DATE%", at);
    QCOMPARE(run.out, out);
}

void SusCommandTest::printPdf()
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("listing.pdf"));
    const Run run = sus({ "print", golden("qm5s.sus"), "--pdf", pdf });
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    // With --pdf nothing goes to standard output.
    QVERIFY(run.out.isEmpty());
    const QStringList pages = pdfPages(pdf);
    QCOMPARE(pages.size(), 1);
    const QStringList lines = wordLines(pages.first());
    for (const char *line : { "Batch reference : Scan 3", "Units : CGS x 10^-6", "Range : x0.1",
             "Alignment : Core axis", "Interval : 2.5 cm", "Position Value", "0.0 4.4", "2.5 5.1",
             "5.0 0.0", "Ferrodex 32/2.44" })
        QVERIFY2(lines.contains(QString::fromLatin1(line)), line);
    // The listing also names the file's absolute path.
    QVERIFY(lines.contains(QFileInfo(golden("qm5s.sus")).absoluteFilePath()));
}

void SusCommandTest::printPlotPdf_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("QM5S") << "qm5s.sus"
                          << QStringList { "QM5S - Scan 3", "Position (cm)", "CGS Sus" };
    QTest::newRow("drift test") << "drifttest.sus"
                                << QStringList { "Ferrodex Drift Test", "Time (s)", "SI Sus" };
}

void SusCommandTest::printPlotPdf()
{
    QFETCH(QString, file);
    QFETCH(QStringList, texts);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("plot.pdf"));
    // --plot with --pdf prints the plot page instead of the listing.
    const Run run = sus({ "print", golden(file), "--plot", "--pdf", pdf });
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    const QStringList pages = pdfPages(pdf);
    QCOMPARE(pages.size(), 1);
    const QStringList lines = wordLines(pages.first());
    for (const QString &text : texts)
        QVERIFY2(lines.contains(text), qPrintable(text));
    QVERIFY(lines.contains(QStringLiteral("Kestrand Instruments Limited")));
    // The last line must be the date and time, a space and the file's absolute path, nothing more;
    // escape() makes the characters of the path match literally.
    const QRegularExpression footer(QStringLiteral("^\\d\\d-\\d\\d-\\d{4} \\d\\d:\\d\\d ")
        + QRegularExpression::escape(QFileInfo(golden(file)).absoluteFilePath())
        + QLatin1Char('$'));
    QVERIFY2(footer.match(lines.constLast()).hasMatch(), qPrintable(lines.constLast()));
}

void SusCommandTest::stats_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("out");

    // LF 45.6 and -2.0: mean 21.80, s = √(2 × 23.8²) = 33.66.
    QTest::newRow("QM5D") << QStringList { "stats", golden("qm5d_volume.sus") }
                          << QByteArray("LF (SI x 10^-8): n = 2; mean = 21.80; standard "
                                        "deviation = 33.66; minimum = -2.0; maximum = 45.6\n"
                                        "HF (SI x 10^-8): n = 1; mean = 44.90; standard "
                                        "deviation = -; minimum = 44.9; maximum = 44.9\n"
                                        "fd% (%): n = 1; mean = 1.540; standard deviation = -; "
                                        "minimum = 1.54; maximum = 1.54\n");
    // The empty reading of S3 is not a 0. 12.3, -0.4, 1234.5, 0.0: mean
    // 1246.4 / 4 = 311.60.
    QTest::newRow("QM5T") << QStringList { "stats", golden("qm5t.sus") }
                          << QByteArray("Sus (SI x 10^-8): n = 4; mean = 311.60; standard "
                                        "deviation = 615.29; minimum = -0.4; maximum = 1234.5\n");
    // 12.3 and -7.0: mean 2.65, s = √(2 × 9.65²) = 13.65, printed with periods though the file
    // uses commas.
    QTest::newRow("comma file") << QStringList { "stats", golden("qm5t_comma.sus"), "--separator",
        "," }
                                << QByteArray(
                                       "Sus (CGS x 10^-6): n = 2; mean = 2.65; standard "
                                       "deviation = 13.65; minimum = -7.0; maximum = 12.3\n");
    // A profile's readings, not its depths: 10.5, 11.0, -3.2.
    QTest::newRow("QM5L") << QStringList { "stats", golden("qm5l.sus") }
                          << QByteArray("Value (SI x 10^-8): n = 3; mean = 6.10; standard "
                                        "deviation = 8.06; minimum = -3.2; maximum = 11.0\n");
}

void SusCommandTest::stats()
{
    expectStandardOutput();
}

void SusCommandTest::plot_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("texts");

    // The texts only have to appear somewhere in the page's text, not as whole lines.
    QTest::newRow("QM5D") << "qm5d_volume.sus" << QStringList()
                          << QStringList { "QM5D - Volume batch (volume specific)",
                                 "fd% (%): n = 1; mean = 1.540; standard deviation = -; "
                                 "minimum = 1.54; maximum = 1.54",
                                 "Batch reference: Volume batch" };
    // The options go to both the PDF and the PNG run.
    QTest::newRow("QM5D log") << "qm5d_volume.sus" << QStringList { "--log" }
                              << QStringList { "QM5D - Volume batch (volume specific)" };
    QTest::newRow("QM5T") << "qm5t.sus" << QStringList()
                          << QStringList { "QM5T - Lake core, batch 7", "Sample (table order)" };
    QTest::newRow("QM5F") << "qm5f.sus" << QStringList() << QStringList { "QM5F - Fill heights" };
    // The profile sensors and the drift test as the printed plot page.
    QTest::newRow("QM5L") << "qm5l.sus" << QStringList()
                          << QStringList { "QM5L - Core 12", "Kestrand Instruments Limited" };
    QTest::newRow("drift test") << "drifttest.sus" << QStringList()
                                << QStringList { "Ferrodex Drift Test", "Time (s)" };
}

// Each file as a PDF page with its texts and as a PNG image of twice the page.
void SusCommandTest::plot()
{
    QFETCH(QString, file);
    QFETCH(QStringList, options);
    QFETCH(QStringList, texts);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("plot.pdf"));
    // Options follow the output option on the command line.
    Run run = sus(QStringList { "plot", golden(file), "--pdf", pdf } + options);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(pdfInfo(pdf).pages, 1);
    const QString text = wordLines(pdfPages(pdf).value(0)).join(QLatin1Char('\n'));
    for (const QString &expected : texts)
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" in\n") + text));

    const QString png = dir.filePath(QStringLiteral("plot.png"));
    // The image size is the same for every file and option.
    run = sus(QStringList { "plot", golden(file), "--png", png } + options);
    QCOMPARE(run.exitCode, 0);
    const QImage image(png);
    QCOMPARE(image.size(), QSize(1496, 1200));
}

void SusCommandTest::printFailures()
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("plot.pdf"));
    // A file type without a plot fails before any PDF is created.
    Run run = sus({ "print", golden("qm5t.sus"), "--plot", "--pdf", pdf });
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err, QByteArray("QM5T data sets have no plot\n"));
    QVERIFY(!QFile::exists(pdf));

    run = sus({ "print", golden("qm5t_comma.sus"), "--text" });
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err, Qm5tError);
    QVERIFY(run.out.isEmpty());

    // The directory "missing" does not exist, so the PDF cannot be created.
    const QString unwritable = dir.filePath(QStringLiteral("missing/listing.pdf"));
    run = sus({ "print", golden("qm5l.sus"), "--pdf", unwritable });
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.startsWith("Print error "), run.err.constData());
    // The message ends with the path that could not be written.
    QVERIFY(run.err.endsWith(unwritable.toUtf8() + '\n'));
}

void SusCommandTest::outputThatCannotBeWritten_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("fullDevice");
    QTest::addColumn<QByteArray>("reason");
    const QStringList csv { "csv", golden("qm5t.sus") };
    const QStringList text { "print", golden("qm5t.sus"), "--text" };
    const QStringList check { "check", golden("qm5t.sus") };
    // /dev/full fails every write with "No space left on device", so the command fails while
    // writing its output to standard output.
    QTest::newRow("csv to /dev/full") << csv << true << QByteArray("No space left on device");
    QTest::newRow("print --text to /dev/full")
        << text << true << QByteArray("No space left on device");
    QTest::newRow("check to /dev/full") << check << true << QByteArray("No space left on device");
    // A file on a disk that fills up (the file-size limit stands for it).
    QTest::newRow("csv past the file-size limit") << csv << false << QByteArray("File too large");
    QTest::newRow("print --text past the file-size limit")
        << text << false << QByteArray("File too large");
}

// Standard output that cannot take the output is a failure, not a success with
// an empty or cut file.
void SusCommandTest::outputThatCannotBeWritten()
{
    QFETCH(QStringList, args);
    QFETCH(bool, fullDevice);
    QFETCH(QByteArray, reason);
    QTemporaryDir dir;
    QProcess tool;
    if (fullDevice) {
        tool.setStandardOutputFile(QStringLiteral("/dev/full"));
    } else {
        tool.setStandardOutputFile(dir.filePath(QStringLiteral("out.txt")));
        // 40 bytes lets the first output through and fails later writes with "File too large", so
        // the tool must notice a failure after it has started writing.
        tool.setChildProcessModifier([] {
            rlimit size {};
            getrlimit(RLIMIT_FSIZE, &size);
            size.rlim_cur = 40;
            setrlimit(RLIMIT_FSIZE, &size);
        });
    }
    tool.start(QStringLiteral(CLI_PATH), QStringList { "sus" } + args);
    QVERIFY(tool.waitForFinished(30000));
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tool.exitCode(), 1);
    // The whole of standard error is compared: the prefix, the system's reason and a newline.
    QCOMPARE(tool.readAllStandardError(), "File access error " + reason + '\n');
}

void SusCommandTest::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("nothing") << QStringList {};
    QTest::newRow("unknown command") << QStringList { "show", golden("qm5t.sus") };
    QTest::newRow("check without file") << QStringList { "check" };
    QTest::newRow("check with two files")
        << QStringList { "check", golden("qm5t.sus"), golden("qm5l.sus") };
    QTest::newRow("bad separator")
        << QStringList { "check", golden("qm5t.sus"), "--separator", ";" };
    QTest::newRow("separator without value")
        << QStringList { "csv", golden("qm5t.sus"), "--separator" };
    QTest::newRow("tab delimiter")
        << QStringList { "csv", golden("qm5t.sus"), "--delimiter", "\t" };
    QTest::newRow("semicolon decimal")
        << QStringList { "csv", golden("qm5t.sus"), "--decimal", ";" };
    // --bom takes no value, so a word after it is an argument too many.
    QTest::newRow("BOM with a value") << QStringList { "csv", golden("qm5t.sus"), "--bom", "yes" };
    QTest::newRow("CSV option for check")
        << QStringList { "check", golden("qm5t.sus"), "--delimiter", ";" };
    // An option that another subcommand accepts is still refused by this one.
    QTest::newRow("option of another command")
        << QStringList { "check", golden("qm5t.sus"), "--write-separator", "," };
    QTest::newRow("convert without OUT") << QStringList { "convert", golden("qm5t.sus") };
    QTest::newRow("print without output") << QStringList { "print", golden("qm5t.sus") };
    QTest::newRow("print to text and PDF")
        << QStringList { "print", golden("qm5t.sus"), "--text", "--pdf", "out.pdf" };
    QTest::newRow("plot as text") << QStringList { "print", golden("qm5l.sus"), "--text",
        "--plot" };
    QTest::newRow("PDF without OUT") << QStringList { "print", golden("qm5l.sus"), "--pdf" };
    QTest::newRow("bad print separator")
        << QStringList { "print", golden("qm5t.sus"), "--text", "--print-separator", ";" };
    QTest::newRow("plot without output") << QStringList { "plot", golden("qm5d_volume.sus") };
    QTest::newRow("plot to PNG and PDF") << QStringList { "plot", golden("qm5d_volume.sus"),
        "--png", "out.png", "--pdf", "out.pdf" };
    QTest::newRow("stats of two files")
        << QStringList { "stats", golden("qm5t.sus"), golden("qm5l.sus") };
}

void SusCommandTest::usageErrors()
{
    QFETCH(QStringList, args);
    const Run run = sus(args);
    // Every row must exit 64, print nothing on standard output and print the usage on standard
    // error.
    QCOMPARE(run.exitCode, 64);
    QVERIFY(run.out.isEmpty());
    QVERIFY(run.err.contains("usage: ferrodex-cli sus"));
}

void SusCommandTest::help_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("usage");
    QTest::newRow("ferrodex-cli --help")
        << QStringList { "--help" } << QByteArray("usage: ferrodex-cli meter");
    // Each row gives the start of the usage text; a subcommand's --help prints the whole sus
    // usage, which starts at "check".
    QTest::newRow("ferrodex-cli sus --help")
        << QStringList { "sus", "--help" } << QByteArray("usage: ferrodex-cli sus check");
    QTest::newRow("ferrodex-cli meter --help")
        << QStringList { "meter", "--help" } << QByteArray("usage: ferrodex-cli meter reset");
    // A command's own --help, wherever it stands among the command's options.
    QTest::newRow("ferrodex-cli sus print --help")
        << QStringList { "sus", "print", "--help" } << QByteArray("usage: ferrodex-cli sus check");
    QTest::newRow("ferrodex-cli sus print FILE --text -h") << QStringList { "sus", "print",
        golden("qm5t.sus"), "--text", "-h" } << QByteArray("usage: ferrodex-cli sus check");
    QTest::newRow("ferrodex-cli sus csv --help")
        << QStringList { "sus", "csv", "--help" } << QByteArray("usage: ferrodex-cli sus check");
}

// Asked for, the usage is the output, and nothing failed.
void SusCommandTest::help()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, usage);
    // Called without the "sus" prefix, since some rows ask for the top-level help.
    const Run run = runCommand(QStringLiteral(CLI_PATH), args);
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.startsWith(usage), run.out.constData());
    QVERIFY(run.err.isEmpty());
}

// Runs the tests under a QCoreApplication, without a window system.
QTEST_GUILESS_MAIN(SusCommandTest)
#include "tst_suscommand.moc"
