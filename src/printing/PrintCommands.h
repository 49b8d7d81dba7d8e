#pragma once

#include "app/AppContext.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class DataSetSession;
class PlotPageForm;
class QPrinter;
struct PlotPageContent;

// The File menu's Print Data and Print Plot, and the PDF exports that write the
// same pages to a file. They reach the outside world through the application's
// context (print and file dialogs, message boxes, busy pointer, status line) and
// the data set through the state record and the session's data-set window.
class PrintCommands {
public:
    // `now` gives the date and time printed in the footers.
    PrintCommands(
        DataSetSession &session, const AppContext &context, std::function<QDateTime()> now = {});

    // mnuPrint: the data listing, once per copy, each copy its own job.
    void printData();
    // mnuPrintPlot: the plot page, once per copy, all copies built at one time.
    void printPlot();
    // mnuExportPdf: the data listing into a PDF file chosen in a save dialog.
    void exportDataPdf();
    // mnuExportPlotPdf: the plot page into a PDF file chosen in a save dialog.
    void exportPlotPdf();

    static const QString PdfFilter;

private:
    // The uncorrected-readings question; false when the user cancelled.
    bool confirmUncorrected(const QString &cancelledStatus);
    void reportPrintError(const QString &description, const QString &cancelledStatus);
    void reportExportError(const QString &description, const QString &path);
    std::optional<QString> askPdfPath(const QString &title);
    // The plot page of the open data set, or nothing for a data set without one.
    std::unique_ptr<PlotPageForm> buildPlotPage(std::optional<QString> *failure);
    void focusDataWindow();

    DataSetSession &m_session;
    AppContext m_context;
    std::function<QDateTime()> m_now;
};
