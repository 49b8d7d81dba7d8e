#include "datafile/DataFileWiring.h"

#include "app/MainWindow.h"
#include "datafile/DataFileCommands.h"

#include <memory>

void installDataFileCommands(MainWindow &window, std::function<QDateTime()> now)
{
    auto commands
        = std::make_shared<DataFileCommands>(window.session(), window.context(), std::move(now));
    window.setCommand(QStringLiteral("mnuOpen"), [commands] { commands->open(); });
    window.setCommand(QStringLiteral("mnuSave"), [commands] { commands->save(); });
    window.setCommand(QStringLiteral("mnuSaveAs"), [commands] { commands->saveAs(); });
    window.setCommand(QStringLiteral("mnuExportCsv"), [commands] { commands->exportCsv(); });
}
