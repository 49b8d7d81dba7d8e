#pragma once

#include <QList>
#include <QString>

// A serial port the system reports, as offered in the port setup.
struct PortChoice {
    QString path; // what the port is opened by: /dev/ttyUSB0, /dev/serial/by-id/..., COM3
    QString description; // "USB-Serial Controller (Prolific)", or empty
    // The user may not open the device for reading and writing (a port of the
    // group dialout, the user outside it). Offered all the same, and marked.
    bool noPermission = false;
};

// The serial ports the system reports, with their description and maker. Where
// /dev/serial/by-id holds a stable name for a port, that name comes first (it
// survives replugging and reboots), then the port's own name.
QList<PortChoice> availablePortChoices();

// The choices for `ports` (system locations with their descriptions): each
// port preceded by the names in `byIdFolder` that lead to it, and each marked
// when the user may not open it.
QList<PortChoice> portChoices(const QList<PortChoice> &ports, const QString &byIdFolder);

// How a port list shows a choice: its path, followed by " (no permission)"
// when the user may not open it.
QString portChoiceText(const PortChoice &choice);

// The description of `path` among `choices`, or empty.
QString describePort(const QList<PortChoice> &choices, const QString &path);

// Whether the user may not open `path`: as marked among `choices`, or as the
// system tells for a path that is not among them.
bool portNoPermission(const QList<PortChoice> &choices, const QString &path);
