/*
 * Checks that the main window's Print Data, Print Plot and PDF export commands produce the right
 * output, and the helpers behind them too. Each test builds a PrintBench and loads a data set: a
 * measured batch, a scanned data set in a StandInWindow, or a filled table. It then queues answers
 * for the print dialog, the prompter or the save dialog and triggers a menu item by its object
 * name. It checks the statuses, prompts, focus and remembered files that follow, along with the
 * PDF text or the word positions. Plot pages are rendered into an image at twice their size, so
 * that the ink within given areas can be counted. Answers are queued before the trigger.
 */
#include "app/ActivityLog.h"
#include "app/AppState.h"
#include "app/MainWindow.h"
#include "dataset/DataSetModel.h"
#include "dataset/DataSetWindow.h"
#include "platform/QtPrintDialog.h"
#include "printing/ListingPainter.h"
#include "printing/PlotPageContent.h"
#include "printing/PlotPageForm.h"
#include "printing/PrintJobs.h"
#include "printing/PrintingWiring.h"
#include "sample/AveragedMeasurementDialog.h"
#include "sample/DataGrid.h"
#include "sample/QM5TMeasureWindow.h"
#include "sample/QM5TSetupDialog.h"
#include "sample/SampleWiring.h"
#include "support/PdfText.h"
#include "support/PrintBench.h"

#include "datafile/FileSizeLimit.h"

#include <QAction>
#include <QChart>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

// Print Data, Print Plot and the PDF exports from the File menu of the real main
// window: the listing of a batch measured in the real QM5T window, and plot pages
// of profile and drift-test data sets held in the state record. The print dialog
// hands back PDF printers; the PDFs are read back with pdftotext.

class PrintCommandsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void exportsFollowPrintItems_data();
    void exportsFollowPrintItems();
    void threeCopiesAreThreeJobs();
    void uncorrectedReadingsWarning_data();
    void uncorrectedReadingsWarning();
    void printDialogCancelled_data();
    void printDialogCancelled();
    void machineWithoutPrinterPointsToExports();
    void printerThatCannotStart();
    void longListingGoesOnToNewPages();
    void listingZonesOnPaper_data();
    void listingZonesOnPaper();
    void twoPlotCopiesAreIdentical();
    void driftTestPlot();
    void plotPageDrawsEveryElement_data();
    void plotPageDrawsEveryElement();
    void plotPointsAsTheWindowsShowThem_data();
    void plotPointsAsTheWindowsShowThem();
    void exportDataAndPlot();
    void exportCancelledOrFailing();
    void failedExportKeepsOlderFile_data();
    void failedExportKeepsOlderFile();
};

// Each row gives a sensor and whether Export Plot as PDF should be enabled for it; only the QM5T
// row expects no plot export.
void PrintCommandsTest::exportsFollowPrintItems_data()
{
    QTest::addColumn<QString>("sensor");
    QTest::addColumn<bool>("plot");
    QTest::newRow("QM5T") << "QM5T" << false;
    QTest::newRow("QM5L") << "QM5L" << true;
    QTest::newRow("drift test") << "DriftTest - QM5D" << true;
}

// Both exports start disabled and their captions are checked. EnableDataMenus then enables them by
// sensor. Disabling mnuPrint by hand must also disable the data export, and EndDataSet must
// disable both.
void PrintCommandsTest::exportsFollowPrintItems()
{
    QFETCH(QString, sensor);
    QFETCH(bool, plot);
    PrintBench b;
    // Looks the item up on each call, so every check reads its current enabled state and not a
    // copy taken earlier.
    const auto enabled = [&b](const char *name) {
        return b.window->menuItem(QString::fromLatin1(name))->isEnabled();
    };
    QVERIFY(!enabled("mnuExportPdf") && !enabled("mnuExportPlotPdf"));
    QCOMPARE(b.window->menuItem(QStringLiteral("mnuExportPdf"))->text(),
        QStringLiteral("Export Data as PDF..."));
    QCOMPARE(b.window->menuItem(QStringLiteral("mnuExportPlotPdf"))->text(),
        QStringLiteral("Export Plot as PDF..."));
    b.state.ActiveSensor = sensor;
    b.window->EnableDataMenus();
    QVERIFY(enabled("mnuExportPdf"));
    QCOMPARE(enabled("mnuExportPlotPdf"), plot);
    // A drift-test run disables the printouts directly.
    b.window->menuItem(QStringLiteral("mnuPrint"))->setEnabled(false);
    QVERIFY(!enabled("mnuExportPdf"));
    b.window->EndDataSet();
    QVERIFY(!enabled("mnuExportPdf") && !enabled("mnuExportPlotPdf"));
}

