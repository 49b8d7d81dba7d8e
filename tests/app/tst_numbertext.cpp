/*
 * Qt Test checks of NumberText and of the separator helpers that read an AppState. Each slot
 * ending in _data declares columns and adds named rows; QTest then runs the slot of the same stem
 * once per row, and that slot pulls the row's values with QFETCH or compares against a column with
 * QTEST. The cases cover loose leading-number reading, rounded and general formatting, strict
 * parsing, typed screen input, conversion between the locale, screen, print and file separators,
 * and locale detection. Slots that use AppState set its separator fields before calling a helper,
 * because the helpers pick their conversion from those fields.
 */
#include "app/AppState.h"
#include "app/NumberText.h"

#include <QTest>

// Every private slot is a test case, so adding a slot adds a test; a new X_data slot feeds rows
// only to the slot named X.
class NumberTextTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void leadingNumber_data();
    void leadingNumber();
    void formatHalvesAwayFromZero_data();
    void formatHalvesAwayFromZero();
    void formatFloatUsesItsOwnDecimalValue();
    void general_data();
    void general();
    void toNumber_data();
    void toNumber();
    void typedNumbers_data();
    void typedNumbers();
    void conversions_data();
    void conversions();
    void equalSeparatorsLeaveTextUnchanged();
    void detectLocaleSeparator_data();
    void detectLocaleSeparator();
    void builtInConstant();
};

// clang-format off
void NumberTextTest::leadingNumber_data()
{
    // The rows fix the loose reading rule: optional blanks, an optional sign, digits and one
    // period. Reading stops at the first other character, and text with no digit gives 0.
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    QTest::newRow("plain") << "25" << 25.0;
    QTest::newRow("decimal") << "0.1" << 0.1;
    QTest::newRow("negative") << "-0.6908" << -0.6908;
    QTest::newRow("plus") << "+3" << 3.0;
    QTest::newRow("leading blanks") << "   12.3" << 12.3;
    QTest::newRow("stops at other char") << "12.3abc" << 12.3;
    // The comma is not a separator for this reading, so "1,5" stops after the 1.
    QTest::newRow("comma stops") << "1,5" << 1.0;
    QTest::newRow("no number") << "abc" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("sign only") << "-" << 0.0;
    QTest::newRow("point only") << "." << 0.0;
    QTest::newRow("point then digits") << ".5" << 0.5;
    QTest::newRow("trailing point") << "7." << 7.0;
    QTest::newRow("second point stops") << "1.2.3" << 1.2;
    QTest::newRow("blank inside stops") << "1 2" << 1.0;
}
// clang-format on

void NumberTextTest::leadingNumber()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    QCOMPARE(NumberText::leadingNumber(text), expected);
}

// clang-format off
void NumberTextTest::formatHalvesAwayFromZero_data()
{
    // Halves round away from zero on both signs, so 12.25 gives 12.3 and -12.25 gives -12.3.
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("expected");
    QTest::newRow("reading") << 12.3 << 1 << "." << "12.3";
    QTest::newRow("half up") << 12.25 << 1 << "." << "12.3";
    QTest::newRow("half down negative") << -12.25 << 1 << "." << "-12.3";
    // The double nearest 2.675 lies just below 2.675, yet 2.68 is expected, so rounding must not
    // act on the raw binary value.
    QTest::newRow("binary below half") << 2.675 << 2 << "." << "2.68";
    QTest::newRow("below half") << 12.34 << 1 << "." << "12.3";
    // Rounding 9.96 to one decimal carries into a new digit, giving 10.0 rather than 9.10.
    QTest::newRow("carry") << 9.96 << 1 << "." << "10.0";
    QTest::newRow("carry negative") << -99.95 << 1 << "." << "-100.0";
    QTest::newRow("zero") << 0.0 << 1 << "." << "0.0";
    // -0.004 rounds to 0.00, and the minus sign is dropped instead of printing "-0.00".
    QTest::newRow("small negative drops sign") << -0.004 << 2 << "." << "0.00";
    QTest::newRow("leading zero") << 0.5 << 3 << "." << "0.500";
    QTest::newRow("integer pads") << 7.0 << 2 << "." << "7.00";
    QTest::newRow("no decimals") << 2.5 << 0 << "." << "3";
    QTest::newRow("comma") << 12.3 << 1 << "," << "12,3";
    // Large values get no grouping characters, since such text could not be read back.
    QTest::newRow("large no grouping") << 1234567.25 << 1 << "." << "1234567.3";
    QTest::newRow("tiny") << 0.00004 << 1 << "." << "0.0";
}
// clang-format on

