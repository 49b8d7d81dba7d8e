#pragma once

#include <QDateTime>

#include <functional>

class MainWindow;

// Installs the File menu's Open, Save, Save As and Export as CSV commands. `now`
// gives the date and time written into saved files (the system clock when not
// given).
void installDataFileCommands(MainWindow &window, std::function<QDateTime()> now = {});
