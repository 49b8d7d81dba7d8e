/*
 * Checks one fuzz input against the data-file reader and writer under all four pairings of
 * file-read and locale separator, and stops at the first pairing that reports a problem. A failed
 * read must come with a text and leave a row count that fits its outcome. A read that succeeds is
 * written back and read again, and the third writing must give the same bytes as the second.
 * writeBack copies the reading state, applies the parsed content and writes with a fixed time and
 * path, so the bytes depend only on the content.
 */
#include "DataFileFuzzCheck.h"

#include "EmptyTablesState.h"
#include "app/AppState.h"
#include "app/NumberText.h"
#include "datafile/DataFileFormat.h"

#include <QDateTime>

namespace {

// In UTC: a local time would be converted through the time zone database on
// every writing.
const QDateTime WrittenAt(QDate(2024, 3, 5), QTime(10, 7), Qt::UTC);

// The state after reading: the cells as a window hands them to the writer (in
// number form, so the rows read as they are) and the file-write separator equal
// to the file-read one.
QByteArray writeBack(const DataFileContent &content, const AppState &reading)
{
    AppState state = reading;
    content.applyTo(state);
    // Writing with the separator the reader expects lets the next parseDataFile call, which gets
    // the same reading state, read the numbers back.
    state.DecimalSeparatorFileWrite = state.DecimalSeparatorFileRead;
    // Fixed, like WrittenAt, so two writings of the same content can differ only through the
    // content.
    state.DataFilePath = QStringLiteral("/data/fuzz.sus");
    return dataFileBytes(state, content.cellText(), WrittenAt);
}

QString checkWith(const QByteArray &bytes, const AppState &reading)
{
    const DataFileContent first = parseDataFile(bytes, reading);
    // Checked before the outcome, so a reader that goes past MaxRows breaks the rule even when it
    // also reports an error.
    if (first.rows.size() > size_t(MaxRows))
        return QStringLiteral("more than %1 rows read").arg(MaxRows);
    if (first.outcome != ReadOutcome::Ok) {
        if (first.failureText().isEmpty())
            return QStringLiteral("a failed read has no text");
        AppState state = reading;
        first.applyTo(state);
        // The rule for a failed read: a section error must leave the count equal to the rows read
        // before it, and any other failure must leave the count the reading state had.
        if (state.MeasurementCount
            != qint16(first.outcome == ReadOutcome::SectionError ? first.rows.size()
                                                                 : reading.MeasurementCount))
            return QStringLiteral("row count does not match the rows read");
        return QString();
    }

    // The first write-back may change the layout, but it must keep the row count and the section.
    const QByteArray once = writeBack(first, reading);
    const DataFileContent second = parseDataFile(once, reading);
    if (second.outcome != ReadOutcome::Ok)
        return QStringLiteral("a written file does not read: ") + second.failureText();
    if (second.rows.size() != first.rows.size())
        return QStringLiteral("row count changed by writing: %1 -> %2")
            .arg(first.rows.size())
            .arg(second.rows.size());
    if (second.section() != first.section())
        return QStringLiteral("section changed by writing");

    // Digits beyond a double's precision can change on the first writing, so the check compares
    // the second and third writings, not the first and second.
    const QByteArray twice = writeBack(second, reading);
    const DataFileContent third = parseDataFile(twice, reading);
    if (third.outcome != ReadOutcome::Ok)
        return QStringLiteral("a rewritten file does not read");
    const QByteArray thrice = writeBack(third, reading);
    // On a mismatch, spaces, commas, quotes and line ends are left as they are so the rows stay
    // readable, while every other unreserved byte is shown as a percent code.
    if (thrice != twice)
        return QStringLiteral("writing is not stable:\n")
            + QString::fromLatin1(twice.toPercentEncoding(" ,\"\r\n")) + QStringLiteral("\n")
            + QString::fromLatin1(thrice.toPercentEncoding(" ,\"\r\n"));
    return QString();
}

} // namespace

QString checkDataFileInput(const QByteArray &bytes)
{
    static const char *const separators[] = { ".", "," };
    // Each pairing starts from its own copy of the shared empty-tables state, and the report names
    // the separators of the first pairing that broke a rule.
    for (const char *fileRead : separators) {
        for (const char *locale : separators) {
            AppState reading = emptyTablesState();
            reading.DecimalSeparatorFileRead = QString::fromLatin1(fileRead);
            reading.LocaleSeparator = QString::fromLatin1(locale);
            const QString problem = checkWith(bytes, reading);
            if (!problem.isEmpty())
                return QStringLiteral("file-read \"%1\", locale \"%2\": %3")
                    .arg(QLatin1String(fileRead), QLatin1String(locale), problem);
        }
    }
    return QString();
}
