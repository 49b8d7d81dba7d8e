#pragma once

#include <QStringList>

// ferrodex-cli sus ...: arguments after the group name; returns the exit code.
int runSusCommand(const QStringList &args);

// True when the command draws pages (print --pdf, plot): it then needs a widgets
// application, which main() creates before running it.
bool susCommandDrawsPages(const QStringList &args);
