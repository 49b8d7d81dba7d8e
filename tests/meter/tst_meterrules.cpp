/*
 * Table-driven tests of the meter's pure rules in MeterRules. They cover reading a number out of a
 * reply, judging when a reply is complete and capping its growth, and showing raw bytes. They also
 * cover the wait before a reading, its status text and progress bands, each port's serial device
 * and settings, and the advice given when a device may not be opened. Most cases are rows of a
 * _data slot fetched by the slot of the same name, so a new case is a new row. Several build an
 * AppState in which only the field the rule should read gives the expected value.
 */
#include "app/AppState.h"
#include "app/Settings.h"
#include "meter/MeterRules.h"
#include "platform/DeviceAccess.h"
#include "platform/SerialPort.h"
#include "support/Fakes.h"

#include <QTest>

#include <cmath>

using namespace MeterRules;

class MeterRulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parseReply_data();
    void parseReply();
    void replyCompletion_data();
    void replyCompletion();
    void replyKeptWithinLimit();
    void visibleReply_data();
    void visibleReply();
    void waitLengthTable_data();
    void waitLengthTable();
    void driftTestUsesItsOwnSettings_data();
    void driftTestUsesItsOwnSettings();
    void rangeFactorPerSensor_data();
    void rangeFactorPerSensor();
    void waitStatusText_data();
    void waitStatusText();
    void progressLevels_data();
    void progressLevels();
    void nextBand();
    void portDeviceOfCom();
    void portDeviceSettings();
    void portSettingsText_data();
    void portSettingsText();
    void accessAdviceText_data();
    void accessAdviceText();
};

// Each row is a raw reply as the port delivers it, with the number expected. The rows show that
// only the text before the first CR or LF counts, so a reply that starts with a line end gives
// nothing. They also show that the seven-digit line "1234567" gives 234567.
void MeterRulesTest::parseReply_data()
{
    QTest::addColumn<QByteArray>("reply");
    // NaN: the reply holds no number and is not a reading.
    QTest::addColumn<double>("number");
    const double none = std::nan("");
    QTest::newRow("blanks, CR LF") << QByteArray("  12.3\r\n") << 12.3;
    QTest::newRow("no line end") << QByteArray("  12.3") << 12.3;
    QTest::newRow("LF before CR") << QByteArray("  12.3\n\r") << 12.3;
    QTest::newRow("second line ignored") << QByteArray("  12.3\r\n  45.6\r\n") << 12.3;
    QTest::newRow("CR inside the line") << QByteArray("  12.3\r  99.9\n") << 12.3;
    QTest::newRow("line end first") << QByteArray("\r\n  12.3") << none;
    QTest::newRow("LF first") << QByteArray("\n  12.3\r\n") << none;
    QTest::newRow("seven digits, CR") << QByteArray("1234567\r") << 234567.0;
    QTest::newRow("seven digits") << QByteArray("1234567") << 234567.0;
    QTest::newRow("seven characters") << QByteArray("  123.4\r\n") << 123.4;
    QTest::newRow("negative") << QByteArray(" -12.3\r\n") << -12.3;
    QTest::newRow("negative, long") << QByteArray("  -123.4\r\n") << -123.4;
    QTest::newRow("plus sign") << QByteArray("  +3.5\r\n") << 3.5;
    QTest::newRow("no number") << QByteArray("ERROR!\r\n") << none;
    QTest::newRow("letters") << QByteArray("abcdef") << none;
    QTest::newRow("letters before digits") << QByteArray("abc123\r\n") << none;
    QTest::newRow("sign and period only") << QByteArray("  -.  \r\n") << none;
    QTest::newRow("blanks only") << QByteArray("      \r\n") << none;
    QTest::newRow("empty") << QByteArray() << none;
    QTest::newRow("trailing text") << QByteArray("   1.5abc\r\n") << 1.5;
    QTest::newRow("period first") << QByteArray("   .5\r\n") << 0.5;
    QTest::newRow("period last") << QByteArray("   12.\r\n") << 12.0;
    QTest::newRow("zero") << QByteArray("   0.0\r\n") << 0.0;
    QTest::newRow("two periods") << QByteArray("12.3.4\r\n") << 12.3;
    QTest::newRow("whole number") << QByteArray("  1234\r\n") << 1234.0;
    QTest::newRow("garbage bytes") << QByteArray("\xff\xfe\x01\x80?!\r\n") << none;
    QTest::newRow("leading zeros") << QByteArray(" 0012.\r\n") << 12.0;
}

