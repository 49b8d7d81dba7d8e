/*
 * Converts numbers to and from text with a chosen decimal separator. Fixed-decimal formatting
 * starts from the shortest std::to_chars fixed text of the value and rounds that decimal string
 * digit by digit, so rounding follows the printed digits rather than the binary value. General
 * formatting rebuilds plain decimal text from Qt's exponent form. Text passing between the screen,
 * print, files and the locale goes through the boundary functions, which swap one separator for
 * another, and reading turns the separator into a period before QLocale::c() converts it.
 */
#include "app/NumberText.h"

#include "app/AppState.h"

#include <charconv>
#include <cmath>

namespace {

QString replaced(QString text, const QString &from, const QString &to)
{
    // A separator setting that is empty, or the same on both sides, never alters the text.
    if (from == to || from.isEmpty())
        return text;
    return text.replace(from, to);
}

// Rounds a plain decimal text ("-12.3456", no exponent) to `decimals` places,
// halves away from zero, and returns it with a period.
QString roundDecimalText(const QString &plain, int decimals)
{
    QString digits = plain;
    bool negative = false;
    if (digits.startsWith(QLatin1Char('-'))) {
        negative = true;
        digits.remove(0, 1);
    }
    int point = digits.indexOf(QLatin1Char('.'));
    QString intPart = point < 0 ? digits : digits.left(point);
    QString fracPart = point < 0 ? QString() : digits.mid(point + 1);
    if (intPart.isEmpty())
        intPart = QStringLiteral("0");

    // Only the first dropped digit decides: with 2 decimals, "1.235" rounds up on its '5' while
    // "1.2349" stays down on its '4'.
    bool roundUp = fracPart.size() > decimals && fracPart.at(decimals) >= QLatin1Char('5');
    // The kept fraction is cut to `decimals` digits and padded with zeros, so "1.5" with 3
    // decimals gives the digit string "1500".
    fracPart = fracPart.left(decimals).leftJustified(decimals, QLatin1Char('0'));
    QString all = intPart + fracPart;
    if (roundUp) {
        // The carry runs leftward through the integer part too: "9.96" to 1 decimal gives "99",
        // which carries to "00" and gains a leading 1, so "100" and finally "10.0".
        int i = all.size() - 1;
        for (; i >= 0; --i) {
            if (all[i] == QLatin1Char('9')) {
                all[i] = QLatin1Char('0');
            } else {
                all[i] = QChar(all[i].unicode() + 1);
                break;
            }
        }
        if (i < 0)
            all.prepend(QLatin1Char('1'));
    }
    // The integer part is everything but the last `decimals` digits, which still holds after a
    // carry has lengthened the string.
    int intLen = all.size() - decimals;
    QString result = all.left(intLen);
    // Drop superfluous leading zeros but keep one digit before the separator.
    while (result.size() > 1 && result.startsWith(QLatin1Char('0')))
        result.remove(0, 1);
    // With 0 decimals no separator is written, so 2.5 gives "3".
    if (decimals > 0)
        result += QLatin1Char('.') + all.mid(intLen);
    bool allZero = true;
    for (QChar c : all)
        allZero = allZero && c == QLatin1Char('0');
    // The sign is dropped when every kept digit is zero, so -0.04 with 1 decimal gives "0.0", not
    // "-0.0".
    if (negative && !allZero)
        result.prepend(QLatin1Char('-'));
    return result;
}

template <typename T> QString shortestFixed(T value)
{
    // Fixed notation of the largest and smallest doubles runs past 300 characters, so the buffer
    // is sized well above that.
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

// A value with at most `significant` significant digits, in plain decimal notation
// (never an exponent) and without trailing zeros. The leading-number rule that reads
// settings back stops at an exponent, so "1e-05" would come back as 1.
QString plainSignificant(double value, int significant)
{
    if (!std::isfinite(value))
        return QString::number(value);
    if (value == 0)
        return QStringLiteral("0");
    // "-1.234560e-05": sign, mantissa digits, exponent.
    QString text = QString::number(value, 'e', significant - 1);
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative)
        text.remove(0, 1);
    const int e = text.indexOf(QLatin1Char('e'));
    QString digits = text.left(e).remove(QLatin1Char('.'));
    const int exponent = text.mid(e + 1).toInt();
    // Trailing mantissa zeros are dropped, keeping at least one digit.
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    QString result;
    // With 7 digits, -1.23456e-05 gives digits "123456" and exponent -5, so "0." plus four zeros:
    // "0.0000123456". An exponent reaching past the digits pads with zeros: 1.234568e+07 gives
    // "12345680". Otherwise the point goes after exponent+1 digits: 25.5 gives "25.5".
    if (exponent < 0)
        result = QStringLiteral("0.") + QString(-exponent - 1, QLatin1Char('0')) + digits;
    else if (exponent + 1 >= digits.size())
        result = digits + QString(exponent + 1 - digits.size(), QLatin1Char('0'));
    else
        result = digits.left(exponent + 1) + QLatin1Char('.') + digits.mid(exponent + 1);
    if (negative)
        result.prepend(QLatin1Char('-'));
    return result;
}

template <typename T> QString formatValue(T value, NumberFormat fmt, const QString &separator)
{
    // Infinities and NaN skip the decimal rounding and keep Qt's own text.
    if (!std::isfinite(value))
        return QString::number(double(value));
    // The float overload starts from the float's own shortest text, so 0.1f formats from "0.1"
    // rather than from the longer digits of its double widening.
    QString text = roundDecimalText(shortestFixed(value), fmt.decimals);
    return replaced(text, QStringLiteral("."), separator);
}

} // namespace

