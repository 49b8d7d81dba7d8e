/*
 * Creates one PrintCommands shared by the four menu handlers. Each lambda holds a shared_ptr, so
 * the commands live as long as any handler stays installed on the window.
 */
#include "printing/PrintingWiring.h"

#include "app/MainWindow.h"
#include "printing/PrintCommands.h"

#include <memory>

void installPrintCommands(MainWindow &window, std::function<QDateTime()> now)
{
    auto commands
        = std::make_shared<PrintCommands>(window.session(), window.context(), std::move(now));
    window.setCommand(Command::PrintData, [commands] { commands->printData(); });
    window.setCommand(Command::PrintPlot, [commands] { commands->printPlot(); });
    window.setCommand(Command::ExportDataPdf, [commands] { commands->exportDataPdf(); });
    window.setCommand(Command::ExportPlotPdf, [commands] { commands->exportPlotPdf(); });
}
