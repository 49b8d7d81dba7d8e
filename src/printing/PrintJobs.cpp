#include "printing/PrintJobs.h"

#include "datafile/DataFileIO.h"
#include "platform/FileAccess.h"
#include "printing/ListingPainter.h"
#include "printing/PlotPageForm.h"

#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

namespace {

const QString NotStarted = QStringLiteral("The printer could not start the job");
const QString Failed = QStringLiteral("The printer reported an error while printing");
const QString IncompleteDocument
    = QStringLiteral("The PDF document could not be written in full to the temporary folder");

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

std::optional<QString> writePdf(
    const QString &path, const std::function<std::optional<QString>(QPrinter &)> &job)
{
    // A device or a pipe would block the drawing, or be replaced by a file.
    if (const auto problem = FileAccess::notRegularFile(path))
        return problem;
    const QTemporaryDir folder;
    if (!folder.isValid())
        return folder.errorString();
    const QString drawn = folder.filePath(QStringLiteral("document.pdf"));
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(drawn);
        if (const auto failure = job(printer))
            return failure;
    }
    QFile file(drawn);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    const QByteArray document = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return file.errorString();
    // The PDF writer says nothing when its file could not be written in full
    // (the temporary folder's disk filled up): a document ends with its
    // end-of-file mark.
    if (!document.trimmed().endsWith("%%EOF"))
        return IncompleteDocument;
    return writeFileSafely(path, document);
}
