#include "app/ActivityLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

QString ActivityLog::defaultPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    return QDir(folder).filePath(QStringLiteral("ferrodex.log"));
}

ActivityLog::ActivityLog(QString path) : m_path(std::move(path)) {}

void ActivityLog::append(const QString &category, const QString &text)
{
    if (m_path.isEmpty())
        return;
    if (!m_folderReady) {
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        m_folderReady = true;
    }
    QFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    // Line breaks inside a message are kept visible but on one line.
    QString oneLine = text;
    oneLine.replace(QLatin1String("\r"), QLatin1String("\\r"));
    oneLine.replace(QLatin1String("\n"), QLatin1String("\\n"));
    const QString line = QDateTime::currentDateTime().toString(Qt::ISODateWithMs)
        + QLatin1Char(' ') + category + QLatin1String(": ") + oneLine + QLatin1Char('\n');
    file.write(line.toUtf8());
}