void PrintCommandsTest::threeCopiesAreThreeJobs()
{
    PrintBench b;
    QM5TMeasureWindow *m = b.measuredBatch();
    QVERIFY(m);
    // Checks the measured batch's table before printing: row 2 names sample S2 and has nothing yet
    // in its second column.
    QCOMPARE(b.table()->text(2, 0), QStringLiteral("S2"));
    QCOMPARE(b.table()->text(2, 1), QString());

    // The %1 in the pattern gives each copy its own file, copy1.pdf to copy3.pdf, from one dialog
    // answer.
    b.printDialog.answerPdfJobs(b.path(QStringLiteral("copy%1.pdf")), 3);
    // Counts are taken before the trigger so that only the statuses and prompts of this command
    // are compared.
    const int before = b.statuses().size();
    const int asked = int(b.prompter.asked.size());
    b.trigger("mnuPrint");

    // A single dialog call must serve all three copies, and no prompt may be added along the way.
    QCOMPARE(b.printDialog.calls, 1);
    QCOMPARE(int(b.prompter.asked.size()), asked);
    QCOMPARE(b.statusesSince(before),
        QStringList({ "Sending data to printer (copy 1 )", "Data sent to printer",
            "Sending data to printer (copy 2 )", "Data sent to printer",
            "Sending data to printer (copy 3 )", "Data sent to printer" }));
    // One document per copy, each with the whole listing and its own time.
    for (int copy = 1; copy <= 3; ++copy) {
        const QStringList pages = pdfPages(b.path(QStringLiteral("copy%1.pdf").arg(copy)));
        QCOMPARE(pages.size(), 1);
        // batchListing is given 7, 8 and 9 for copies 1 to 3, so each copy is compared against its
        // own expected listing.
        QCOMPARE(wordLines(pages.first()), batchListing(6 + copy));
    }
    // The absence of copy4.pdf shows that exactly three jobs ran.
    QVERIFY(!QFile::exists(b.path(QStringLiteral("copy4.pdf"))));
    // The focus is back in the batch window, and the data set is as it was.
    QCOMPARE(m->focusWidget(), b.in<QLineEdit>(m, "Reference"));
    QCOMPARE(b.state.MeasurementCount, qint16(3));
}

void PrintCommandsTest::uncorrectedReadingsWarning_data()
{
    // The two rows answer the warning with Cancel or with OK.
    QTest::addColumn<bool>("ok");
    QTest::newRow("Cancel prints nothing") << false;
    QTest::newRow("OK prints") << true;
}

void PrintCommandsTest::uncorrectedReadingsWarning()
{
    QFETCH(bool, ok);
    PrintBench b;
    QVERIFY(b.measuredBatch());
    // Setting this flag makes Print Data ask the drift-correction warning before anything else.
    b.state.UncorrectedReadings = true;
    // Only the OK path answers the print dialog; on Cancel the dialog must not be reached at all,
    // which the check that calls is 0 confirms.
    if (ok)
        b.printDialog.answerPdf(b.path(QStringLiteral("listing.pdf")));
    // The callback runs when the prompt is shown and checks its title, text and buttons, and that
    // Cancel is the default.
    b.prompter.answer(ok ? PromptAnswer::Ok : PromptAnswer::Cancel, [](const Prompt &p) {
        QCOMPARE(p.title, QStringLiteral("Warning"));
        QCOMPARE(p.text,
            QStringLiteral("If drift correction is required before printing these "
                           "data, cancel and correct it now."));
        QCOMPARE(p.buttons, PromptButtons::OkCancel);
        QCOMPARE(p.defaultButton, PromptAnswer::Cancel);
    });
    const int before = b.statuses().size();
    b.trigger("mnuPrint");
    // OK gives one dialog call, a listing file and a final status of Data sent to printer. Cancel
    // gives no call, no file and Printing cancelled.
    QCOMPARE(b.printDialog.calls, ok ? 1 : 0);
    QCOMPARE(QFile::exists(b.path(QStringLiteral("listing.pdf"))), ok);
    QCOMPARE(b.statusesSince(before).constLast(),
        ok ? QStringLiteral("Data sent to printer") : QStringLiteral("Printing cancelled"));
}

