#pragma once

#include "datafile/DataFileFormat.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// Data files on disk. A file is open only for the length of one call.

// Writes `bytes` to `path` so that an existing file there is replaced only once
// the whole new file is on disk: a failure at any point leaves the old file as
// it was. Where no temporary file can be made beside it (see
// FileAccess::cannotCreateBeside), the file is written in place instead. Only a
// regular file is written or replaced. Returns the system's description of a
// failure, or nothing.
std::optional<QString> writeFileSafely(const QString &path, const QByteArray &bytes);

// Empties the regular file `path` (made when missing) and writes `bytes` into it.
// A failure part way leaves a partly written file.
std::optional<QString> writeFileInPlace(const QString &path, const QByteArray &bytes);

// The message a failed write of `path` shows: "File access error ", the
// system's description of the failure, two line breaks and the path.
QString fileAccessErrorText(const QString &reason, const QString &path);

// Writes the open data set (see dataFileLines) to `path`. Line 3 carries
// `writtenAt` and DataFilePath. Returns the system's description of a failure
// to create or write the file, or nothing; the caller reports it.
std::optional<QString> WriteDataFile(
    const QString &path, const AppState &state, const CellText &cells, const QDateTime &writtenAt);

// No valid data file comes near this size (1500 rows are read at most), so
// reading stops here rather than loading a large file picked by mistake.
constexpr qint64 MaxDataFileBytes = 64 * 1024 * 1024;

// Reads the data file at `path` (see parseDataFile). A file that cannot be
// opened or read, or is not a regular file, gives ReadOutcome::HeaderError ("File
// open error") with the reason in accessProblem.
DataFileContent readDataFile(const QString &path, const AppState &state);
