#include "datafile/DataFileIO.h"

#include "platform/FileAccess.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

namespace {

// Why a write to `file` failed: the file's own error when it has one, else the
// system's last error.
QString writeFailure(const QFileDevice &file, int systemError)
{
    const QString unknown = QCoreApplication::translate("QIODevice", "Unknown error");
    if (file.error() != QFileDevice::NoError && !file.errorString().isEmpty()
        && file.errorString() != unknown)
        return file.errorString();
    return systemError != 0 ? qt_error_string(systemError) : unknown;
}

// Writes all of `bytes` to `file`, opened unbuffered. A write that stops part
// way (the disk filled up, the file reached the size limit) reports no error;
// the next one, for the rest, fails and names the reason ("No space left on
// device", "File too large"), so writing goes on until done or failed.
std::optional<QString> writeAll(QFileDevice &file, const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        errno = 0;
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0)
            return writeFailure(file, errno);
        done += written;
    }
    errno = 0;
    if (!file.flush())
        return writeFailure(file, errno);
    return std::nullopt;
}

} // namespace

QString fileAccessErrorText(const QString &reason, const QString &path)
{
    return QStringLiteral("File access error ") + reason + QStringLiteral("\r\n\r\n") + path;
}

std::optional<QString> writeFileInPlace(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (const auto failure = FileAccess::open(file, QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failure;
    if (const auto failure = writeAll(file, bytes))
        return failure;
    return FileAccess::syncFile(file);
}

std::optional<QString> writeFileSafely(const QString &path, const QByteArray &bytes)
{
    // QSaveFile would rename its new file over a named pipe or a device node.
    if (const auto problem = FileAccess::notRegularFile(path))
        return problem;
    // No temporary file can be made beside the target (a folder without write
    // permission, or a name with no room for the temporary suffix), but the file
    // itself may be writable: it is emptied and written in place. Found out
    // before QSaveFile starts, which would fail only at its commit on a long name.
    if (FileAccess::cannotCreateBeside(path))
        return writeFileInPlace(path, bytes);
    QSaveFile file(path);
    // Qt's own fallback writes in place on any refusal; ours only where the
    // folder is the obstacle, as found above.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return file.errorString();
    // commit() can report success after a failed final flush, so every write is
    // checked and the flush is done (and checked) before committing.
    if (const auto failure = writeAll(file, bytes)) {
        file.cancelWriting();
        return failure;
    }
    if (!file.commit())
        return file.errorString();
    // The new file is on disk (commit syncs it); its name is in the folder only
    // once the folder is synced too, or a power cut could bring the old file back.
    // QSaveFile replaces the file a symbolic link points to, in that file's folder.
    const QFileInfo written(path);
    const QString target = written.isSymLink() ? written.canonicalFilePath() : path;
    FileAccess::syncFolder(QFileInfo(target).absolutePath());
    return std::nullopt;
}

std::optional<QString> WriteDataFile(
    const QString &path, const AppState &state, const CellText &cells, const QDateTime &writtenAt)
{
    return writeFileSafely(path, dataFileBytes(state, cells, writtenAt));
}

DataFileContent readDataFile(const QString &path, const AppState &state)
{
    QFile file(path);
    if (const auto failure = FileAccess::open(file, QIODevice::ReadOnly)) {
        DataFileContent failed;
        failed.outcome = ReadOutcome::HeaderError;
        failed.accessProblem = *failure;
        return failed;
    }
    const QByteArray bytes = file.read(MaxDataFileBytes);
    if (file.error() != QFileDevice::NoError) {
        DataFileContent failed;
        failed.outcome = ReadOutcome::HeaderError;
        failed.accessProblem = file.errorString();
        return failed;
    }
    file.close();
    return parseDataFile(bytes, state);
}
