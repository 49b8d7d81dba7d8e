#pragma once

class MainWindow;

// Installs the File menu's Open, Save and Save As commands.
void installDataFileCommands(MainWindow &window);
