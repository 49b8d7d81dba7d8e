#pragma once

#include "printing/DataListing.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class PlotPageForm;
class QPrinter;

// One print job on a printer: begun, drawn and ended, which sends it. Each
// returns the reason of a failure, or nothing; a failed job is not sent.

// The data listing in the printer's default font (see paintListing).
std::optional<QString> printListingJob(
    QPrinter &printer, const DataListing &listing, const std::function<void()> &beforeFooter = {});
// The plot page, scaled to the printable area.
std::optional<QString> printPlotJob(QPrinter &printer, PlotPageForm &page);

// A printer that writes a PDF file at `path`, with the page size and margins the
// print dialog's printers start with, so that it gets the pages a printer gets.
// No printer, and the system's description of the problem, when the file cannot
// be written there.
struct PdfPrinter {
    std::shared_ptr<QPrinter> printer;
    QString error;
};
PdfPrinter pdfPrinter(const QString &path);
