#pragma once

#include <QFile>
#include <QString>

#include <optional>

// Files the program reads and writes on the user's behalf (data files, the
// activity log) are regular files only. Opening a named pipe waits until its other
// end opens, so the window would freeze; reading or writing a device node, or
// replacing one with a new file, is never what the user meant.
namespace FileAccess {

// Why `path` names something other than a regular file ("Not a regular file: a
// named pipe (FIFO)"), or nothing when it is a regular file or does not exist.
// Symbolic links are followed.
std::optional<QString> notRegularFile(const QString &path);

// Opens `file` (its name set) with `mode`: reading, appending, or writing from an
// empty file (WriteOnly, or WriteOnly | Truncate). Writing creates a missing file.
// Anything but a regular file is refused without waiting and without being
// emptied. Returns the description of a failure.
std::optional<QString> open(QFile &file, QIODevice::OpenMode mode);

// Pushes an open file's data to the disk. Returns the description of a failure.
std::optional<QString> syncFile(QFile &file);

// Makes the entries of `folder` (a file renamed into it) survive a power cut.
void syncFolder(const QString &folder);

// True when no new file can be made beside `path` for a reason that does not stop
// `path` itself from being written: the folder is not writable, or the name of a
// temporary file beside it ("name.XXXXXX") is too long.
bool cannotCreateBeside(const QString &path);

// A write past the file-size limit (ulimit -f) raises SIGXFSZ, which ends the
// process: the open data set would be lost. Ignored, the write fails with EFBIG
// and takes the program's ordinary error path. Called first in main().
void ignoreFileSizeSignal();

} // namespace FileAccess
