#pragma once

#include <QIcon>

// The application's icon, the one the desktop entry names (ferrodex), in every
// size drawn for it. Built into the program, so it shows without an installed
// icon theme.
QIcon applicationIcon();

// Gives every window the application icon and tells the desktop which entry
// (ferrodex.desktop) the windows belong to, so the task bar and the window
// switcher show the icon and name of the installed entry.
void installApplicationIcon();
