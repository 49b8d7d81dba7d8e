/*
 * Pure rules for the meter exchange, with no port and no clock. Bytes from the port build up
 * through appendToReply until replyComplete says a whole reply is in. parseReply then reads the
 * number, and visibleReply shows the raw bytes in messages. Wait lengths come from the active
 * sensor's meterWaits and feed the status texts. During the wait, progressPercent feeds
 * progressLevel, and nextBandPercent tells when the next step can happen. The only shared data is
 * the constant Bands table.
 */
#include "meter/MeterRules.h"

#include "app/AppState.h"
#include "app/NumberText.h"
#include "app/SensorInfo.h"
#include "platform/DeviceAccess.h"

#include <cmath>

namespace {
// One step of the progress indicator: a percent range from first to last, both inclusive, that
// lifts the indicator to level, but only from the level previous.
struct Band {
    int first;
    int last;
    int level;
    int previous;
};
// The bands are chained: each previous is the level of the band before it, starting from 1, so the
// indicator climbs one step at a time. Below 10 percent and from 100 percent up, no band matches.
const Band Bands[] = {
    { 10, 18, 10, 1 },
    { 19, 27, 20, 10 },
    { 28, 36, 30, 20 },
    { 37, 45, 40, 30 },
    { 46, 54, 50, 40 },
    { 55, 63, 60, 50 },
    { 64, 71, 70, 60 },
    { 72, 80, 80, 70 },
    { 81, 88, 90, 80 },
    { 89, 99, 100, 90 },
};
} // namespace

QString MeterRules::activeUnits(const AppState &state)
{
    return sensorInfo(state.ActiveSensor).units(state);
}

float MeterRules::activeRange(const AppState &state)
{
    return sensorInfo(state.ActiveSensor).range(state);
}

double MeterRules::rangeFactor(const AppState &state)
{
    // The single-precision range written in full ("0.1") and read back as a
    // double, so a reading of 12.3 on range 0.1 is 1.23 and not 1.2300000183.
    return NumberText::leadingNumber(NumberText::general(activeRange(state), QStringLiteral(".")));
}

// Exact float comparison works because range is single precision and 1.0f and 0.1f are the same
// single-precision values. For example, range 0.1 in SI gives waits.range01 times siFactor. Any
// other range gives 0 seconds and defined false.
MeterRules::WaitLength MeterRules::waitLength(
    const QString &activeSensor, const QString &units, float range)
{
    const MeterWaits &waits = sensorInfo(activeSensor).meterWaits;
    double base;
    if (range == 1.0f)
        base = waits.range1;
    else if (range == 0.1f)
        base = waits.range01;
    else
        return { 0.0, false };
    // Only the exact text "CGS" skips the SI factor; an empty or other units text counts as SI.
    const double factor = units == QLatin1String("CGS") ? 1.0 : waits.siFactor;
    return { base * factor, true };
}

MeterRules::WaitLength MeterRules::waitLength(const AppState &state)
{
    return waitLength(state.ActiveSensor, activeUnits(state), activeRange(state));
}

QString MeterRules::waitSecondsText(double seconds, const QString &separator)
{
    // One decimal means at most one trailing zero to drop. With separator "." the value 2.0
    // formats as "2.0", and the 2 characters ".0" are chopped, giving "2". 15.1 stays as it is.
    QString text = NumberText::format(seconds, NumberFormat { 1 }, separator);
    if (text.endsWith(separator + QLatin1Char('0')))
        text.chop(separator.size() + 1);
    return text;
}

QString MeterRules::waitStatusText(double seconds, const QString &separator, const QString &purpose)
{
    return QStringLiteral("Waiting ") + waitSecondsText(seconds, separator) + QStringLiteral(" s ")
        + purpose;
}

QString MeterRules::slowReplyText(int secondsLeft)
{
    return QStringLiteral("No reply from QM5 meter yet: waiting up to ")
        + QString::number(secondsLeft) + QStringLiteral(" s more");
}

// A negative time left is clamped to 0 first. For example, 19.0 stays 19, 18.2 becomes 19, and 0
// gives 0.
int MeterRules::wholeSecondsLeft(double secondsLeft)
{
    // The allowance keeps a wake-up timed for exactly a whole second from
    // counting the second that has just ended.
    return int(std::ceil(std::max(secondsLeft, 0.0) - 1e-9));
}

bool MeterRules::replyComplete(const QByteArray &received)
{
    // A line end that arrives before six characters does not end the wait: "12\r" has 3 characters
    // and is not yet complete.
    return received.size() >= ReplyLength && (received.contains('\r') || received.contains('\n'));
}

