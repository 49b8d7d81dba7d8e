/*
 * Carries out the File menu's two print commands and two PDF exports. Each runs the same steps:
 * for the data listing, a warning when readings await drift correction; then the print dialog or
 * save dialog; then the page is built from the state record and the data-set window, stamped with
 * m_now; then, under a busy pointer, the page goes to printListingJob, printPlotJob or writePdf. A
 * failure shows one message box and sets a cancelled or failed status line. A success sets a sent
 * or exported status and gives focus back to the data window.
 */
#include "printing/PrintCommands.h"

#include "app/AppState.h"
#include "app/StatusLine.h"
#include "datafile/DataFileIO.h"
#include "dataset/DataSetModel.h"
#include "dataset/DataSetSession.h"
#include "dataset/DataSetWindow.h"
#include "platform/BusyPointer.h"
#include "platform/FileDialogs.h"
#include "platform/PrintDialog.h"
#include "platform/Prompter.h"
#include "printing/DataListing.h"
#include "printing/PlotPageForm.h"
#include "printing/PrintJobs.h"

#include <QPrinter>

// The save dialog's filter is pairs of description and pattern separated by '|', so PDF files are
// offered first and every file second.
const QString PrintCommands::PdfFilter
    = QStringLiteral("PDF Files (*.pdf)|*.pdf|All Files (*.*)|*.*");

namespace {

const QString PrintDataCancelled = QStringLiteral("Print data cancelled");
const QString PrintPlotCancelled = QStringLiteral("Print graph data cancelled");
const QString ExportCancelled = QStringLiteral("PDF export cancelled");
const QString ExportFailed = QStringLiteral("PDF export failed");
const QString NoDataSet = QStringLiteral("There is no open data set");

// Without a print dialog in the context, returns an empty choice that carries the no-printer error
// for the caller to report.
PrintChoice choosePrinter(const AppContext &context)
{
    if (context.print)
        return context.print->choosePrinter();
    PrintChoice none;
    none.error = PrintChoice::noPrinterInstalled();
    return none;
}

CellText windowCells(DataSetWindow *window)
{
    return window->model().cellText();
}

} // namespace

PrintCommands::PrintCommands(
    DataSetSession &session, const AppContext &context, std::function<QDateTime()> now)
    : m_session(session)
    , m_context(context)
    , m_now(std::move(now))
{
    // An empty `now` falls back to the system clock, so every footer still gets a date and time.
    if (!m_now)
        m_now = [] { return QDateTime::currentDateTime(); };
}

bool PrintCommands::confirmUncorrected(const QString &cancelledStatus)
{
    const AppContext &context = m_context;
    // The question is asked only while the state record flags uncorrected readings.
    if (!context.state->UncorrectedReadings)
        return true;
    // Cancel is the default answer, so pressing Enter stops the print.
    const Prompt warning { QStringLiteral("Warning"),
        QStringLiteral("If drift correction is required before printing these "
                       "data, cancel and correct it now."),
        PromptButtons::OkCancel, PromptAnswer::Cancel };
    // Any answer other than OK cancels and leaves `cancelledStatus` on the status line.
    if (context.prompter->ask(warning) == PromptAnswer::Ok)
        return true;
    context.status->setInstructions(cancelledStatus);
    return false;
}

void PrintCommands::reportPrintError(const QString &description, const QString &cancelledStatus)
{
    const AppContext &context = m_context;
    // The message reads "Print error " then the description, then a blank line and the advice to
    // check the printer.
    context.prompter->ask({ QStringLiteral("Error"),
        QStringLiteral("Print error ") + description
            + QStringLiteral("\r\n\r\nPlease check printer configuration and "
                             "try again"),
        PromptButtons::Ok, PromptAnswer::Ok });
    context.status->setInstructions(cancelledStatus);
}

void PrintCommands::reportExportError(const QString &description, const QString &path)
{
    const AppContext &context = m_context;
    context.prompter->ask({ QStringLiteral("Error"), fileAccessErrorText(description, path),
        PromptButtons::Ok, PromptAnswer::Ok });
    context.status->setInstructions(ExportFailed);
}

std::optional<QString> PrintCommands::askPdfPath(const QString &title)
{
    const AppContext &context = m_context;
    // A cancelled save dialog gives no path; the export-cancelled status is set here, and callers
    // just return without a message.
    const std::optional<QString> path
        = context.files->exportFileName(title, PdfFilter, QStringLiteral("pdf"));
    if (!path)
        context.status->setInstructions(ExportCancelled);
    return path;
}

// The plot commands call this because they may run with no data-set window open.
void PrintCommands::focusDataWindow()
{
    if (DataSetWindow *window = m_session.window())
        window->focusDataWindow();
}