void MeterRulesTest::parseReply()
{
    QFETCH(QByteArray, reply);
    QFETCH(double, number);
    const std::optional<double> parsed = MeterRules::parseReply(reply);
    // NaN compares unequal to itself, so a NaN row is tested through isnan and must give nullopt
    // rather than any value.
    if (std::isnan(number)) {
        QCOMPARE(parsed, std::nullopt);
    } else {
        QVERIFY(parsed);
        QCOMPARE(*parsed, number);
    }
}

// Rows show that a reply counts as complete only with a line end and at least six bytes in all.
// "12.3\r" is five bytes and still waits, "12.3\r\n" is six and is complete, and six bytes with no
// CR or LF also wait.
void MeterRulesTest::replyCompletion_data()
{
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<bool>("complete");
    QTest::newRow("nothing") << QByteArray() << false;
    QTest::newRow("five and a line end") << QByteArray("12.3\r") << false;
    QTest::newRow("six, no line end") << QByteArray("  12.3") << false;
    QTest::newRow("split after the sixth") << QByteArray("  123.") << false;
    QTest::newRow("six with CR") << QByteArray("12.3\r\n") << true;
    QTest::newRow("seven and CR") << QByteArray("  123.4\r") << true;
    QTest::newRow("LF only") << QByteArray("  123.4\n") << true;
}

void MeterRulesTest::replyCompletion()
{
    QFETCH(QByteArray, received);
    QFETCH(bool, complete);
    QCOMPARE(MeterRules::replyComplete(received), complete);
}

void MeterRulesTest::replyKeptWithinLimit()
{
    // A line that never ends: only its last characters are kept, and they still
    // give the number the whole line would give.
    QByteArray reply;
    // 70,000 '#' bytes and then six more, far past the limit, so appendToReply must have dropped
    // bytes from the front.
    for (int i = 0; i < 10000; ++i)
        MeterRules::appendToReply(reply, QByteArray("#######"));
    MeterRules::appendToReply(reply, QByteArray("  12.3"));
    QCOMPARE(reply.size(), MeterRules::ReplyKeepLimit);
    // Only the tail survives: the kept bytes end with one '#' and the six characters of the
    // number, and they still parse as 12.3.
    QVERIFY(reply.endsWith("#  12.3"));
    QCOMPARE(MeterRules::parseReply(reply), std::optional<double>(12.3));
    // Once a line end is in, nothing is dropped.
    reply = QByteArray(300, ' ') + "1.5\r\n";
    MeterRules::appendToReply(reply, QByteArray("more"));
    // 300 blanks, "1.5\r\n" and "more" make 300 + 5 + 4 = 309 bytes, all kept because the line had
    // already ended.
    QCOMPARE(reply.size(), 309);
}

// Rows show bytes outside printable ASCII written as \xNN, tab, CR and LF written as \t, \r and
// \n, and a backslash doubled. Anything past 40 characters is cut to 40, followed by "...".
void MeterRulesTest::visibleReply_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letters") << QByteArray("abcdef") << "abcdef";
    QTest::newRow("line end") << QByteArray("?E#rr*\r\n") << "?E#rr*\\r\\n";
    QTest::newRow("control and high bytes") << QByteArray("\x01\xfe\t\\x") << "\\x01\\xfe\\t\\\\x";
    // The explicit length keeps the NUL and the "b" inside the array; built from the literal
    // alone, the array would stop at "a".
    QTest::newRow("NUL") << QByteArray("a\0b", 3) << "a\\x00b";
    QTest::newRow("long") << QByteArray(50, '#') << QString(40, QLatin1Char('#')) + "...";
}

void MeterRulesTest::visibleReply()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, shown);
    QCOMPARE(MeterRules::visibleReply(reply), shown);
}

