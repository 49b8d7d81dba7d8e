#pragma once

#include <QDateTime>

#include <functional>

class MainWindow;

// Installs the File menu's Print Data, Print Plot, Export Data as PDF and Export
// Plot as PDF. `now` gives the date and time printed in the footers (the system
// clock when not given).
void installPrintCommands(MainWindow &window, std::function<QDateTime()> now = {});
