/*
 * Makes one command object from the window's session, context and clock, and points the four File
 * menu commands at it.
 */
#include "datafile/DataFileWiring.h"

#include "app/MainWindow.h"
#include "datafile/DataFileCommands.h"

#include <memory>

void installDataFileCommands(MainWindow &window, std::function<QDateTime()> now)
{
    // Each lambda keeps a copy of this pointer, so the object lives as long as any installed
    // command holds it.
    auto commands
        = std::make_shared<DataFileCommands>(window.session(), window.context(), std::move(now));
    window.setCommand(Command::Open, [commands] { commands->open(); });
    window.setCommand(Command::Save, [commands] { commands->save(); });
    window.setCommand(Command::SaveAs, [commands] { commands->saveAs(); });
    window.setCommand(Command::ExportCsv, [commands] { commands->exportCsv(); });
}