// Each sensor row gives a base wait for range 1.0, one for range 0.1 (ten times as long), and an
// SI factor. The expected seconds are base times factor, or the base alone for CGS. For example,
// QM5W in SI at range 0.1 waits 7.5 × 1.27 = 9.525 s.
void MeterRulesTest::waitLengthTable_data()
{
    QTest::addColumn<QString>("sensor");
    QTest::addColumn<QString>("units");
    QTest::addColumn<float>("range");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<bool>("defined");
    struct Row {
        const char *sensor;
        double base1;
        double base01;
        double si;
    };
    const Row rows[] = {
        { "QM5D", 1.2, 12, 1.256 },
        { "QM5L", 0.9, 9, 1.256 },
        { "QM5S", 1.2, 12, 1.256 },
        { "QM5T", 1.2, 12, 1.256 },
        { "QM5F", 0.7, 7, 1.256 },
        { "QM5W", 0.75, 7.5, 1.27 },
        { "DriftTest - QM5W", 1.2, 12, 1.256 },
        { "", 1.2, 12, 1.256 },
    };
    for (const Row &r : rows) {
        const QString s = QString::fromLatin1(r.sensor);
        QTest::addRow("%s SI 1.0", r.sensor) << s << "SI" << 1.0f << r.base1 * r.si << true;
        QTest::addRow("%s SI 0.1", r.sensor) << s << "SI" << 0.1f << r.base01 * r.si << true;
        QTest::addRow("%s CGS 1.0", r.sensor) << s << "CGS" << 1.0f << r.base1 << true;
        QTest::addRow("%s CGS 0.1", r.sensor) << s << "CGS" << 0.1f << r.base01 << true;
        // A range that is neither 1.0 nor 0.1 leaves the wait undefined, with 0 seconds.
        QTest::addRow("%s range 0.5", r.sensor) << s << "SI" << 0.5f << 0.0 << false;
    }
    QTest::newRow("QM5W SI 0.1 is 9.525") << "QM5W"
                                          << "SI" << 0.1f << 9.525 << true;
    QTest::newRow("QM5D SI 1.0 is 1.5072") << "QM5D"
                                           << "SI" << 1.0f << 1.5072 << true;
    // Only "CGS" drops the SI factor.
    QTest::newRow("units not CGS") << "QM5T"
                                   << "cgs" << 1.0f << 1.5072 << true;
    QTest::newRow("range 0") << "QM5T"
                             << "SI" << 0.0f << 0.0 << false;
}

void MeterRulesTest::waitLengthTable()
{
    QFETCH(QString, sensor);
    QFETCH(QString, units);
    QFETCH(float, range);
    QFETCH(double, seconds);
    QFETCH(bool, defined);
    const WaitLength wait = waitLength(sensor, units, range);
    QCOMPARE(wait.seconds, seconds);
    QCOMPARE(wait.defined, defined);
}

// waitLength(state) reads units and range from the fields of the active sensor. QM5L is set to CGS
// at range 0.1, giving 0.9 × 10 = 9.0 s with no factor. The drift test, no sensor, and a name in
// the wrong case all fall back to the drift test's SI at range 1.0 with the 1.2 base: 1.2 × 1.256.
void MeterRulesTest::driftTestUsesItsOwnSettings_data()
{
    QTest::addColumn<QString>("sensor");
    QTest::addColumn<double>("seconds");
    QTest::newRow("QM5L itself") << "QM5L" << 9.0;
    QTest::newRow("drift test of QM5L") << "DriftTest - QM5L" << 1.2 * 1.256;
    QTest::newRow("no data set") << "" << 1.2 * 1.256;
    QTest::newRow("unknown text") << "qm5l" << 1.2 * 1.256;
}

void MeterRulesTest::driftTestUsesItsOwnSettings()
{
    QFETCH(QString, sensor);
    QFETCH(double, seconds);
    AppState state;
    state.QM5LUnits = QStringLiteral("CGS");
    state.QM5LRange = 0.1f;
    state.DTUnits = QStringLiteral("SI");
    state.DTRange = 1.0f;
    state.ActiveSensor = sensor;
    QCOMPARE(waitLength(state).seconds, seconds);
}

