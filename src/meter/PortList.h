#pragma once

#include <QList>
#include <QString>

// A serial port the system reports, as offered in the port setup.
struct PortChoice {
    QString path; // what the port is opened by: /dev/ttyUSB0, /dev/serial/by-id/..., COM3
    QString description; // "USB-Serial Controller (Prolific)", or empty
};

// The serial ports the system reports, with their description and maker. Where
// /dev/serial/by-id holds a stable name for a port, that name comes first (it
// survives replugging and reboots), then the port's own name.
QList<PortChoice> availablePortChoices();

// The description of `path` among `choices`, or empty.
QString describePort(const QList<PortChoice> &choices, const QString &path);