void PrintCommandsTest::printDialogCancelled_data()
{
    // Each command has its own status text when the print dialog is cancelled.
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("status");
    QTest::newRow("Print Data") << "mnuPrint"
                                << "Print data cancelled";
    QTest::newRow("Print Plot") << "mnuPrintPlot"
                                << "Print graph data cancelled";
}

void PrintCommandsTest::printDialogCancelled()
{
    QFETCH(QString, item);
    QFETCH(QString, status);
    PrintBench b;
    StandInWindow standIn;
    b.scanDataSet(standIn);
    // The dialog's reason is expected inside the error prompt, between the Print error prefix and
    // PrintErrorEnd.
    b.printDialog.answerCancel(QStringLiteral("The print dialog was cancelled"));
    b.prompter.answer(PromptAnswer::Ok, [](const Prompt &p) {
        QCOMPARE(p.title, QStringLiteral("Error"));
        QCOMPARE(
            p.text, QStringLiteral("Print error The print dialog was cancelled") + PrintErrorEnd);
        QCOMPARE(p.buttons, PromptButtons::Ok);
    });
    b.trigger(qPrintable(item));
    // The whole status list is compared, so the cancel status must be the only one the command
    // shows.
    QCOMPARE(b.statuses(), QStringList({ status }));
    // The data set window must not get focus back after a cancelled dialog; compare the count of 1
    // after a plot that was printed.
    QCOMPARE(standIn.focused, 0);
}

// With no printer set up, as on many lab machines, the print dialog is not
// shown and the reason names the exports that do the same job.
void PrintCommandsTest::machineWithoutPrinterPointsToExports()
{
    // Runs only where no printer is installed, because it depends on QtPrintDialog's path for a
    // machine with none.
    if (!QPrinterInfo::availablePrinters().isEmpty())
        QSKIP("this machine has a printer");
    QtPrintDialog dialog;
    // Uses the real dialog, not the bench's scripted one: it must return a cancelled choice whose
    // error starts with the no-printer sentence and names the data export.
    const PrintChoice choice = dialog.choosePrinter();
    QVERIFY(choice.cancelled());
    QVERIFY2(choice.error.startsWith(QStringLiteral("No printer is installed. "))
            && choice.error.contains(QStringLiteral("Export Data as PDF...")),
        qPrintable(choice.error));
}

void PrintCommandsTest::printerThatCannotStart()
{
    // A PDF printer pointed into a folder that does not exist cannot begin a job.
    PrintBench b;
    QVERIFY(b.measuredBatch());
    // The missing folder stops the job from starting. Two copies are requested so that the test
    // can show that the second is never tried.
    b.printDialog.answerPdf(b.path(QStringLiteral("missing/listing.pdf")), 2);
    b.prompter.answer(PromptAnswer::Ok, [](const Prompt &p) {
        QCOMPARE(p.title, QStringLiteral("Error"));
        QCOMPARE(p.text,
            QStringLiteral("Print error The printer could not start the job") + PrintErrorEnd);
    });
    const int before = b.statuses().size();
    b.trigger("mnuPrint");
    // Only copy 1's send status appears, and Print data cancelled follows it: the failure ends the
    // run after the first copy.
    QCOMPARE(b.statusesSince(before),
        QStringList({ "Sending data to printer (copy 1 )", "Print data cancelled" }));
}

void PrintCommandsTest::longListingGoesOnToNewPages()
{
    // A drift test of 150 readings, through the stand-in window's table.
    StandInWindow table;
    // Column 0 holds the row number and the other columns hold that number plus .5, so each line
    // shows where it came from.
    table.fill(150, 3, [](int row, int column) {
        return column == 0 ? QString::number(row) : QStringLiteral("%1.5").arg(row);
    });
    PrintBench b;
    b.state.ActiveSensor = QStringLiteral("DriftTest - QM5T");
    b.state.BatchReference = QStringLiteral("Standard Drift Test");
    b.state.MeasurementCount = 150;
    // The bench's state is set by hand and the table window is attached directly, without a
    // measurement.
    b.window->setDataSetWindow(&table);
    b.window->EnableDataMenus();
    b.printDialog.answerPdf(b.path(QStringLiteral("long.pdf")));
    b.trigger("mnuPrint");
    const QStringList pages = pdfPages(b.path(QStringLiteral("long.pdf")));
    // 150 readings must overflow onto at least 3 pages; the message shows the page count if not.
    QVERIFY2(pages.size() >= 3, qPrintable(QString::number(pages.size())));
    // Every line once, in order, whatever page it landed on.
    const QStringList lines = wordLines(pages.join(QLatin1Char('\n')));
    // 7 + 1 + 150 + 6 = 164 lines across all pages. Index 8 is the first reading and index 8 + 149
    // = 157 is the last, so every reading is counted once, with none lost or repeated at a page
    // break.
    QCOMPARE(lines.size(), 7 + 1 + 150 + 6);
    QCOMPARE(lines.at(8), QStringLiteral("1 1.5 1.5"));
    QCOMPARE(lines.at(157), QStringLiteral("150 150.5 150.5"));
    // The table window gets focus back once after the print.
    QCOMPARE(table.focused, 1);
}

