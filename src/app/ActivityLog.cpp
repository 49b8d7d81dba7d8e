/*
 * Writes the activity log as one escaped line per entry and moves it aside once it reaches its
 * size limit. Each append makes the folder on first use, rotates if full, opens the file for
 * appending and writes a timestamp, the category and the escaped text as UTF-8. An empty path
 * turns appends into no-ops.
 */
#include "app/ActivityLog.h"

#include "platform/FileAccess.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringView>

QString ActivityLog::defaultPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Without a writable application data location, the log goes into the home folder.
    if (folder.isEmpty())
        folder = QDir::homePath();
    return QDir(folder).filePath(QStringLiteral("ferrodex.log"));
}

ActivityLog::ActivityLog(QString path, qint64 rotateSize)
    : m_path(std::move(path))
    , m_rotateSize(rotateSize)
{ }

QString ActivityLog::escaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (char32_t c : QStringView(text).toUcs4()) {
        if (c == U'\r')
            out += QLatin1String("\\r");
        else if (c == U'\n')
            out += QLatin1String("\\n");
        else if (c == U'\t')
            out += QLatin1String("\\t");
        else if (QChar::isPrint(c))
            out += QString::fromUcs4(&c, 1);
        else if (c <= 0xFF)
            out += QLatin1String("\\x")
                + QStringLiteral("%1").arg(uint(c), 2, 16, QLatin1Char('0')).toUpper();
        else
            out += QStringLiteral("\\u{%1}").arg(QString::number(uint(c), 16).toUpper());
    }
    return out;
}

void ActivityLog::rotateIfFull()
{
    const QFileInfo info(m_path);
    // A missing file, a path that is not a regular file, or a file below the limit is left as it
    // is. Rotation happens on the first append after the size is reached.
    if (!info.isFile() || info.size() < m_rotateSize)
        return;
    const QString previous = previousPath();
    // Only a regular file is replaced by the full log.
    if (QFileInfo::exists(previous) && !QFileInfo(previous).isFile())
        return;
    // The old previous file is removed first because QFile::rename does not overwrite an existing
    // file.
    QFile::remove(previous);
    QFile::rename(m_path, previous);
}

void ActivityLog::append(const QString &category, const QString &text)
{
    if (m_path.isEmpty())
        return;
    // The folder is created at most once per log object, whether or not mkpath succeeded.
    if (!m_folderReady) {
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        m_folderReady = true;
    }
    rotateIfFull();
    QFile file(m_path);
    if (FileAccess::open(file, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    // Each entry is one line: an ISO timestamp with milliseconds, the category, a colon, then the
    // escaped text, which holds no line breaks.
    const QString line = QDateTime::currentDateTime().toString(Qt::ISODateWithMs) + QLatin1Char(' ')
        + category + QLatin1String(": ") + escaped(text) + QLatin1Char('\n');
    file.write(line.toUtf8());
}
