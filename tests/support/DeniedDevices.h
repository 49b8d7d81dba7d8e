#pragma once

#include <QList>
#include <QString>

// Device nodes the user running the test may not open: owner root, mode 0660,
// of a group the user is not in, as a serial port of the group dialout is to a
// user outside it. tests/run-unprivileged.sh --denied-devices makes them before
// it runs a test as the user nobody.
struct DeniedDevice {
    QString group;
    QString path;
};

// The nodes made for this run; none when the test does not run that way.
QList<DeniedDevice> deniedDevices();

// Why a test of such a node is skipped, when there are none.
extern const char *const NoDeniedDevices;
