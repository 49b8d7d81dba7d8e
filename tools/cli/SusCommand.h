#pragma once

#include <QStringList>

// ferrodex-cli sus ...: arguments after the group name; returns the exit code.
int runSusCommand(const QStringList &args);
