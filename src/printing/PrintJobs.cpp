#include "printing/PrintJobs.h"

#include "printing/ListingPainter.h"
#include "printing/PlotPageForm.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>

namespace {

const QString NotStarted = QStringLiteral("The printer could not start the job");
const QString Failed = QStringLiteral("The printer reported an error while printing");

std::optional<QString> endJob(QPrinter &printer, QPainter &painter)
{
    const bool ended = painter.end();
    if (!ended || printer.printerState() == QPrinter::Error)
        return Failed;
    return std::nullopt;
}

} // namespace

std::optional<QString> printListingJob(
    QPrinter &printer, const DataListing &listing, const std::function<void()> &beforeFooter)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return NotStarted;
    if (auto failure = paintListing(painter, printer, listing, beforeFooter)) {
        printer.abort();
        painter.end();
        return failure;
    }
    return endJob(printer, painter);
}

std::optional<QString> printPlotJob(QPrinter &printer, PlotPageForm &page)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return NotStarted;
    // The painter's coordinates cover the printable area.
    page.renderPage(painter, QRectF(0, 0, printer.width(), printer.height()));
    return endJob(printer, painter);
}

PdfPrinter pdfPrinter(const QString &path)
{
    PdfPrinter result;
    const QFileInfo info(path);
    // Opening a device or a pipe could block or replace it with a file.
    if (info.exists() && !info.isFile()) {
        result.error = QStringLiteral("Not a regular file");
        return result;
    }
    // The PDF writer says nothing about why it cannot write; the file system does.
    QFile probe(path);
    if (!probe.open(QIODevice::WriteOnly)) {
        result.error = probe.errorString();
        return result;
    }
    probe.close();
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    result.printer = std::move(printer);
    return result;
}
