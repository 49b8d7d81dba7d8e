#include "printing/PrintingWiring.h"

#include "app/MainWindow.h"
#include "printing/PrintCommands.h"

#include <memory>

void installPrintCommands(MainWindow &window, std::function<QDateTime()> now)
{
    auto commands
        = std::make_shared<PrintCommands>(window.session(), window.context(), std::move(now));
    window.setCommand(QStringLiteral("mnuPrint"), [commands] { commands->printData(); });
    window.setCommand(QStringLiteral("mnuPrintPlot"), [commands] { commands->printPlot(); });
    window.setCommand(QStringLiteral("mnuExportPdf"), [commands] { commands->exportDataPdf(); });
    window.setCommand(
        QStringLiteral("mnuExportPlotPdf"), [commands] { commands->exportPlotPdf(); });
}