void PrintCommands::printData()
{
    const AppContext &context = m_context;
    if (!confirmUncorrected(QStringLiteral("Printing cancelled")))
        return;
    const PrintChoice choice = choosePrinter(context);
    if (choice.cancelled()) {
        reportPrintError(choice.error, PrintDataCancelled);
        return;
    }
    // Read after the dialog: the window that holds the data set is the one open now.
    DataSetWindow *window = m_session.window();
    // The window can be gone by the time the dialog closes; that case is reported as a print
    // error.
    if (!window) {
        reportPrintError(NoDataSet, PrintDataCancelled);
        return;
    }
    std::optional<QString> failure;
    {
        BusyGuard busy(*context.busy);
        // The loop stops at the first failed copy: with 3 copies and copy 2 failing, copy 3 is
        // never sent.
        for (int copy = 1; copy <= choice.copies && !failure; ++copy) {
            context.status->setInstructions(QStringLiteral("Sending data to printer (copy ")
                + QString::number(copy) + QStringLiteral(" )"));
            // Each copy carries the time at which it was printed.
            const DataListing listing
                = buildDataListing(*context.state, windowCells(window), m_now());
            // The callback goes to the job as beforeFooter, so the sent status and focus change
            // come from inside the drawing.
            failure = printListingJob(*choice.printer, listing, [&] {
                context.status->setInstructions(QStringLiteral("Data sent to printer"));
                window->focusDataWindow();
            });
        }
    }
    // The busy block has closed by now, so the pointer is back before the error box appears.
    if (failure)
        reportPrintError(*failure, PrintDataCancelled);
}

std::unique_ptr<PlotPageForm> PrintCommands::buildPlotPage(std::optional<QString> *failure)
{
    const DataSetWindow *window = m_session.window();
    // With no window the page gets an empty point list, and plotPageContent decides whether there
    // is still a plot.
    const std::optional<PlotPageContent> content = plotPageContent(
        *m_context.state, window ? window->chartPoints() : QList<QPointF>(), m_now());
    if (!content) {
        *failure = QStringLiteral("This data set has no plot");
        return nullptr;
    }
    return std::make_unique<PlotPageForm>(*content);
}

void PrintCommands::printPlot()
{
    const AppContext &context = m_context;
    const PrintChoice choice = choosePrinter(context);
    if (choice.cancelled()) {
        reportPrintError(choice.error, PrintPlotCancelled);
        return;
    }
    std::optional<QString> failure;
    {
        context.status->setInstructions(QStringLiteral("Sending graph data to printer"));
        BusyGuard busy(*context.busy);
        // One page for every copy: they all show the time it was built.
        std::unique_ptr<PlotPageForm> page = buildPlotPage(&failure);
        // When no page was built, the loop does not run and `failure` already holds the no-plot
        // reason.
        for (int copy = 1; copy <= choice.copies && page && !failure; ++copy)
            failure = printPlotJob(*choice.printer, *page);
        // The page is destroyed while the busy pointer is still up, before any status or message.
        page.reset();
        if (!failure) {
            context.status->setInstructions(QStringLiteral("Plot sent to printer"));
            focusDataWindow();
        }
    }
    if (failure)
        reportPrintError(*failure, PrintPlotCancelled);
}

void PrintCommands::exportDataPdf()
{
    const AppContext &context = m_context;
    if (!confirmUncorrected(ExportCancelled))
        return;
    const std::optional<QString> path = askPdfPath(QStringLiteral("Export Data as PDF"));
    if (!path)
        return;
    // The window is looked up after the save dialog, for the same reason as in printData.
    DataSetWindow *window = m_session.window();
    if (!window) {
        reportExportError(NoDataSet, *path);
        return;
    }
    std::optional<QString> failure;
    {
        BusyGuard busy(*context.busy);
        context.status->setInstructions(QStringLiteral("Exporting data to PDF"));
        const DataListing listing = buildDataListing(*context.state, windowCells(window), m_now());
        // The lambda holds the listing by reference; writePdf runs it before this block ends. No
        // beforeFooter is passed, so the status and focus are set below, after the whole document
        // is written.
        failure = writePdf(
            *path, [&listing](QPrinter &printer) { return printListingJob(printer, listing); });
        if (!failure) {
            context.status->setInstructions(QStringLiteral("Data exported to PDF"));
            window->focusDataWindow();
        }
    }
    if (failure) {
        reportExportError(*failure, *path);
        return;
    }
    // The folder is remembered only after a successful write, so a failed export leaves the next
    // save dialog where it was.
    context.files->rememberFolder(*path);
}

void PrintCommands::exportPlotPdf()
{
    const AppContext &context = m_context;
    const std::optional<QString> path = askPdfPath(QStringLiteral("Export Plot as PDF"));
    if (!path)
        return;
    std::optional<QString> failure;
    {
        BusyGuard busy(*context.busy);
        context.status->setInstructions(QStringLiteral("Exporting plot to PDF"));
        std::unique_ptr<PlotPageForm> page = buildPlotPage(&failure);
        // A failed build skips writePdf, and its reason is reported against the chosen path.
        if (page)
            failure = writePdf(
                *path, [&page](QPrinter &printer) { return printPlotJob(printer, *page); });
        if (!failure) {
            context.status->setInstructions(QStringLiteral("Plot exported to PDF"));
            focusDataWindow();
        }
    }
    if (failure) {
        reportExportError(*failure, *path);
        return;
    }
    context.files->rememberFolder(*path);
}