void NumberTextTest::formatHalvesAwayFromZero()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, separator);
    QFETCH(QString, expected);
    QCOMPARE(NumberText::format(value, NumberFormat { decimals }, separator), expected);
}

// The float overload starts from the float's own shortest text rather than its widened double.
void NumberTextTest::formatFloatUsesItsOwnDecimalValue()
{
    // 2.675f is 2.67499995... as a double, but its own shortest text is 2.675.
    QCOMPARE(NumberText::format(2.675f, NumberFormat { 2 }, QStringLiteral(".")),
        QStringLiteral("2.68"));
    // ReadingFormat gives one decimal here: 12.34f becomes 12.3.
    QCOMPARE(
        NumberText::format(12.34f, ReadingFormat, QStringLiteral(".")), QStringLiteral("12.3"));
    // -0.05f rounds away from zero to -0.1, and the sign stays because the result is not zero.
    QCOMPARE(
        NumberText::format(-0.05f, ReadingFormat, QStringLiteral(".")), QStringLiteral("-0.1"));
}

// clang-format off
void NumberTextTest::general_data()
{
    // The rows show general text: no trailing zeros and no exponent. Rounding is to seven
    // significant digits, so 1/3 gives 0.3333333 and 12345678 gives 12345680.
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("expected");
    QTest::newRow("0.1") << 0.1f << "." << "0.1";
    QTest::newRow("1") << 1.0f << "." << "1";
    QTest::newRow("25") << 25.0f << "." << "25";
    QTest::newRow("12.27") << 12.27f << "." << "12.27";
    QTest::newRow("-0.6908") << -0.6908f << "." << "-0.6908";
    QTest::newRow("third") << float(1.0 / 3.0) << "." << "0.3333333";
    QTest::newRow("seven digits") << 1234567.0f << "." << "1234567";
    QTest::newRow("comma") << 0.1f << "," << "0,1";
    QTest::newRow("zero") << 0.0f << "." << "0";
    // Negative zero prints as "0" with no sign.
    QTest::newRow("negative zero") << -0.0f << "." << "0";
    // No exponent: the leading-number rule would read "1e-05" back as 1.
    QTest::newRow("small") << 0.00001f << "." << "0.00001";
    QTest::newRow("small negative") << -0.000123456f << "," << "-0,000123456";
    // Eight digits with no exponent: long values are spelled out in full.
    QTest::newRow("ten million") << 1.0e7f << "." << "10000000";
    QTest::newRow("eight digits rounds") << 12345678.0f << "." << "12345680";
}
// clang-format on

void NumberTextTest::general()
{
    QFETCH(float, value);
    QFETCH(QString, separator);
    QFETCH(QString, expected);
    QCOMPARE(NumberText::general(value, separator), expected);
}

// clang-format off
void NumberTextTest::toNumber_data()
{
    // Strict parsing: after outer blanks are dropped, the whole text must be one number. Its only
    // decimal character must be the locale's, so grouping, the other separator, trailing junk, inf
    // and nan give an empty result.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("localeSeparator");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("expected");
    QTest::newRow("period") << "12.3" << "." << true << 12.3;
    QTest::newRow("comma locale") << "12,3" << "," << true << 12.3;
    QTest::newRow("blanks") << " 5 " << "." << true << 5.0;
    QTest::newRow("negative") << "-0.69" << "." << true << -0.69;
    QTest::newRow("empty") << "" << "." << false << 0.0;
    QTest::newRow("letters") << "abc" << "." << false << 0.0;
    QTest::newRow("trailing junk") << "5x" << "." << false << 0.0;
    QTest::newRow("grouping refused") << "1,000.5" << "." << false << 0.0;
    QTest::newRow("other separator refused") << "12,3" << "." << false << 0.0;
    QTest::newRow("period in comma locale refused") << "12.3" << "," << false << 0.0;
    QTest::newRow("inf") << "inf" << "." << false << 0.0;
    QTest::newRow("nan") << "nan" << "." << false << 0.0;
}
// clang-format on

