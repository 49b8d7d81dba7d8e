#include "datafile/DataFileIO.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

std::optional<QString> writeFileSafely(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // Never fall back to writing over the target in place: the old file must
    // survive a failure.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    // commit() can report success after a failed final flush, so every write is
    // checked and the flush is done (and checked) before committing.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    if (!file.commit())
        return file.errorString();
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
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly)) {
        DataFileContent failed;
        failed.outcome = ReadOutcome::HeaderError;
        return failed;
    }
    const QByteArray bytes = file.read(MaxDataFileBytes);
    const bool readFailed = file.error() != QFileDevice::NoError;
    file.close();
    if (readFailed) {
        DataFileContent failed;
        failed.outcome = ReadOutcome::HeaderError;
        return failed;
    }
    return parseDataFile(bytes, state);
}