void PrintCommandsTest::listingZonesOnPaper_data()
{
    // 0: the printer's PDF of Export Data as PDF and sus print --pdf; else a PDF
    // writer at that resolution, standing for printers of other resolutions.
    QTest::addColumn<int>("dpi");
    // Row 0 goes through printListingJob on the printer that writePdf makes; the other rows paint
    // straight onto a QPdfWriter at that dpi.
    QTest::newRow("printer PDF") << 0;
    QTest::newRow("PDF writer, 300 dpi") << 300;
    QTest::newRow("PDF writer, 600 dpi") << 600;
}

// Where the painter puts each text on the page: a value after a reference of 13
// characters starts in the second zone, after 14 or 15 in the third, after 28
// in the fourth, as in the text listing.
void PrintCommandsTest::listingZonesOnPaper()
{
    QFETCH(int, dpi);
    // The references are 13, 14, 15 and 28 characters long. The expected zones are 1, 2, 2 and 3,
    // each counted from zone 0, where the reference starts.
    const QList<ListingLine> cases { { "ABCDEFGHIJKLM", "1.3" }, { "ABCDEFGHIJKLMN", "1.4" },
        { "ABCDEFGHIJKLMNO", "1.5" }, { "ABCDEFGHIJKLMNOPQRSTUVWXYZ12", "2.8" } };
    const QList<int> zones { 1, 2, 2, 3 };
    DataListing listing;
    // A first line of markers Z0 to Z3 puts one word at the start of each zone, so that zone edges
    // can be measured from the PDF.
    listing.lines.append(ListingLine { "Z0", "Z1", "Z2", "Z3" });
    listing.lines.append(cases);
    // footerStart is set to the number of lines, past the last line.
    listing.footerStart = int(listing.lines.size());
    // Checks the text layout first. zonedText puts the value at zone × 14 characters: 14 for the
    // 13-character reference, 28 for 14 or 15 characters, and 42 for 28.
    for (int i = 0; i < cases.size(); ++i)
        QCOMPARE(zonedText(cases.at(i)).indexOf(cases.at(i).at(1)), zones.at(i) * 14);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("zones.pdf"));
    // Stays empty on success and otherwise holds the reason, which the check below shows.
    std::optional<QString> failure;
    if (dpi == 0) {
        failure
            = writePdf(path, [&](QPrinter &printer) { return printListingJob(printer, listing); });
    } else {
        QPdfWriter writer(path);
        writer.setResolution(dpi);
        QPainter painter;
        QVERIFY(painter.begin(&writer));
        failure = paintListing(painter, writer, listing);
        QVERIFY(painter.end());
    }
    QVERIFY2(!failure, qPrintable(failure.value_or(QString())));

    // Keyed by word text, so a repeated word would keep only its last position; every word on this
    // page differs.
    QHash<QString, double> left;
    for (const PdfWord &word : pdfWords(path))
        left.insert(word.text, word.left);
    for (const char *zone : { "Z0", "Z1", "Z2", "Z3" })
        QVERIFY2(left.contains(QString::fromLatin1(zone)), zone);
    const double start = left.value(QStringLiteral("Z0"));
    // The zone width is derived from the page itself, a third of the distance from Z0 to Z3, so
    // the check holds at any resolution. Z1 and Z2 must then round to 1 and 2 widths.
    const double zoneWidth = (left.value(QStringLiteral("Z3")) - start) / 3;
    QVERIFY(zoneWidth > 0);
    QCOMPARE(qRound((left.value(QStringLiteral("Z1")) - start) / zoneWidth), 1);
    QCOMPARE(qRound((left.value(QStringLiteral("Z2")) - start) / zoneWidth), 2);
    for (int i = 0; i < cases.size(); ++i) {
        const QString reference = cases.at(i).at(0);
        const QString value = cases.at(i).at(1);
        QVERIFY2(left.contains(reference) && left.contains(value),
            qPrintable(
                QStringLiteral("%1 and %2 are not two words on the page: %3")
                    .arg(reference, value, QStringList(left.keys()).join(QLatin1Char(' ')))));
        // Each reference must start exactly at the left edge of Z0.
        QCOMPARE(left.value(reference), start);
        const double zone = (left.value(value) - start) / zoneWidth;
        // Each value must start within 0.02 of a zone width from its expected zone.
        QVERIFY2(qAbs(zone - zones.at(i)) < 0.02,
            qPrintable(QStringLiteral("%1 starts %2 zones along").arg(value).arg(zone)));
    }
}