void NumberTextTest::toNumber()
{
    QFETCH(QString, text);
    QFETCH(QString, localeSeparator);
    QFETCH(bool, valid);
    QFETCH(double, expected);
    // The result is an optional, which is empty when the text is refused.
    auto result = NumberText::toNumber(text, localeSeparator);
    QCOMPARE(result.has_value(), valid);
    // The value is compared only for valid rows; dereferencing an empty optional would be
    // undefined.
    if (valid)
        QCOMPARE(*result, expected);
}

// clang-format off
void NumberTextTest::typedNumbers_data()
{
    // Typed text uses the screen separator and is refused in exponent form, even where the value
    // itself would be in range.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("screenSeparator");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("expected");
    QTest::newRow("period") << "12.5" << "." << true << 12.5;
    QTest::newRow("comma on screen") << "12,5" << "," << true << 12.5;
    QTest::newRow("negative") << "-3" << "." << true << -3.0;
    QTest::newRow("other separator") << "12,5" << "." << false << 0.0;
    QTest::newRow("grouping") << "1,000.5" << "." << false << 0.0;
    // Nothing on screen shows an exponent, so nothing typed has one.
    QTest::newRow("exponent") << "1e1" << "." << false << 0.0;
    QTest::newRow("capital exponent") << "1E1" << "." << false << 0.0;
    QTest::newRow("negative exponent") << "2.5e-3" << "." << false << 0.0;
    // 1e300 is refused for its exponent form alone, not for its size.
    QTest::newRow("huge") << "1e300" << "." << false << 0.0;
    QTest::newRow("exponent, comma on screen") << "1,5e2" << "," << false << 0.0;
}
// clang-format on

// A number typed into a box, as the windows read it.
void NumberTextTest::typedNumbers()
{
    QFETCH(QString, typed);
    QFETCH(QString, screenSeparator);
    QFETCH(bool, valid);
    QFETCH(double, expected);
    AppState state;
    // The locale is fixed to a period so that only the screen separator changes between rows.
    state.LocaleSeparator = QStringLiteral(".");
    state.DecimalSeparatorScreen = screenSeparator;
    const std::optional<double> result = screenToNumber(state, typed);
    QCOMPARE(result.has_value(), valid);
    if (valid)
        QCOMPARE(*result, expected);
}

// clang-format off
void NumberTextTest::conversions_data()
{
    // The first five columns set the separators. The last five hold the expected output of each
    // helper.
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("print");
    QTest::addColumn<QString>("fileRead");
    QTest::addColumn<QString>("fileWrite");
    QTest::addColumn<QString>("toScreen");
    QTest::addColumn<QString>("fromScreen");
    QTest::addColumn<QString>("toPrint");
    QTest::addColumn<QString>("toFile");
    QTest::addColumn<QString>("fromFile");
    // Each conversion of "12.3" (or "12,3" for the comma locale) and of the
    // screen/file text "1,5".
    QTest::newRow("period locale, comma screen")
        << "." << "," << "." << "." << "." << "12,3" << "1.5" << "12.3" << "12.3" << "1,5";
    QTest::newRow("period locale, comma everywhere")
        << "." << "," << "," << "," << "," << "12,3" << "1.5" << "12,3" << "12,3" << "1.5";
    // In the comma locale, "12,3" goes to "12.3" on a period screen. Screen text "1,5" comes back
    // unchanged, since the screen's period becomes the locale's comma.
    QTest::newRow("comma locale, period screen")
        << "," << "." << "." << "." << "." << "12.3" << "1,5" << "12.3" << "12.3" << "1,5";
}
// clang-format on

