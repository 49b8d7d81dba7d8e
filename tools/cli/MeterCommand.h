#pragma once

#include <QStringList>

// ferrodex-cli meter ...: arguments after the group name; returns the exit code.
int runMeterCommand(const QStringList &args);