void MeterRulesTest::rangeFactorPerSensor_data()
{
    QTest::addColumn<QString>("sensor");
    QTest::addColumn<QString>("field");
    QTest::newRow("QM5D") << "QM5D"
                          << "QM5DRange";
    QTest::newRow("QM5L") << "QM5L"
                          << "QM5LRange";
    QTest::newRow("QM5S") << "QM5S"
                          << "QM5SRange";
    QTest::newRow("QM5T") << "QM5T"
                          << "QM5TRange";
    QTest::newRow("QM5F") << "QM5F"
                          << "QM5FRange";
    QTest::newRow("QM5W") << "QM5W"
                          << "QM5WRange";
    // A drift test and an empty sensor name both read DTRange.
    QTest::newRow("drift test") << "DriftTest - QM5D"
                                << "DTRange";
    QTest::newRow("nothing open") << ""
                                  << "DTRange";
}

void MeterRulesTest::rangeFactorPerSensor()
{
    QFETCH(QString, sensor);
    QFETCH(QString, field);
    // Only the field that should be used holds 0.1; every other range is 1.0.
    AppState state;
    state.ActiveSensor = sensor;
    // The two arrays pair up by index. A field added to one must go in the other at the same
    // place, and the loop count of 7 must be raised.
    float *fields[] = { &state.QM5DRange, &state.QM5LRange, &state.QM5SRange, &state.QM5TRange,
        &state.QM5FRange, &state.QM5WRange, &state.DTRange };
    const char *names[] = { "QM5DRange", "QM5LRange", "QM5SRange", "QM5TRange", "QM5FRange",
        "QM5WRange", "DTRange" };
    for (int i = 0; i < 7; ++i)
        *fields[i] = field == QLatin1String(names[i]) ? 0.1f : 1.0f;
    // A result of 0.1 shows the rule read the named field, since every other range holds 1.0.
    QCOMPARE(rangeFactor(state), 0.1);
    // The reading of the documented example: 12.3 on range 0.1 is exactly 1.23.
    QCOMPARE(*MeterRules::parseReply("  12.3\r\n") * rangeFactor(state), 12.3 * 0.1);
}

// Seconds are shown to one decimal, halves rounded up and a zero decimal dropped, with the given
// separator in place of the point. For example, 12 × 1.256 = 15.072 gives "15.1", 0.75 × 1.27 =
// 0.9525 gives "1", and 0.75 gives "0.8".
void MeterRulesTest::waitStatusText_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("text");
    QTest::newRow("QM5D SI 1.0") << 1.2 * 1.256 << "."
                                 << "1.5";
    QTest::newRow("QM5D SI 0.1") << 12 * 1.256 << "."
                                 << "15.1";
    QTest::newRow("QM5W SI 0.1") << 7.5 * 1.27 << "."
                                 << "9.5";
    QTest::newRow("QM5W SI 1.0 rounds to whole") << 0.75 * 1.27 << "."
                                                 << "1";
    QTest::newRow("half goes up") << 0.75 << "."
                                  << "0.8";
    QTest::newRow("whole number") << 12.0 << "."
                                  << "12";
    QTest::newRow("no wait") << 0.0 << "."
                             << "0";
    QTest::newRow("QM5F SI 0.1") << 7 * 1.256 << "."
                                 << "8.8";
    QTest::newRow("comma") << 7.5 * 1.27 << ","
                           << "9,5";
    QTest::newRow("comma, whole") << 12.0 << ","
                                  << "12";
}

void MeterRulesTest::waitStatusText()
{
    QFETCH(double, seconds);
    QFETCH(QString, separator);
    QFETCH(QString, text);
    // waitStatusText wraps the same number as "Waiting <seconds> s <what>".
    QCOMPARE(waitSecondsText(seconds, separator), text);
    QCOMPARE(
        MeterRules::waitStatusText(seconds, separator, QStringLiteral("for QM5 meter to zero")),
        QStringLiteral("Waiting ") + text + QStringLiteral(" s for QM5 meter to zero"));
}

