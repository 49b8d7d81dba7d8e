#include "datafile/DataFileWiring.h"

#include "app/MainWindow.h"

void installDataFileCommands(MainWindow &)
{
}