void PrintCommandsTest::twoPlotCopiesAreIdentical()
{
    PrintBench b;
    StandInWindow standIn;
    b.scanDataSet(standIn);
    // One dialog answer asks for two jobs, written as plot1.pdf and plot2.pdf.
    b.printDialog.answerPdfJobs(b.path(QStringLiteral("plot%1.pdf")), 2);
    b.trigger("mnuPrintPlot");
    // Unlike the listing, two plot copies give a single send and sent pair of statuses.
    QCOMPARE(
        b.statuses(), QStringList({ "Sending graph data to printer", "Plot sent to printer" }));
    QCOMPARE(standIn.focused, 1);
    QStringList texts;
    for (int copy = 1; copy <= 2; ++copy) {
        const QStringList pages = pdfPages(b.path(QStringLiteral("plot%1.pdf").arg(copy)));
        QCOMPARE(pages.size(), 1);
        texts.append(pages.first());
    }
    // The absence of plot3.pdf shows that exactly two jobs ran.
    QVERIFY(!QFile::exists(b.path(QStringLiteral("plot3.pdf"))));
    // Built once: both copies carry the same time, though the clock moved on.
    QCOMPARE(texts.at(0), texts.at(1));
    const QStringList lines = wordLines(texts.at(0));
    // The page must show the sensor and reference as its title, the axis labels, the footer lines,
    // and the time followed by the data file path.
    for (const char *expected :
        { "QM5S - Scan 3", "Position (cm)", "CGS Sus", "Kestrand Instruments Limited",
            "www.kestrand.example", "05-03-2024 10:07 /data/scan3.sus" })
        QVERIFY2(lines.contains(QString::fromLatin1(expected)), expected);
    // The footer is the page's last text.
    QCOMPARE(lines.constLast(), QStringLiteral("05-03-2024 10:07 /data/scan3.sus"));
}

void PrintCommandsTest::driftTestPlot()
{
    PrintBench b;
    StandInWindow standIn;
    // A drift-test sensor takes its title from the test, not from BatchReference, which must not
    // appear anywhere on the page.
    b.state.ActiveSensor = QStringLiteral("DriftTest - QM5W");
    b.state.BatchReference = QStringLiteral("Not a title");
    // SI units give the axis label SI Sus, where the scan's plot shows CGS Sus.
    b.state.DTUnits = QStringLiteral("SI");
    standIn.points = { { 0, 0.1 }, { 0.5, 0.3 }, { 1.1, -0.2 }, { 1.6, 0.4 } };
    b.window->setDataSetWindow(&standIn);
    b.window->EnableDataMenus();
    b.printDialog.answerPdf(b.path(QStringLiteral("drift.pdf")));
    b.trigger("mnuPrintPlot");
    const QStringList pages = pdfPages(b.path(QStringLiteral("drift.pdf")));
    QCOMPARE(pages.size(), 1);
    const QStringList lines = wordLines(pages.first());
    QVERIFY(lines.contains(QStringLiteral("Ferrodex Drift Test")));
    QVERIFY(lines.contains(QStringLiteral("Time (s)")));
    QVERIFY(lines.contains(QStringLiteral("SI Sus")));
    // Never saved: the time and a space.
    QVERIFY(lines.contains(QStringLiteral("05-03-2024 10:07")));
    QVERIFY(!pages.first().contains(QStringLiteral("Not a title")));
}

void PrintCommandsTest::plotPageDrawsEveryElement_data()
{
    QTest::addColumn<QString>("sensor");
    QTest::addColumn<QString>("path");
    // The QM5S and drift-test rows share a short path. The third row has a path over 80 characters
    // long, to show that the footer keeps inside its box.
    QTest::newRow("QM5S") << "QM5S"
                          << "/data/scan3.sus";
    QTest::newRow("drift test") << "DriftTest - QM5D"
                                << "/data/scan3.sus";
    QTest::newRow("no readings, a long path")
        << "QM5W"
        << QStringLiteral("/home/lab/projects/2024/auger holes/") + QString(80, 'x')
            + QStringLiteral("/hole 4.sus");
}

