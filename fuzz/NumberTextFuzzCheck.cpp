/*
 * Reads one fuzz input as screen text under all four pairings of screen and locale separator, and
 * checks every number that reads. It must be finite, come from text with a digit and no exponent,
 * and print back to text that reads and prints the same again. The answers are then compared
 * across pairings: text without '.' or ',' must read alike in all four, and the text with points
 * and commas swapped must read under comma settings as the original does under point settings.
 * setUp gives each pairing its own copy of the shared empty-tables state.
 */
#include "NumberTextFuzzCheck.h"

#include "EmptyTablesState.h"
#include "app/AppState.h"
#include "app/NumberText.h"

#include <cmath>
#include <optional>

namespace {

const char *const Separators[] = { ".", "," };

AppState setUp(const char *screen, const char *locale)
{
    AppState state = emptyTablesState();
    state.DecimalSeparatorScreen = QString::fromLatin1(screen);
    state.LocaleSeparator = QString::fromLatin1(locale);
    return state;
}

bool sameAnswer(const std::optional<double> &a, const std::optional<double> &b)
{
    return a.has_value() == b.has_value() && (!a || *a == *b);
}

QString mirrored(QString text)
{
    for (QChar &c : text) {
        if (c == QLatin1Char('.'))
            c = QLatin1Char(',');
        else if (c == QLatin1Char(','))
            c = QLatin1Char('.');
    }
    return text;
}

bool hasDigit(const QString &text)
{
    for (QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            return true;
    return false;
}

// The check makes two round trips. The general form must settle after one reading. The
// ReadingFormat form may round, but then must show the same when read and shown again.
QString checkPrintBack(const AppState &state, double value)
{
    const QString general = ToScreenText(state, NumberText::general(value, state.LocaleSeparator));
    const std::optional<double> again = screenToNumber(state, general);
    if (!again)
        return QStringLiteral("%1 prints as \"%2\", which does not read").arg(value).arg(general);
    const QString generalAgain
        = ToScreenText(state, NumberText::general(*again, state.LocaleSeparator));
    if (generalAgain != general)
        return QStringLiteral("\"%1\" reads and prints as \"%2\"").arg(general, generalAgain);

    const QString reading = screenNumber(state, value, ReadingFormat);
    const std::optional<double> readBack = screenToNumber(state, reading);
    if (!readBack)
        return QStringLiteral("%1 shown as \"%2\", which does not read").arg(value).arg(reading);
    // 0.05 is the most the reading format may round away. The relative term covers values so large
    // that doubles near them are spaced wider than that.
    if (std::fabs(*readBack - value) > 0.05 + std::fabs(value) * 1e-12)
        return QStringLiteral("%1 shown as \"%2\"").arg(value).arg(reading);
    const QString readingAgain = screenNumber(state, *readBack, ReadingFormat);
    if (readingAgain != reading)
        return QStringLiteral("\"%1\" reads and shows as \"%2\"").arg(reading, readingAgain);
    return QString();
}

} // namespace

QString checkNumberTextInput(const QByteArray &bytes)
{
    const QString text = QString::fromUtf8(bytes);
    // Indexed as Separators: 0 is the point, 1 the comma.
    std::optional<double> answers[2][2];
    for (int s = 0; s < 2; ++s) {
        for (int l = 0; l < 2; ++l) {
            const AppState state = setUp(Separators[s], Separators[l]);
            const std::optional<double> value = screenToNumber(state, text);
            answers[s][l] = value;
            if (!value)
                continue;
            const QString where
                = QStringLiteral("screen \"%1\", locale \"%2\": ")
                      .arg(QLatin1String(Separators[s]), QLatin1String(Separators[l]));
            if (!std::isfinite(*value))
                return where + QStringLiteral("reads as %1").arg(*value);
            if (!hasDigit(text))
                return where + QStringLiteral("a text without a digit reads as %1").arg(*value);
            // An 'e' or 'E' anywhere in a text that reads breaks the rule, even outside the
            // number.
            if (text.contains(QLatin1Char('e'), Qt::CaseInsensitive))
                return where + QStringLiteral("a text with an exponent reads");
            const QString problem = checkPrintBack(state, *value);
            if (!problem.isEmpty())
                return where + problem;
        }
    }
    // With no separator character in the text, neither setting can matter, so all four answers
    // must match the point/point one, including when every one fails.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char(','))) {
        for (int s = 0; s < 2; ++s)
            for (int l = 0; l < 2; ++l)
                if (!sameAnswer(answers[s][l], answers[0][0]))
                    return QStringLiteral("a text without a separator reads differently");
    }
    // For example, "1,234.5" under point settings must read as "1.234,5" does under comma
    // settings.
    const AppState comma = setUp(",", ",");
    if (!sameAnswer(answers[0][0], screenToNumber(comma, mirrored(text))))
        return QStringLiteral("a text and its mirror image read differently");
    return QString();
}