void NumberTextTest::conversions()
{
    QFETCH(QString, locale);
    QFETCH(QString, screen);
    QFETCH(QString, print);
    QFETCH(QString, fileRead);
    QFETCH(QString, fileWrite);
    AppState state;
    state.LocaleSeparator = locale;
    state.DecimalSeparatorScreen = screen;
    state.DecimalSeparatorPrint = print;
    state.DecimalSeparatorFileRead = fileRead;
    state.DecimalSeparatorFileWrite = fileWrite;
    // The number is written with the locale separator, so each To… helper starts from locale text.
    const QString number = NumberText::format(12.3, ReadingFormat, locale);
    // QTEST compares against the column of this name in the current row, with no QFETCH needed.
    QTEST(ToScreenText(state, number), "toScreen");
    // Using "1,5" as input shows a change only where the source separator is a comma and the
    // target differs.
    QTEST(FromScreenText(state, QStringLiteral("1,5")), "fromScreen");
    QTEST(ToPrintText(state, number), "toPrint");
    QTEST(ToFileText(state, number), "toFile");
    QTEST(FromFileText(state, QStringLiteral("1,5")), "fromFile");
}

void NumberTextTest::equalSeparatorsLeaveTextUnchanged()
{
    // Equal separators mean no conversion at all, so even the comma inside the text survives every
    // helper.
    AppState state; // every separator "."
    const QString text = QStringLiteral("a.b,c 1.5");
    QCOMPARE(ToScreenText(state, text), text);
    QCOMPARE(FromScreenText(state, text), text);
    QCOMPARE(ToPrintText(state, text), text);
    QCOMPARE(ToFileText(state, text), text);
    QCOMPARE(FromFileText(state, text), text);
    // A typed text holding the locale's separator passes unchanged and reads.
    state.DecimalSeparatorScreen = QStringLiteral(",");
    QCOMPARE(screenToNumber(state, QStringLiteral("12.3")).value(), 12.3);
    // The screen's comma is turned into the locale's period before strict parsing, so this reads
    // as 12.3.
    QCOMPARE(screenToNumber(state, QStringLiteral("12,3")).value(), 12.3);
    // screenNumber formats with the given format and then shows the result with the screen
    // separator.
    QCOMPARE(screenNumber(state, 12.3, ReadingFormat), QStringLiteral("12,3"));
}

// clang-format off
void NumberTextTest::detectLocaleSeparator_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("expected");
    // QLocale is built from these names; de_DE and fr_FR use a comma, and the C locale uses a
    // period.
    QTest::newRow("en_US") << "en_US" << ".";
    QTest::newRow("en_GB") << "en_GB" << ".";
    QTest::newRow("de_DE") << "de_DE" << ",";
    QTest::newRow("fr_FR") << "fr_FR" << ",";
    QTest::newRow("C") << "C" << ".";
}
// clang-format on

void NumberTextTest::detectLocaleSeparator()
{
    QFETCH(QString, locale);
    QFETCH(QString, expected);
    QCOMPARE(NumberText::detectLocaleSeparator(QLocale(locale)), expected);
}

void NumberTextTest::builtInConstant()
{
    // Built-in constant text is written with a period, whatever the locale separator is.
    AppState state;
    state.LocaleSeparator = QStringLiteral(",");
    state.DecimalSeparatorScreen = QStringLiteral(".");
    // With a period screen the constant passes unchanged, even though the locale uses a comma.
    QCOMPARE(constantToScreen(state, QStringLiteral("12.16")), QStringLiteral("12.16"));
    state.DecimalSeparatorScreen = QStringLiteral(",");
    // With a comma screen the period becomes a comma, and the sign is kept.
    QCOMPARE(constantToScreen(state, QStringLiteral("-0.69")), QStringLiteral("-0,69"));
}

// QTEST_GUILESS_MAIN supplies main with a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(NumberTextTest)
#include "tst_numbertext.moc"