void PrintCommandsTest::plotPageDrawsEveryElement()
{
    QFETCH(QString, sensor);
    QFETCH(QString, path);
    // Builds the page content straight from a state record and points, without the main window;
    // the content must not be empty.
    AppState s;
    s.ActiveSensor = sensor;
    s.BatchReference = QStringLiteral("Scan 3");
    s.DataFilePath = path;
    // The chart table of the sensor's window; the QM5W data set has no readings.
    QList<QPointF> points;
    // QM5S gets five points and a name that is not a sensor gets four drift points. Any other
    // sensor keeps an empty list.
    if (sensor == QLatin1String("QM5S"))
        points = { { 0, 4.4 }, { 2.5, 5.1 }, { 5, 0 }, { 7.5, 12.8 }, { 10, 9.6 } };
    else if (!SensorCode::isSensor(sensor))
        points = { { 0, 0.1 }, { 0.5, 0.3 }, { 1.1, -0.2 }, { 1.6, 0.4 } };
    const auto content = plotPageContent(s, points, QDateTime(QDate(2024, 3, 5), QTime(10, 7)));
    QVERIFY(content);
    // The form has a fixed layout in page units: a chart of 745 by 457 and the third footer label
    // at 40,568, 657 wide and 17 high.
    PlotPageForm page(*content);
    QCOMPARE(page.objectName(), content->formName);
    QCOMPARE(page.windowTitle(), content->caption);
    QCOMPARE(
        page.findChild<QWidget *>(QStringLiteral("MSChart1"))->geometry().size(), QSize(745, 457));
    QCOMPARE(
        page.findChild<QWidget *>(QStringLiteral("Label2"))->geometry(), QRect(40, 568, 657, 17));

    // Drawn at twice the page size, as on a finer device.
    const QSize size = PlotPageForm::pageSize() * 2;
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        page.renderPage(painter, QRectF(QPointF(0, 0), size));
    }
    // If the environment variable is set, the image is saved as a PNG named after the form, for
    // looking at; this does not change the checks.
    if (const QByteArray folder = qgetenv("FERRODEX_PLOT_PNG_DIR"); !folder.isEmpty())
        image.save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + content->formName
            + QStringLiteral(".png"));
    // Ink within each element's area, and none outside the page's elements.
    const auto inked = [&image](const QRect &pageArea) {
        // Example: the page area 40,568 of 657 by 17 becomes the image area 80,1136 of 1314 by 34.
        const QRect area(pageArea.topLeft() * 2, pageArea.size() * 2);
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += image.pixel(x, y) != qRgb(255, 255, 255);
        return count;
    };
    QVERIFY(inked(QRect(0, 72, 745, 40)) > 50); // the chart's title
    QVERIFY(inked(QRect(60, 110, 680, 300)) > 500); // axes, grid and points
    QVERIFY(inked(QRect(40, 536, 265, 17)) > 50); // footer line 1
    QVERIFY(inked(QRect(40, 552, 265, 17)) > 50); // footer line 2
    QVERIFY(inked(QRect(40, 568, 657, 17)) > 50); // footer line 3
    // The empty bands above 72 and from 586 down, and the band right of 698 beside the footer,
    // must hold no ink. This holds for the long-path row too.
    QCOMPARE(inked(QRect(0, 0, 748, 72)), 0); // nothing above the chart
    QCOMPARE(inked(QRect(0, 586, 748, 14)), 0); // nothing below the footer
    QCOMPARE(inked(QRect(698, 536, 50, 50)), 0); // nor right of it, whatever its length
}

void PrintCommandsTest::plotPointsAsTheWindowsShowThem_data()
{
    QTest::addColumn<QString>("sensor");
    QTest::addColumn<QList<QPointF>>("points");
    // A place on the line that joins the points in table order, away from them.
    QTest::addColumn<QPointF>("between");
    // joined says whether the line through the points in table order should be drawn at between.
    QTest::addColumn<bool>("joined");

    // A core logged from 0 to 95, then 12.5 typed in late, then 100: joined in
    // table order, lines would run from 95 back to 12.5 and on to 100.
    QList<QPointF> core;
    for (int depth = 0; depth <= 95; depth += 5)
        core.append(QPointF(depth, 20));
    // The late point at depth 12.5 sits at 60, away from the line of 20s, so a joining line would
    // be steep and plainly visible.
    core << QPointF(12.5, 60) << QPointF(100, 20);
    QTest::newRow("profile: dots, as the profile window")
        << "QM5L" << core << QPointF(50, 20 + 40 * 45 / 82.5) << false;
    QTest::newRow("drift test: a line in time order, as the drift-test window")
        << "DriftTest - QM5T" << QList<QPointF> { { 0, 0 }, { 30, -8 }, { 60, 8 }, { 90, 0 } }
        << QPointF(45, 0) << true;
}