// progressLevel(percent, level) returns the new level. It steps up one band (1 to 10, then by tens
// to 100) only when percent lies inside the band that follows the current level; otherwise it
// keeps the level. Level 1 at 19% stays 1 because 19 already starts the band after 10. Level 90 at
// 100% stays 90 because 100's band ends at 99. Level 0 never moves.
void MeterRulesTest::progressLevels_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("next");
    QTest::newRow("before the first band") << 9 << 1 << 1;
    QTest::newRow("first band starts") << 10 << 1 << 10;
    QTest::newRow("first band ends") << 18 << 1 << 10;
    QTest::newRow("a band skipped stays") << 19 << 1 << 1;
    QTest::newRow("10 -> 20") << 19 << 10 << 20;
    QTest::newRow("20 -> 30") << 28 << 20 << 30;
    QTest::newRow("30 -> 40") << 45 << 30 << 40;
    QTest::newRow("40 -> 50") << 46 << 40 << 50;
    QTest::newRow("50 -> 60") << 63 << 50 << 60;
    QTest::newRow("60 -> 70") << 71 << 60 << 70;
    QTest::newRow("70 -> 80") << 72 << 70 << 80;
    QTest::newRow("80 -> 90") << 88 << 80 << 90;
    QTest::newRow("90 -> 100") << 89 << 90 << 100;
    QTest::newRow("last band ends") << 99 << 90 << 100;
    QTest::newRow("past the table") << 100 << 90 << 90;
    QTest::newRow("same band again") << 15 << 10 << 10;
    QTest::newRow("idle stays idle") << 50 << 0 << 0;
}

void MeterRulesTest::progressLevels()
{
    QFETCH(int, percent);
    QFETCH(int, level);
    QFETCH(int, next);
    QCOMPARE(progressLevel(percent, level), next);
}

void MeterRulesTest::nextBand()
{
    // nextBandPercent gives the percent at which the band after a level starts. There is none
    // after the last level or for the idle level 0.
    QCOMPARE(nextBandPercent(1), std::optional<int>(10));
    QCOMPARE(nextBandPercent(10), std::optional<int>(19));
    QCOMPARE(nextBandPercent(60), std::optional<int>(64));
    QCOMPARE(nextBandPercent(90), std::optional<int>(89));
    QCOMPARE(nextBandPercent(100), std::nullopt);
    QCOMPARE(nextBandPercent(0), std::nullopt);
    // A wake-up at a band's first moment lands in the band, not a rounding error
    // before it.
    const double length = 7.5 * 1.27;
    for (int p : { 10, 19, 28, 37, 46, 55, 64, 72, 81, 89 })
        QCOMPARE(progressPercent(5.0 + length * p / 100.0, 5.0, length), p);
}

void MeterRulesTest::portDeviceOfCom()
{
    AppState state;
    state.ComDevice1 = QStringLiteral("/dev/a");
    state.ComDevice2 = QStringLiteral("/dev/b");
    state.ComDevice3 = QStringLiteral("/dev/c");
    state.ComDevice4 = QStringLiteral("/dev/d");
    // Com numbers 1 to 4 pick ComDevice1 to ComDevice4; 0 and 5 give an empty string.
    QCOMPARE(portDevice(state, 1), QStringLiteral("/dev/a"));
    QCOMPARE(portDevice(state, 2), QStringLiteral("/dev/b"));
    QCOMPARE(portDevice(state, 3), QStringLiteral("/dev/c"));
    QCOMPARE(portDevice(state, 4), QStringLiteral("/dev/d"));
    QCOMPARE(portDevice(state, 0), QString());
    QCOMPARE(portDevice(state, 5), QString());
}

void MeterRulesTest::portDeviceSettings()
{
    // Kept beside the 47 keys of the table, loaded and saved with them.
    QCOMPARE(int(settingKeys().size()), 47);
    QStringList names;
    // portDeviceKeys yields the four ComDevice keys in order, apart from the 47-key table.
    for (const SettingKey &k : portDeviceKeys())
        names.append(QString::fromLatin1(k.key));
    QCOMPARE(names, QStringList({ "ComDevice1", "ComDevice2", "ComDevice3", "ComDevice4" }));

    // Loading from an empty store puts defaults in all four device fields, including one cleared
    // beforehand. ComDevice1 to ComDevice4 become /dev/ttyS0 to /dev/ttyS3, and the loaded Com
    // picks /dev/ttyS1.
    MemorySettingsStore empty;
    AppState state;
    state.ComDevice2.clear();
    LoadAllSettings(state, empty);
    QCOMPARE(state.ComDevice1, QStringLiteral("/dev/ttyS0"));
    QCOMPARE(state.ComDevice4, QStringLiteral("/dev/ttyS3"));
    QCOMPARE(portDevice(state, state.Com), QStringLiteral("/dev/ttyS1"));

    // A long by-id path must come back unchanged through a save and a reload.
    state.ComDevice3 = QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R-if00-port0");
    MemorySettingsStore store;
    SaveAllSettings(state, store);
    QCOMPARE(store.values.value(QStringLiteral("ComDevice3")), state.ComDevice3);
    AppState reloaded;
    LoadAllSettings(reloaded, store);
    QCOMPARE(reloaded.ComDevice3, state.ComDevice3);
}