void MeterRules::appendToReply(QByteArray &reply, const QByteArray &bytes)
{
    reply += bytes;
    // Only the newest bytes are kept. Once a line end has arrived, the reply is no longer trimmed.
    if (reply.size() > ReplyKeepLimit && !reply.contains('\r') && !reply.contains('\n'))
        reply = reply.right(ReplyKeepLimit);
}

namespace {
// Whether the leading-number rule finds a number at the start of `line`: blanks,
// an optional sign, then a digit, or a period and a digit.
bool startsWithNumber(const QByteArray &line)
{
    // For example, "  -.5" and "+7" start with a number, while "-.", "." and "e5" do not.
    int i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    if (i < line.size() && (line[i] == '+' || line[i] == '-'))
        ++i;
    auto digitAt = [&](int at) { return at < line.size() && line[at] >= '0' && line[at] <= '9'; };
    return digitAt(i) || (i < line.size() && line[i] == '.' && digitAt(i + 1));
}
} // namespace

std::optional<double> MeterRules::parseReply(const QByteArray &reply)
{
    // The reply is cut at the line feed first, then at the carriage return, so "12\r\n" becomes
    // "12".
    QByteArray line = reply;
    const int lf = line.indexOf('\n');
    if (lf >= 0)
        line.truncate(lf);
    const int cr = line.indexOf('\r');
    if (cr >= 0)
        line.truncate(cr);
    // Keeping the last six characters drops noise in front of the number: "xx  123.4" becomes "
    // 123.4".
    if (line.size() > ReplyLength)
        line = line.right(ReplyLength);
    // leadingNumber is only asked once the line is known to begin with a number. Any other line
    // yields no reading.
    if (!startsWithNumber(line))
        return std::nullopt;
    return NumberText::leadingNumber(QString::fromLatin1(line));
}

QString MeterRules::visibleReply(const QByteArray &reply)
{
    // The limit counts bytes of the reply, not characters of the escaped text, so the output can
    // be longer than 40 characters.
    constexpr int Shown = 40;
    QString text;
    for (int i = 0; i < reply.size() && i < Shown; ++i) {
        const auto c = static_cast<unsigned char>(reply[i]);
        if (c == '\\')
            text += QLatin1String("\\\\");
        else if (c == '\r')
            text += QLatin1String("\\r");
        else if (c == '\n')
            text += QLatin1String("\\n");
        else if (c == '\t')
            text += QLatin1String("\\t");
        else if (c >= 0x20 && c < 0x7f)
            text += QLatin1Char(char(c));
        else
            text += QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'));
    }
    if (reply.size() > Shown)
        text += QLatin1String("...");
    return text;
}

int MeterRules::progressPercent(double now, double start, double length)
{
    // A zero or negative length counts as a wait that is already over.
    if (length <= 0)
        return 100;
    // The small allowance keeps a wake-up timed for exactly a band's start from
    // landing a rounding error short of it.
    return int(std::floor(100.0 * (now - start) / length + 1e-9));
}

int MeterRules::progressLevel(int percent, int level)
{
    // Only the band that holds percent, and whose previous is the current level, moves the
    // indicator. For example, 25 percent at level 10 gives 20, while 25 percent at level 1 stays
    // 1. A caller must therefore sample each band.
    for (const Band &band : Bands)
        if (percent >= band.first && percent <= band.last && level == band.previous)
            return band.level;
    return level;
}

std::optional<int> MeterRules::nextBandPercent(int level)
{
    // For example, level 30 gives 37. Level 100, or a level that is not any band's previous (such
    // as 55), gives empty.
    for (const Band &band : Bands)
        if (band.previous == level)
            return band.first;
    return std::nullopt;
}

QString MeterRules::portDevice(const AppState &state, int com)
{
    switch (com) {
    case 1:
        return state.ComDevice1;
    case 2:
        return state.ComDevice2;
    case 3:
        return state.ComDevice3;
    case 4:
        return state.ComDevice4;
    default:
        return QString();
    }
}

// The cases are tried in order. A group that may not open the device wins over joining the group
// after login, and only then is joining the group suggested.
QString MeterRules::accessAdvice(const QString &device, const DeviceAccessDenial &denial)
{
    const QString start = device + QStringLiteral(": permission denied. ");
    const QString group = QLatin1Char('\'') + denial.group + QLatin1Char('\'');
    if (!denial.groupMayOpen)
        return start + QStringLiteral("Ask your administrator to let ") + denial.user
            + QStringLiteral(" read and write it.");
    if (denial.joinedSinceLogin)
        return start + denial.user + QStringLiteral(" joined the ") + group
            + QStringLiteral(" group after this session began: log out and log in again.");
    return start + QStringLiteral("Add your user to the ") + group
        + QStringLiteral(" group (sudo usermod -aG ") + denial.group + QLatin1Char(' ')
        + denial.user + QStringLiteral(") and log in again.");
}
