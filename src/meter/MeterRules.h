#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

struct AppState;
struct DeviceAccessDenial;

// The pure rules of the meter exchange: which settings a sensor uses, how long
// the meter is busy after a reset or zero, how a reply reads, and how the
// progress indicator steps. No port, no clock.
namespace MeterRules {

// Seconds allowed for a measure reply to arrive.
constexpr double ReplyTimeout = 20.0;
// Pause between "T" and "MR".
constexpr double MeasurePause = 0.02;
// A measure reply is awaited until it holds at least this many characters.
constexpr int ReplyLength = 6;
// Once ReplyLength characters are in without a line end, the reply's line end is
// awaited this much longer (never past the reply time-out): a line split after
// its sixth character ("  123." then "4\r\n") would otherwise lose its last digit.
// At 1200 baud a character takes about 8 ms, and a USB adapter may hold back the
// end of a line for 16 ms or more.
constexpr double LineEndGrace = 0.1;
// Seconds without a reply after which a measure shows that it is still waiting.
constexpr double SlowReplyAfter = 1.0;
// The most characters kept of a reply that has no line end yet: a line that
// never ends cannot fill memory.
constexpr int ReplyKeepLimit = 256;

// Units and range of the sensor slot `ActiveSensor` selects: the sensor's own for
// the six sensor codes, "DTUnits" and "DTRange" for anything else.
QString activeUnits(const AppState &state);
float activeRange(const AppState &state);

// The factor a meter number is multiplied by: the active range as the decimal
// number the user chose (0.1, not the nearest single-precision value).
double rangeFactor(const AppState &state);

struct WaitLength {
    double seconds = 0;
    // False when the range is neither 1.0 nor 0.1.
    bool defined = true;
};
// How long the meter is busy after a reset or a zero, for a sensor code (any
// other text is a drift test), its units ("CGS" or anything else for SI) and its
// range.
WaitLength waitLength(const QString &activeSensor, const QString &units, float range);
WaitLength waitLength(const AppState &state);

// The wait length as the status line shows it: one decimal, a half going up, no
// trailing zeros, `separator` as decimal separator ("9.5", "2", "15.1").
QString waitSecondsText(double seconds, const QString &separator);
// "Waiting 1.5 s for QM5 meter to zero".
QString waitStatusText(double seconds, const QString &separator, const QString &purpose);
// Status line while a measure waits for a slow meter: "No reply from QM5 meter
// yet: waiting up to 19 s more".
QString slowReplyText(int secondsLeft);
// Whole seconds left of a wait, rounded up: 18.2 s left count as 19.
int wholeSecondsLeft(double secondsLeft);

// True once `received` is a whole measure reply: at least ReplyLength characters
// and a line end (carriage return or line feed).
bool replyComplete(const QByteArray &received);
// Adds `bytes` to the reply received so far. A reply without a line end keeps
// only its last ReplyKeepLimit characters; the number is read from the end of the
// line, so nothing it needs is dropped.
void appendToReply(QByteArray &reply, const QByteArray &bytes);

// The number a measure reply carries: cut at the first line feed, then at the
// first carriage return, keep at most the last six characters, take the leading
// decimal number. Empty when what is left holds none ("abcdef", line noise): such
// a reply is not a reading.
std::optional<double> parseReply(const QByteArray &reply);
// A reply as a message shows it: printable characters as they are, a backslash
// doubled, CR, LF and tab as \r, \n and \t, every other byte as \xHH; at most
// the first 40 characters of the reply, then "...".
QString visibleReply(const QByteArray &reply);

// Whole percent of a wait of `length` seconds started at `start` that has passed
// at `now`.
int progressPercent(double now, double start, double length);
// The progress level after the wait has reached `percent` with the indicator at
// `level`: a band's level when `percent` lies in the band and the indicator shows
// the level before it, otherwise `level` unchanged.
int progressLevel(int percent, int level);
// The first percent of the band that moves the indicator on from `level`, or
// empty when no band follows it.
std::optional<int> nextBandPercent(int level);

// The device of port number `com` (1 to 4); empty for any other number.
QString portDevice(const AppState &state, int com);

// What to do when the user may not open `device`, as one line of a message:
// "/dev/ttyUSB0: permission denied. Add your user to the 'dialout' group (sudo
// usermod -aG dialout alice) and log in again." To log in again when the user
// joined the group after this session began; to ask the administrator when no
// group the user could join may open the device.
QString accessAdvice(const QString &device, const DeviceAccessDenial &denial);

} // namespace MeterRules