// The text is baud, parity, data bits and stop bits separated by commas. Stop bits come back
// doubled as halfStopBits, so "1.5" gives 3, and a lower-case parity letter is accepted.
void MeterRulesTest::portSettingsText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("dataBits");
    QTest::addColumn<int>("halfStopBits");
    QTest::newRow("1200") << PortSettings1200 << true << 1200 << 7 << 4;
    QTest::newRow("9600") << PortSettings9600 << true << 9600 << 8 << 4;
    QTest::newRow("one and a half") << "4800,e,8,1.5" << true << 4800 << 8 << 3;
    // Each invalid row breaks one part: too few parts, a baud that is not a number, parity X, nine
    // data bits, or three stop bits.
    QTest::newRow("too few parts") << "1200,N,7" << false << 0 << 0 << 0;
    QTest::newRow("baud not a number") << "fast,N,8,1" << false << 0 << 0 << 0;
    QTest::newRow("parity") << "1200,X,8,1" << false << 0 << 0 << 0;
    QTest::newRow("data bits") << "1200,N,9,1" << false << 0 << 0 << 0;
    QTest::newRow("stop bits") << "1200,N,8,3" << false << 0 << 0 << 0;
}

void MeterRulesTest::portSettingsText()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    const auto parsed = parsePortSettings(text);
    QCOMPARE(parsed.has_value(), valid);
    // Invalid rows carry zeros that are never fetched or compared.
    if (!valid)
        return;
    QFETCH(int, baud);
    QFETCH(int, dataBits);
    QFETCH(int, halfStopBits);
    QCOMPARE(parsed->baud, baud);
    QCOMPARE(parsed->dataBits, dataBits);
    QCOMPARE(parsed->halfStopBits, halfStopBits);
}

// The advice depends on two flags. A group that may open the device, not joined since login, gives
// a usermod line naming that group. A group joined after the session began asks only for logging
// out and in. A group that may not open the device sends the user to the administrator.
void MeterRulesTest::accessAdviceText_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<bool>("groupMayOpen");
    QTest::addColumn<bool>("joinedSinceLogin");
    QTest::addColumn<QString>("advice");
    QTest::newRow("join the group") << "dialout" << true << false
                                    << "/dev/ttyUSB0: permission denied. Add your user to the "
                                       "'dialout' group (sudo usermod -aG dialout alice) and "
                                       "log in again.";
    QTest::newRow("the device's own group") << "uucp" << true << false
                                            << "/dev/ttyUSB0: permission denied. Add your user "
                                               "to the 'uucp' group (sudo usermod -aG uucp "
                                               "alice) and log in again.";
    QTest::newRow("joined after logging in")
        << "dialout" << true << true
        << "/dev/ttyUSB0: permission denied. alice joined the 'dialout' group after this "
           "session began: log out and log in again.";
    // Joining a group that may not read and write the device would not help.
    QTest::newRow("no group to join") << "root" << false << false
                                      << "/dev/ttyUSB0: permission denied. Ask your "
                                         "administrator to let alice read and write it.";
}

void MeterRulesTest::accessAdviceText()
{
    QFETCH(QString, group);
    QFETCH(bool, groupMayOpen);
    QFETCH(bool, joinedSinceLogin);
    QFETCH(QString, advice);
    DeviceAccessDenial denial;
    denial.user = QStringLiteral("alice");
    denial.group = group;
    denial.groupMayOpen = groupMayOpen;
    denial.joinedSinceLogin = joinedSinceLogin;
    // Every row's advice begins with the device path and "permission denied.".
    QCOMPARE(accessAdvice(QStringLiteral("/dev/ttyUSB0"), denial), advice);
}

QTEST_GUILESS_MAIN(MeterRulesTest)
#include "tst_meterrules.moc"
