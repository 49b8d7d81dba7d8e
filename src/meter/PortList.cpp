/*
 * Builds the serial port choices for the setup dialog. availablePortChoices gathers the system's
 * ports through QSerialPortInfo with a description and maker. portChoices puts in front of each
 * port every link in the by-id folder that resolves to it, and marks each entry whose device
 * deviceAccessDenial refuses. The lookups then find a path's description or permission mark by
 * exact path, falling back to the system for unknown paths.
 */
#include "meter/PortList.h"

#include "platform/DeviceAccess.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>

namespace {
// The maker is added in parentheses unless the description already holds it. An empty description
// becomes the maker alone.
QString describe(const QSerialPortInfo &info)
{
    QString text = info.description();
    const QString maker = info.manufacturer();
    if (!maker.isEmpty() && !text.contains(maker))
        text += text.isEmpty() ? maker : QStringLiteral(" (") + maker + QLatin1Char(')');
    return text;
}

// Returns the first choice whose path matches exactly. The pointer is into choices and is only
// good while that list lives unchanged.
const PortChoice *findChoice(const QList<PortChoice> &choices, const QString &path)
{
    for (const PortChoice &choice : choices)
        if (choice.path == path)
            return &choice;
    return nullptr;
}
} // namespace

QList<PortChoice> availablePortChoices()
{
    QList<PortChoice> ports;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        ports.append({ info.systemLocation(), describe(info) });
    return portChoices(ports, QStringLiteral("/dev/serial/by-id"));
}

QList<PortChoice> portChoices(const QList<PortChoice> &ports, const QString &byIdFolder)
{
    QList<PortChoice> choices;
    const QDir byId(byIdFolder);
    // QDir::System is included so that links to device nodes, which are not regular files, are
    // listed. Sorting by name gives a fixed order when several links lead to one port.
    const QFileInfoList links = byId.exists()
        ? byId.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name)
        : QFileInfoList();
    for (const PortChoice &port : ports) {
        const bool noPermission = deviceAccessDenial(port.path).has_value();
        for (const QFileInfo &link : links) {
            // The link is resolved to its target and compared with the port's file, so every link
            // to the port gets its own entry.
            if (QFileInfo(link.canonicalFilePath()) == QFileInfo(port.path))
                choices.append({ link.absoluteFilePath(), port.description, noPermission });
        }
        // The port's own entry always follows its links, so a port with no link appears exactly
        // once.
        choices.append({ port.path, port.description, noPermission });
    }
    return choices;
}

QString portChoiceText(const PortChoice &choice)
{
    return choice.noPermission ? choice.path + QStringLiteral(" (no permission)") : choice.path;
}

QString describePort(const QList<PortChoice> &choices, const QString &path)
{
    const PortChoice *choice = findChoice(choices, path);
    return choice ? choice->description : QString();
}

bool portNoPermission(const QList<PortChoice> &choices, const QString &path)
{
    if (const PortChoice *choice = findChoice(choices, path))
        return choice->noPermission;
    // A path that is not among the choices is checked directly; an empty path is never marked.
    return !path.isEmpty() && deviceAccessDenial(path).has_value();
}
