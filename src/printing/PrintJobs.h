#pragma once

#include "printing/DataListing.h"

#include <QString>

#include <functional>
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

// One job drawn on a printer that writes a PDF document, with the page size and
// margins the print dialog's printers start with, so that it gets the pages a
// printer gets; `job` is printListingJob or printPlotJob. The document is drawn
// into a temporary file and written to `path` only once the job has ended and
// the document is complete, the way a data file is saved (writeFileSafely): a
// failure leaves a file already at `path` as it was. Returns the reason of a
// failure, or nothing.
std::optional<QString> writePdf(
    const QString &path, const std::function<std::optional<QString>(QPrinter &)> &job);