double NumberText::leadingNumber(const QString &text)
{
    // Only ASCII digits count, a period is the only separator and an exponent stops the scan: "
    // 2.5e3" gives 2.5, "12.5V" gives 12.5, and a lone "-" or "." gives 0.
    int i = 0;
    const int n = text.size();
    while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    QString number;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        number += text[i++];
    bool anyDigit = false;
    while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
        number += text[i++];
        anyDigit = true;
    }
    if (i < n && text[i] == QLatin1Char('.')) {
        number += text[i++];
        while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
            number += text[i++];
            anyDigit = true;
        }
    }
    if (!anyDigit)
        return 0.0;
    bool ok = false;
    // The C locale reads the collected text the same way on every system.
    double value = QLocale::c().toDouble(number, &ok);
    return ok ? value : 0.0;
}

QString NumberText::format(double value, NumberFormat fmt, const QString &separator)
{
    return formatValue(value, fmt, separator);
}

QString NumberText::format(float value, NumberFormat fmt, const QString &separator)
{
    return formatValue(value, fmt, separator);
}

QString NumberText::general(float value, const QString &separator)
{
    return replaced(plainSignificant(double(value), 7), QStringLiteral("."), separator);
}

QString NumberText::general(double value, const QString &separator)
{
    return replaced(plainSignificant(value, 15), QStringLiteral("."), separator);
}

std::optional<double> NumberText::toNumber(const QString &text, const QString &localeSeparator)
{
    // Text holding the other separator is refused outright, so with a comma locale separator
    // "1.234,5" fails instead of being read with grouping.
    QString t = text.trimmed();
    const QString other
        = localeSeparator == QLatin1String(",") ? QStringLiteral(".") : QStringLiteral(",");
    if (t.isEmpty() || t.contains(other))
        return std::nullopt;
    // After the locale separator becomes a period, RejectGroupSeparator makes the C locale refuse
    // any group characters that remain.
    t.replace(localeSeparator, QStringLiteral("."));
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    double value = c.toDouble(t, &ok);
    // Non-finite results are refused, so "inf" and "nan" give no value.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString NumberText::detectLocaleSeparator(const QLocale &locale)
{
    bool ok = false;
    double value = locale.toDouble(QStringLiteral("1,5"), &ok);
    // A comma-separator locale reads "1,5" as 1.5; any other result, including a failed read,
    // gives ".".
    return ok && value == 1.5 ? QStringLiteral(",") : QStringLiteral(".");
}

QString ToScreenText(const AppState &state, const QString &text)
{
    // Outgoing conversions go from LocaleSeparator to the chosen separator and incoming ones go
    // back, so screen text round-trips through DecimalSeparatorScreen.
    return replaced(text, state.LocaleSeparator, state.DecimalSeparatorScreen);
}

QString FromScreenText(const AppState &state, const QString &text)
{
    return replaced(text, state.DecimalSeparatorScreen, state.LocaleSeparator);
}

QString ToPrintText(const AppState &state, const QString &text)
{
    return replaced(text, state.LocaleSeparator, state.DecimalSeparatorPrint);
}

QString ToFileText(const AppState &state, const QString &text)
{
    return replaced(text, state.LocaleSeparator, state.DecimalSeparatorFileWrite);
}

QString FromFileText(const AppState &state, const QString &text)
{
    return replaced(text, state.DecimalSeparatorFileRead, state.LocaleSeparator);
}

QString screenNumber(const AppState &state, double value, NumberFormat fmt)
{
    // The number is formatted with LocaleSeparator first so that the ToScreenText swap finds it;
    // with both separators equal the text passes through unchanged.
    return ToScreenText(state, NumberText::format(value, fmt, state.LocaleSeparator));
}

QString screenNumber(const AppState &state, float value, NumberFormat fmt)
{
    return ToScreenText(state, NumberText::format(value, fmt, state.LocaleSeparator));
}

QString screenGeneral(const AppState &state, float value)
{
    return ToScreenText(state, NumberText::general(value, state.LocaleSeparator));
}

std::optional<double> screenToNumber(const AppState &state, const QString &text)
{
    // No number the program shows has an exponent: a typed "1e1" would be kept
    // as that text in a cell while its file and arithmetic took it as 10.
    if (text.contains(QLatin1Char('e'), Qt::CaseInsensitive))
        return std::nullopt;
    return NumberText::toNumber(FromScreenText(state, text), state.LocaleSeparator);
}

QString constantToScreen(const AppState &state, const QString &constant)
{
    // Constants are written with a period, so they first get LocaleSeparator and then the screen's
    // separator.
    return ToScreenText(state, replaced(constant, QStringLiteral("."), state.LocaleSeparator));
}
