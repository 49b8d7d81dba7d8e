#pragma once

#include <QString>

// Plain-text activity log for support and diagnosis: one timestamped line per
// status text, message box and meter trace entry. Writing it never disturbs the
// application: failures are ignored, and a log path that is not a regular file
// (a named pipe, a device) is not written at all.
class ActivityLog {
public:
    // The default file: ferrodex.log in the per-user application data folder.
    static QString defaultPath();
    // The size at which the log is moved to its previous file and begun anew.
    static constexpr qint64 DefaultRotateSize = 4 * 1024 * 1024;

    explicit ActivityLog(QString path, qint64 rotateSize = DefaultRotateSize);
    // Appends one line. Line breaks and other characters that are not printable
    // (bytes from the meter among them) are written as escapes, so the log stays
    // one line per entry and plain text: "\r", "\n", "\t", "\x1B", "\u{200B}".
    void append(const QString &category, const QString &text);
    QString path() const { return m_path; }
    // The file the log moves to once it reaches the rotate size: the path with
    // ".1" added. An older previous file is replaced.
    QString previousPath() const { return m_path + QStringLiteral(".1"); }

    // The text as append writes it.
    static QString escaped(const QString &text);

private:
    void rotateIfFull();

    QString m_path;
    qint64 m_rotateSize;
    bool m_folderReady = false;
};