void PrintCommandsTest::plotPointsAsTheWindowsShowThem()
{
    QFETCH(QString, sensor);
    QFETCH(QList<QPointF>, points);
    QFETCH(QPointF, between);
    QFETCH(bool, joined);
    AppState s;
    s.ActiveSensor = sensor;
    const auto content = plotPageContent(s, points, QDateTime(QDate(2024, 3, 5), QTime(10, 7)));
    QVERIFY(content);
    PlotPageForm page(*content);
    const QSize size = PlotPageForm::pageSize() * 2;
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        page.renderPage(painter, QRectF(QPointF(0, 0), size));
    }
    // A value's place on the image, through the chart's own scales.
    const QPointF chartAt
        = page.findChild<QWidget *>(QStringLiteral("MSChart1"))->mapTo(&page, QPoint(0, 0));
    // value(0) gives null when the chart has no series, which the next check catches.
    QAbstractSeries *series = page.chart()->series().value(0);
    QVERIFY(series);
    const auto imageAt = [&](const QPointF &value) {
        return ((chartAt + page.chart()->mapToPosition(value, series)) * 2).toPoint();
    };
    // Pixels of the points' blue (grid, axes and texts are grey or black)
    // within 3 pixels of a place.
    const auto blueNear = [&image](const QPoint &centre) {
        int count = 0;
        for (int y = centre.y() - 3; y <= centre.y() + 3; ++y)
            for (int x = centre.x() - 3; x <= centre.x() + 3; ++x) {
                const QColor c = image.pixelColor(x, y);
                // Counts a pixel only where blue exceeds red by more than 40. Grey and black have
                // equal channels, so grid, axes and text never count.
                count += c.blue() - c.red() > 40;
            }
        return count;
    };
    for (const QPointF &p : points)
        QVERIFY2(blueNear(imageAt(p)) > 0,
            qPrintable(QStringLiteral("no point at %1, %2").arg(p.x()).arg(p.y())));
    // Blue at between is expected exactly when the points are joined by a line.
    QCOMPARE(blueNear(imageAt(between)) > 0, joined);
}

void PrintCommandsTest::exportDataAndPlot()
{
    PrintBench b;
    StandInWindow standIn;
    b.scanDataSet(standIn);
    // The listing of a profile data set reads its table from the window.
    StandInWindow table;
    // The expected listing lines show positions 2.5 and 5.0, which row × 2.5 gives for rows 1 and
    // 2. The value 4.4 is the same in every row.
    table.fill(2, 2, [](int row, int column) {
        return QStringList { QStringLiteral("%1").arg(row * 2.5), QStringLiteral("4.4") }.at(
            column);
    });
    // The count must match the two table rows; the table replaces the scanned data set's window.
    b.state.MeasurementCount = 2;
    b.window->setDataSetWindow(&table);

    // Each trigger of an export takes the next queued save answer.
    b.files.saveAnswers.enqueue(b.path(QStringLiteral("data.pdf")));
    b.trigger("mnuExportPdf");
    QCOMPARE(b.files.calls.constLast().title, QStringLiteral("Export Data as PDF"));
    // The filter is written as description and pattern pairs, separated by |.
    QCOMPARE(b.files.calls.constLast().filter,
        QStringLiteral("PDF Files (*.pdf)|*.pdf|All Files (*.*)|*.*"));
    QStringList pages = pdfPages(b.path(QStringLiteral("data.pdf")));
    QCOMPARE(pages.size(), 1);
    const QStringList lines = wordLines(pages.first());
    QVERIFY(lines.contains(QStringLiteral("Position Value")));
    QVERIFY(lines.contains(QStringLiteral("2.5 4.4")));
    QVERIFY(lines.contains(QStringLiteral("5.0 4.4")));
    QVERIFY(lines.contains(QStringLiteral("/data/scan3.sus")));

    // A name without .pdf is kept as given, since the file is read back under exactly that name.
    b.files.saveAnswers.enqueue(b.path(QStringLiteral("plot")));
    b.trigger("mnuExportPlotPdf");
    pages = pdfPages(b.path(QStringLiteral("plot")));
    QCOMPARE(pages.size(), 1);
    QVERIFY(wordLines(pages.first()).contains(QStringLiteral("QM5S - Scan 3")));
    QCOMPARE(b.statuses(),
        QStringList({ "Exporting data to PDF", "Data exported to PDF", "Exporting plot to PDF",
            "Plot exported to PDF" }));
    // The table window gets focus back once per export, and neither export uses the print dialog.
    QCOMPARE(table.focused, 2);
    QCOMPARE(b.printDialog.calls, 0);
    // Both paths are remembered, in the order they were exported.
    QCOMPARE(b.files.remembered,
        (QStringList { b.path(QStringLiteral("data.pdf")), b.path(QStringLiteral("plot")) }));
}

