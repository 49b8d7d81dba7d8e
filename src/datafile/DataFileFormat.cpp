#include "datafile/DataFileFormat.h"

#include "app/NumberText.h"
#include "datafile/Windows1252.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

template <class... Ts> struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

const std::vector<FileParameter> &parameters(DataSection section)
{
    return sensorInfo(section).fileParameters;
}

const std::vector<SensorColumn> &columns(DataSection section)
{
    return sensorInfo(section).columns;
}

// --- writing ---

// A real or flag setting as file text: the general number text with
// LocaleSeparator, then the file-write separator.
QString settingValue(const AppState &state, float value)
{
    return ToFileText(state, NumberText::general(value, state.LocaleSeparator));
}

QString settingValue(const AppState &state, qint16 value)
{
    return ToFileText(state, QString::number(value));
}

QString settingValue(const AppState &state, const SettingField &field)
{
    return std::visit(
        Overloaded { [&](float AppState::*f) { return settingValue(state, state.*f); },
            [&](qint16 AppState::*f) { return settingValue(state, state.*f); },
            [&](QString AppState::*f) { return state.*f; } },
        field);
}

// True when `text` is already what formatting its number with `format` gives:
// an optional minus (not before a zero), one digit or more without leading
// zeros, the separator and exactly the format's decimals, fifteen digits at
// most (so the number it reads as has these same shortest digits). The cells
// of a table almost always are, and formatting costs far more than this test.
bool alreadyFormatted(const QString &text, NumberFormat format, const QString &separator)
{
    if (separator.size() != 1)
        return false;
    const QChar point = separator.front();
    const qsizetype size = text.size();
    qsizetype i = 0;
    const bool negative = size > 0 && text[0] == QLatin1Char('-');
    if (negative)
        ++i;
    const qsizetype intStart = i;
    while (i < size && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'))
        ++i;
    const qsizetype intDigits = i - intStart;
    if (intDigits == 0 || (intDigits > 1 && text[intStart] == QLatin1Char('0')))
        return false;
    if (format.decimals > 0) {
        if (i >= size || text[i] != point)
            return false;
        ++i;
    }
    const qsizetype fracStart = i;
    while (i < size && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'))
        ++i;
    if (i != size || i - fracStart != format.decimals || intDigits + format.decimals > 15)
        return false;
    if (negative) {
        // "-0.0" is written without its minus.
        bool nonZero = false;
        for (qsizetype k = intStart; k < size; ++k)
            nonZero = nonZero || (text[k] != QLatin1Char('0') && text[k] != point);
        return nonZero;
    }
    return true;
}

// A cell in number form written as a number of the column's format; a cell that
// is not a number (empty, "-", "?") keeps its text.
QString formattedCell(const AppState &state, const QString &cell, NumberFormat format)
{
    if (alreadyFormatted(cell, format, state.LocaleSeparator))
        return ToFileText(state, cell);
    QString text = cell;
    if (const auto value = NumberText::toNumber(text, state.LocaleSeparator))
        text = NumberText::format(*value, format, state.LocaleSeparator);
    return ToFileText(state, text);
}

// Cells come in number form, not as shown: the screen separator may have changed
// since a cell was filled, and every number must reach the file with the
// file-write separator.
QString cellField(const AppState &state, const SensorColumn &column, const QString &cell)
{
    switch (column.kind) {
    case ColumnKind::Reference:
        return cell;
    case ColumnKind::Place:
        return ToFileText(state, cell);
    case ColumnKind::Number:
        return formattedCell(state, cell, column.format);
    }
    return cell;
}

// --- reading ---

// The file as a stream of fields. Commas and line ends both end a field; the line
// structure is not checked.
class FieldReader {
public:
    explicit FieldReader(const QByteArray &bytes)
        : m_bytes(bytes)
    { }

    bool atEnd() const { return m_pos >= m_bytes.size(); }

    // The next field's bytes; nothing when the data has ended, or ends inside a
    // quoted field (a file cut short in the middle of its last field).
    std::optional<QByteArray> next()
    {
        const qsizetype size = m_bytes.size();
        if (m_pos >= size)
            return std::nullopt;
        qsizetype p = m_pos;
        while (p < size && isBlank(m_bytes[p]))
            ++p;
        QByteArray field;
        if (p < size && m_bytes[p] == '"') {
            const qsizetype close = m_bytes.indexOf('"', p + 1);
            if (close < 0)
                return std::nullopt;
            field = m_bytes.mid(p + 1, close - p - 1);
            // Whatever stands between the closing quote and the field's end is
            // skipped.
            p = close + 1;
            while (p < size && !endsField(m_bytes[p]))
                ++p;
        } else {
            const qsizetype start = p;
            while (p < size && !endsField(m_bytes[p]))
                ++p;
            qsizetype end = p;
            while (end > start && isBlank(m_bytes[end - 1]))
                --end;
            field = m_bytes.mid(start, end - start);
        }
        // One comma, or one line end (CR LF, CR or LF).
        if (p < size) {
            if (m_bytes[p] == ',') {
                ++p;
            } else if (m_bytes[p] == '\r') {
                ++p;
                if (p < size && m_bytes[p] == '\n')
                    ++p;
            } else {
                ++p;
            }
        }
        m_pos = p;
        return field;
    }

    std::optional<QString> nextText()
    {
        auto field = next();
        if (!field)
            return std::nullopt;
        return Windows1252::decode(*field);
    }

    bool skip(int count)
    {
        for (int i = 0; i < count; ++i)
            if (!next())
                return false;
        return true;
    }

private:
    static bool isBlank(char c) { return c == ' ' || c == '\t'; }
    static bool endsField(char c) { return c == ',' || c == '\r' || c == '\n'; }

    const QByteArray &m_bytes;
    qsizetype m_pos = 0;
};

// A number value of the file turned into a number (file-read separator replaced
// by LocaleSeparator); nothing when it is not one.
std::optional<double> fileNumber(const AppState &state, const QString &text)
{
    return NumberText::toNumber(FromFileText(state, text), state.LocaleSeparator);
}

std::optional<SettingChange> readSetting(
    const AppState &state, const SettingField &field, const QString &text)
{
    return std::visit(
        Overloaded { [&](float AppState::*f) -> std::optional<SettingChange> {
                        const auto value = fileNumber(state, text);
                        if (!value || std::abs(*value) > double(std::numeric_limits<float>::max()))
                            return std::nullopt;
                        return SettingChange(std::pair(f, float(*value)));
                    },
            [&](qint16 AppState::*f) -> std::optional<SettingChange> {
                const auto value = fileNumber(state, text);
                if (!value)
                    return std::nullopt;
                const double rounded = std::round(*value);
                if (rounded < std::numeric_limits<qint16>::min()
                    || rounded > std::numeric_limits<qint16>::max())
                    return std::nullopt;
                return SettingChange(std::pair(f, qint16(rounded)));
            },
            [&](QString AppState::*f) -> std::optional<SettingChange> {
                return SettingChange(std::pair(f, text));
            } },
        field);
}

// A field of a data row in number form.
QString loadedCell(const AppState &state, const SensorColumn &column, const QString &field)
{
    switch (column.kind) {
    case ColumnKind::Reference:
        return field;
    case ColumnKind::Place:
        return FromFileText(state, field);
    case ColumnKind::Number: {
        QString text = FromFileText(state, field);
        if (const auto value = NumberText::toNumber(text, state.LocaleSeparator))
            text = NumberText::format(*value, column.format, state.LocaleSeparator);
        return text;
    }
    }
    return field;
}

} // namespace

bool isProfileSection(DataSection section)
{
    return sensorInfo(section).kind == SensorKind::Profile;
}

DataSection sectionOf(const QString &activeSensor)
{
    return sensorInfo(activeSensor).section;
}

int columnCount(DataSection section)
{
    return sensorInfo(section).columnCount();
}

std::vector<int> readingColumns(DataSection section)
{
    return sensorInfo(section).readingColumns();
}

int DataFileContent::readingCount() const
{
    const std::vector<int> columns = readingColumns(section());
    return int(std::count_if(rows.begin(), rows.end(), [&columns](const auto &row) {
        return std::any_of(columns.begin(), columns.end(),
            [&row](int column) { return !row[size_t(column)].isEmpty(); });
    }));
}

QStringList columnHeadings(DataSection section, const AppState &state)
{
    QStringList headings;
    for (const SensorColumn &column : columns(section)) {
        // A volume-specific QM5D data set keeps the sample volume in its weight
        // column.
        headings.append(column.massSpecificOnly && state.Weight != 1 ? QStringLiteral("Volume")
                                                                     : column.fileHeading);
    }
    return headings;
}

QString sectionErrorText(DataSection section)
{
    // A drift test reports with the QM5D text, whatever sensor it was for.
    const QString code
        = section == DataSection::DriftTest ? SensorCode::QM5D : sensorInfo(section).code;
    return QStringLiteral("File reading error - this data may not be a valid %1 Ferrodex file")
        .arg(code);
}

DataFileLines dataFileLines(
    const AppState &state, const CellText &cells, const QDateTime &writtenAt)
{
    DataFileLines file;
    auto &lines = file.lines;
    lines.append({ DataFile::Identification });
    lines.append({ DataFile::Hyphens });
    lines.append({ writtenAt.toString(QStringLiteral("dd-MM-yyyy hh:mm")), state.DataFilePath,
        DataFile::ProgramVersion });
    lines.append({ DataFile::Hyphens });
    lines.append({ state.BatchReference });
    lines.append({ DataFile::Hyphens });
    lines.append({ QStringLiteral("Sensor"), state.ActiveSensor });

    const DataSection section = sectionOf(state.ActiveSensor);
    const bool massSpecific = state.Weight == 1;
    for (const FileParameter &p : parameters(section)) {
        QString label = QString::fromLatin1(p.label);
        SettingField field = p.field;
        if (section == DataSection::QM5D && field == SettingField(&AppState::Weight)
            && !massSpecific)
            label = QStringLiteral("Volume Correction");
        if (p.containerAmount && !massSpecific) {
            label = QStringLiteral("Container volume");
            field = &AppState::ContainerVolume;
        }
        // The flag is written as the label says, 1 or 0: the reader takes any
        // other number for mass-specific, which a data set whose flag is not 1
        // was not.
        if (field == SettingField(&AppState::Weight)) {
            lines.append({ label, settingValue(state, qint16(massSpecific ? 1 : 0)) });
            continue;
        }
        lines.append({ label, settingValue(state, field) });
    }
    lines.append({ DataFile::Hyphens });
    file.headingLine = int(lines.size());
    lines.append(columnHeadings(section, state));

    const std::vector<SensorColumn> &cols = columns(section);
    const int rowCount = qBound(0, int(state.MeasurementCount), MaxRows);
    // A volume-specific QM5D data set stores the sample volume in every row.
    const QString volume = massSpecific ? QString() : settingValue(state, state.ContainerVolume);
    lines.reserve(lines.size() + rowCount);
    for (int row = 1; row <= rowCount; ++row) {
        QStringList fields;
        fields.reserve(qsizetype(cols.size()));
        for (int c = 0; c < int(cols.size()); ++c) {
            if (!massSpecific && cols[c].massSpecificOnly)
                fields.append(volume);
            else
                fields.append(cellField(state, cols[c], cells(row, c)));
        }
        lines.append(fields);
    }
    return file;
}

QByteArray encodeDataFile(const QList<QStringList> &lines)
{
    qsizetype size = 0;
    for (const QStringList &line : lines) {
        for (const QString &text : line)
            size += text.size() + 3;
        size += 2;
    }
    QByteArray bytes;
    bytes.reserve(size);
    for (const QStringList &line : lines) {
        for (int i = 0; i < line.size(); ++i) {
            if (i > 0)
                bytes.append(',');
            const QString &text = line.at(i);
            bytes.append('"');
            // Plain ASCII without a double quote, by far the most fields, is its
            // own encoding.
            const bool plain = std::all_of(text.cbegin(), text.cend(),
                [](QChar c) { return c.unicode() < 0x80 && c != QLatin1Char('"'); });
            if (plain) {
                for (QChar c : text)
                    bytes.append(char(c.unicode()));
            } else {
                QString quoteless = text;
                quoteless.replace(QLatin1Char('"'), QLatin1Char('\''));
                bytes.append(Windows1252::encode(quoteless));
            }
            bytes.append('"');
        }
        bytes.append("\r\n");
    }
    return bytes;
}

QByteArray dataFileBytes(const AppState &state, const CellText &cells, const QDateTime &writtenAt)
{
    return encodeDataFile(dataFileLines(state, cells, writtenAt).lines);
}

QString DataFileContent::failureText() const
{
    switch (outcome) {
    case ReadOutcome::Ok:
        return QString();
    case ReadOutcome::NotDataFile:
        return DataFile::NotValidText;
    case ReadOutcome::HeaderError:
        return DataFile::OpenErrorText;
    case ReadOutcome::SectionError:
        return sectionErrorText(section());
    }
    return QString();
}

void DataFileContent::applyTo(AppState &state) const
{
    if (outcome != ReadOutcome::Ok && outcome != ReadOutcome::SectionError)
        return;
    state.BatchReference = batchReference;
    state.ActiveSensor = activeSensor;
    for (const SettingChange &change : settings)
        std::visit([&](const auto &p) { state.*(p.first) = p.second; }, change);
    state.MeasurementCount = qint16(qMin(int(rows.size()), MaxRows));
}

CellText DataFileContent::cellText() const
{
    return [this](int row, int column) {
        if (row < 1 || row > int(rows.size()) || column < 0 || column >= 5)
            return QString();
        return rows[size_t(row - 1)][size_t(column)];
    };
}

namespace {

// What parseDataFile reads, without looking for a likely separator.
DataFileContent readContent(const QByteArray &bytes, const AppState &state)
{
    DataFileContent content;
    FieldReader reader(bytes);

    if (reader.atEnd()) {
        content.outcome = ReadOutcome::HeaderError;
        return content;
    }
    // A first field whose quote is never closed is not the identification
    // either.
    const auto first = reader.nextText();
    if (!first || *first != DataFile::Identification) {
        content.outcome = ReadOutcome::NotDataFile;
        return content;
    }
    // Hyphens; date, path and version (none kept); hyphens; the batch reference;
    // hyphens; "Sensor" and the sensor code.
    if (!reader.skip(5)) {
        content.outcome = ReadOutcome::HeaderError;
        return content;
    }
    const auto reference = reader.nextText();
    const bool hyphensAndLabel = reference && reader.skip(2);
    const auto sensor = hyphensAndLabel ? reader.nextText() : std::nullopt;
    if (!sensor) {
        content.outcome = ReadOutcome::HeaderError;
        return content;
    }
    content.batchReference = *reference;
    content.activeSensor = *sensor;
    content.outcome = ReadOutcome::SectionError;

    const DataSection section = sectionOf(content.activeSensor);
    qint16 weight = state.Weight;
    for (const FileParameter &p : parameters(section)) {
        // The label is not checked.
        if (!reader.next())
            return content;
        const auto value = reader.nextText();
        if (!value)
            return content;
        SettingField field = p.field;
        if (p.containerAmount && weight == 0)
            field = &AppState::ContainerVolume;
        auto change = readSetting(state, field, *value);
        if (!change)
            return content;
        if (auto *w = std::get_if<std::pair<qint16 AppState::*, qint16>>(&*change);
            w && w->first == &AppState::Weight) {
            // Any flag but 0 makes the data set mass-specific (the container
            // weight and the sample weights are read); it is kept as 1, the
            // flag the windows and the writer know as mass-specific, so the
            // data set is written back as it was read.
            if (w->second != 0)
                w->second = 1;
            weight = w->second;
        }
        content.settings.push_back(*change);
    }

    const std::vector<SensorColumn> &cols = columns(section);
    if (!reader.skip(1 + int(cols.size())))
        return content;

    while (int(content.rows.size()) < MaxRows && !reader.atEnd()) {
        std::array<QString, 5> row;
        for (int c = 0; c < int(cols.size()); ++c) {
            const auto field = reader.nextText();
            if (!field)
                return content;
            row[c] = loadedCell(state, cols[c], *field);
        }
        if (section == DataSection::QM5D && weight == 0)
            row[1].clear();
        content.rows.push_back(row);
    }
    // Counted, not read, so that a caller can say what was left out. A last row
    // cut short counts when it holds any text (a blank last line does not).
    while (!reader.atEnd()) {
        int fields = 0;
        bool anyText = false;
        for (; fields < int(cols.size()); ++fields) {
            const auto field = reader.next();
            if (!field)
                break;
            anyText = anyText || !field->isEmpty();
        }
        if (fields == int(cols.size()) || anyText)
            ++content.rowsBeyondLimit;
        if (fields < int(cols.size()))
            break;
    }
    content.outcome = ReadOutcome::Ok;
    return content;
}

// How far a section was read: its settings and rows.
size_t progress(const DataFileContent &content)
{
    return content.settings.size() + content.rows.size();
}

} // namespace

DataFileContent parseDataFile(const QByteArray &bytes, const AppState &state)
{
    DataFileContent content = readContent(bytes, state);
    if (content.outcome != ReadOutcome::SectionError)
        return content;
    // A file written where numbers have the other decimal separator stops at
    // its first parameter with a fraction ("0,1" read with "."). Reading it
    // again with the other separator tells that apart from a damaged file.
    AppState other = state;
    other.DecimalSeparatorFileRead = state.DecimalSeparatorFileRead == QLatin1String(",")
        ? QStringLiteral(".")
        : QStringLiteral(",");
    const DataFileContent again = readContent(bytes, other);
    if (progress(again) > progress(content))
        content.likelySeparator = other.DecimalSeparatorFileRead;
    return content;
}
