#pragma once

#include "app/AppState.h"
#include "app/SensorInfo.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <variant>
#include <vector>

// The ".sus" data file: a common header, the settings of the sensor that took the
// data and its table, every field a quoted Windows-1252 text, CR LF after every
// line. Writing turns the state record and the open window's table into bytes;
// reading is a pure function of the bytes and the separators in the state record,
// so the command-line tool and the fuzzer use it without a window or a file.

// A data cell of the open data set in number form: rows from 1, columns from 0;
// numbers with LocaleSeparator, other texts as they are. Measurement windows hand
// over their DataSetModel (cellText); the rows read from a file are in this form
// too (DataFileContent::cellText).
using CellText = std::function<QString(int row, int column)>;

namespace DataFile {
// The first field of every data file, compared exactly when reading.
inline const QString Identification = QStringLiteral("Kestrand Instruments Ferrodex File");
// The separator line's one field.
inline const QString Hyphens = QString(62, QLatin1Char('-'));
// The third field of header line 3.
inline const QString ProgramVersion
    = QStringLiteral("Ferrodex 32/") + QStringLiteral(FERRODEX_VERSION);

inline const QString NotValidText = QStringLiteral("This is not a valid Ferrodex file");
inline const QString OpenErrorText = QStringLiteral("File open error");
} // namespace DataFile

// The section a data set is stored in (DataSection, in SensorInfo.h). Any
// ActiveSensor other than the six sensor codes is a drift test.
DataSection sectionOf(const QString &activeSensor);
// The sections of the profile sensors (QM5L, QM5S, QM5W): a place and a value.
bool isProfileSection(DataSection section);
// Fields in each data row (and in the column-heading line).
int columnCount(DataSection section);
// The column-heading line; the QM5D's second heading follows `Weight`.
QStringList columnHeadings(DataSection section, const AppState &state);
// The columns of a data row that hold the meter's readings (a QM5D row has two);
// a row with none of them filled holds no reading, such as a sample's row whose
// measurement was cancelled.
std::vector<int> readingColumns(DataSection section);
// Status line text when a section cannot be read ("File reading error - ...").
QString sectionErrorText(DataSection section);

// Every line of the file as field texts (before quoting and encoding), for the
// data set described by `state` (ActiveSensor, BatchReference, DataFilePath, the
// sensor's settings, MeasurementCount) and the table `cells`. `headingLine` is
// the index of the column-heading line; the data rows follow it.
struct DataFileLines {
    QList<QStringList> lines;
    int headingLine = 0;
};
DataFileLines dataFileLines(
    const AppState &state, const CellText &cells, const QDateTime &writtenAt);

// Quotes, encodes and ends every line with CR LF. A double quote inside a text
// cannot be stored (the reader would end the field there) and becomes an
// apostrophe; a character outside Windows-1252 becomes "?". The windows refuse
// both where references are typed (referenceProblem), so this only guards.
QByteArray encodeDataFile(const QList<QStringList> &lines);

// The whole file as bytes.
QByteArray dataFileBytes(const AppState &state, const CellText &cells, const QDateTime &writtenAt);

enum class ReadOutcome {
    Ok,
    NotDataFile, // first field is not the identification
    HeaderError, // the common header cannot be read (or the file cannot be read)
    SectionError, // a parameter or a data row of the section cannot be read
};

// One setting read from a file, with the field it goes into.
using SettingChange = std::variant<std::pair<float AppState::*, float>,
    std::pair<qint16 AppState::*, qint16>, std::pair<QString AppState::*, QString>>;

// What a data file holds, as far as it could be read.
struct DataFileContent {
    ReadOutcome outcome = ReadOutcome::HeaderError;
    // Empty unless the header was read.
    QString batchReference;
    QString activeSensor;
    // The section's settings read, in file order (up to the failing field).
    std::vector<SettingChange> settings;
    // Complete data rows in number form (number texts with LocaleSeparator,
    // columns as the section's table gives them); index 0 holds row 1. A row
    // cut short by a reading error is not included.
    std::vector<std::array<QString, 5>> rows;
    // Rows that follow the 1500th in the file and were not read (a last row cut
    // short counts as one).
    int rowsBeyondLimit = 0;
    // Why the file could not be opened or read, in the system's words; empty
    // when the bytes were read.
    QString accessProblem;
    // After a section error: the other file-read separator ("." or ","), when
    // the section reads further with it. The file's numbers were then most
    // likely written with that separator. Only the number of a parameter line
    // fails this way (a cell that is not a number is kept as text), so no row
    // has been read. Empty otherwise.
    QString likelySeparator;

    DataSection section() const { return sectionOf(activeSensor); }
    // "This is not a valid Ferrodex file", "File open error", the section's
    // reading error text, or empty when the file was read.
    QString failureText() const;
    // Rows that hold at least one reading.
    int readingCount() const;
    // The rows read as cells: rows from 1, columns from 0; empty outside them.
    // The content must outlive what is returned.
    CellText cellText() const;
    // Puts the file's settings into the state: BatchReference, ActiveSensor, the
    // settings and MeasurementCount (the rows read). The rows themselves stay
    // here: the window that opens the data set takes them from the content.
    // Does nothing when the header was not read.
    void applyTo(AppState &state) const;
};

// Reads a data file's bytes with the state's file-read and locale separators.
// A section that fails is read once more with the other file-read separator, to
// find likelySeparator; what is returned is what the state's separator read.
DataFileContent parseDataFile(const QByteArray &bytes, const AppState &state);