void PrintCommandsTest::exportCancelledOrFailing()
{
    PrintBench b;
    StandInWindow standIn;
    b.scanDataSet(standIn);
    // nullopt stands for a cancelled save dialog and gives only the cancel status, with no prompt.
    b.files.saveAnswers.enqueue(std::nullopt);
    b.trigger("mnuExportPlotPdf");
    QCOMPARE(b.statuses(), QStringList({ "PDF export cancelled" }));

    // A file in a folder that does not exist cannot be written. The error prompt must end with two
    // CRLFs and the full path.
    const QString unwritable = b.path(QStringLiteral("missing/plot.pdf"));
    b.files.saveAnswers.enqueue(unwritable);
    b.prompter.answer(PromptAnswer::Ok, [&unwritable](const Prompt &p) {
        QCOMPARE(p.title, QStringLiteral("Error"));
        QVERIFY2(p.text.startsWith(QStringLiteral("File access error ")), qPrintable(p.text));
        QVERIFY(p.text.endsWith(QStringLiteral("\r\n\r\n") + unwritable));
    });
    b.trigger("mnuExportPlotPdf");
    QCOMPARE(b.statuses().constLast(), QStringLiteral("PDF export failed"));
    // Neither failure gives focus back to the data set window or remembers a path.
    QCOMPARE(standIn.focused, 0);
    QCOMPARE(b.files.remembered, QStringList());
}

void PrintCommandsTest::failedExportKeepsOlderFile_data()
{
    QTest::addColumn<QString>("item");
    QTest::newRow("data") << "mnuExportPdf";
    QTest::newRow("plot") << "mnuExportPlotPdf";
}

// The disk fills up while a PDF is exported over an older one: the older one
// stays as it was, and nothing is left beside it.
void PrintCommandsTest::failedExportKeepsOlderFile()
{
    QFETCH(QString, item);
    PrintBench b;
    StandInWindow standIn;
    b.scanDataSet(standIn);
    const QString target = b.path(QStringLiteral("scan.pdf"));
    // Gives the file's bytes, or an empty array if it cannot be opened.
    const auto fileBytes = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    b.files.saveAnswers.enqueue(target);
    b.trigger(qPrintable(item));
    const QByteArray older = fileBytes(target);
    // The older file must be a real PDF of over 2000 bytes, larger than the 1000 limit used next.
    QVERIFY(older.startsWith("%PDF") && older.size() > 2000);
    // This listing is taken after the first export, so any file the failed export leaves behind
    // would show up as a difference.
    const QStringList files = QDir(b.dir.path()).entryList(QDir::Files);

    b.files.saveAnswers.enqueue(target);
    b.prompter.answer(PromptAnswer::Ok, [&target](const Prompt &p) {
        QCOMPARE(p.title, QStringLiteral("Error"));
        QVERIFY2(p.text.startsWith(QStringLiteral("File access error ")), qPrintable(p.text));
        QVERIFY(p.text.endsWith(QStringLiteral("\r\n\r\n") + target));
    });
    {
        // Scoped to the braces, so the limit ends before the checks read the file back.
        FileSizeLimit limit(1000);
        b.trigger(qPrintable(item));
    }
    // The failure is also shown in the window's instructions line.
    QCOMPARE(b.window->instructions(), QStringLiteral("PDF export failed"));
    QCOMPARE(fileBytes(target), older);
    // An unchanged list of files shows that no partial or working file was left beside the target.
    QCOMPARE(QDir(b.dir.path()).entryList(QDir::Files), files);
}

// QTEST_MAIN supplies main(). The moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(PrintCommandsTest)
#include "tst_printcommands.moc"
