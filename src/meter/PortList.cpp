#include "meter/PortList.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>

namespace {
QString describe(const QSerialPortInfo &info)
{
    QString text = info.description();
    const QString maker = info.manufacturer();
    if (!maker.isEmpty() && !text.contains(maker))
        text += text.isEmpty() ? maker : QStringLiteral(" (") + maker + QLatin1Char(')');
    return text;
}
} // namespace

QList<PortChoice> availablePortChoices()
{
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    QList<PortChoice> choices;
    const QDir byId(QStringLiteral("/dev/serial/by-id"));
    const QFileInfoList links = byId.exists()
        ? byId.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name)
        : QFileInfoList();
    for (const QSerialPortInfo &info : ports) {
        const QString location = info.systemLocation();
        const QString description = describe(info);
        for (const QFileInfo &link : links) {
            if (QFileInfo(link.canonicalFilePath()) == QFileInfo(location))
                choices.append({ link.absoluteFilePath(), description });
        }
        choices.append({ location, description });
    }
    return choices;
}

QString describePort(const QList<PortChoice> &choices, const QString &path)
{
    for (const PortChoice &choice : choices)
        if (choice.path == path)
            return choice.description;
    return QString();
}
