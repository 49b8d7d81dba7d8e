#pragma once

#include <QLocale>
#include <QString>

#include <optional>

struct AppState;

// A digit pattern with a fixed count of decimals and at least one digit before the
// separator ("0.0" has one decimal).
struct NumberFormat {
    int decimals;
};

constexpr NumberFormat ReadingFormat { 1 };
constexpr NumberFormat FrequencyDependenceFormat { 2 };
constexpr NumberFormat MassFormat { 2 };
constexpr NumberFormat FillHeightFormat { 1 };
constexpr NumberFormat FillFactorFormat { 3 };
constexpr NumberFormat VolumeFormat { 2 };
constexpr NumberFormat ElapsedTimeFormat { 1 };

namespace NumberText {

// The leading decimal number of a text: leading blanks skipped, optional sign,
// digits, optional period and digits; stops at the first other character. No
// number gives 0. Used for settings values and meter replies, which always carry
// a period.
double leadingNumber(const QString &text);

// Formats with a fixed count of decimals, halves going away from zero on the
// decimal value (the shortest text that reads back as the same number), no
// grouping, `separator` as decimal separator. A value that rounds to zero carries
// no minus sign.
QString format(double value, NumberFormat fmt, const QString &separator);
QString format(float value, NumberFormat fmt, const QString &separator);

// The general number text of a single-precision value: at most seven significant
// digits, no trailing zeros, no grouping, never an exponent ("0.1", "25",
// "-0.6908", "0.00001", "12345680").
QString general(float value, const QString &separator);
// The same for a double, with up to fifteen significant digits.
QString general(double value, const QString &separator);

// The operating system's number conversion of a text in number form (decimal
// separator `localeSeparator`). Surrounding blanks are allowed; grouping
// characters, the other separator, "inf" and "nan" are refused.
std::optional<double> toNumber(const QString &text, const QString &localeSeparator);

// "," when the locale reads "1,5" as one and a half, else ".".
QString detectLocaleSeparator(const QLocale &locale = QLocale::system());

} // namespace NumberText

// Separator conversions at the four boundaries. Each replaces every occurrence of
// its source separator in the text by its target separator.
QString ToScreenText(const AppState &state, const QString &text);
QString FromScreenText(const AppState &state, const QString &text);
QString ToPrintText(const AppState &state, const QString &text);
QString ToFileText(const AppState &state, const QString &text);
QString FromFileText(const AppState &state, const QString &text);

// Number shortcuts used by the windows: format with LocaleSeparator, then show.
QString screenNumber(const AppState &state, double value, NumberFormat fmt);
QString screenNumber(const AppState &state, float value, NumberFormat fmt);
// A single-precision value written in full for the screen.
QString screenGeneral(const AppState &state, float value);
// A typed or displayed text read back as a number (FromScreenText, then the
// operating system's conversion). Empty when it is not a number, and for a
// number written with an exponent ("1e1"), which nothing on screen shows.
std::optional<double> screenToNumber(const AppState &state, const QString &text);
// A built-in constant written with a period ("12.16"), shown on screen.
QString constantToScreen(const AppState &state, const QString &constant);
