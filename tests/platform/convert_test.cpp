/*
 * Checks conversions between numbers and text: strToInt turns a QString into a 32-bit integer,
 * while formatGeneral and intToStr go the other way. The accepted and rejected integer texts and
 * the formatted doubles are tables, and each row runs as a test of its own, named by the lambda
 * that ends its table. A rejected text must raise an Error. Tests outside the tables cover
 * non-finite values, the C locale, which is state of the whole process, and separators of several
 * characters.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

#include "platform/convert.h"
#include "platform/error.h"
#include "tests/support/printers.h"

namespace {

struct IntCase {
    // Becomes part of the test's name, so GoogleTest needs it unique within its table and made of
    // letters, digits and underscores.
    const char* name;
    const char16_t* text;
    std::int32_t value;
};

class StrToIntAccepts : public ::testing::TestWithParam<IntCase> {};

TEST_P(StrToIntAccepts, GivesTheValue) {
    const IntCase& c = GetParam();
    EXPECT_EQ(strToInt(QString::fromUtf16(c.text)), c.value);
}

// Hex digits give a 32-bit pattern, not a magnitude: $FFFFFFFF is accepted and reads as -1, and
// the minus in front is applied afterwards, so -$FFFFFFFF is 1. A decimal text must fit the signed
// range itself.
INSTANTIATE_TEST_SUITE_P(
    Forms, StrToIntAccepts,
    ::testing::Values(IntCase{"Plain", u"10", 10}, IntCase{"Zero", u"0", 0},
                      IntCase{"LeadingZeros", u"007", 7}, IntCase{"BlanksBefore", u"  12", 12},
                      IntCase{"Plus", u"+5", 5}, IntCase{"Minus", u"-5", -5},
                      IntCase{"BlanksThenSign", u" -3", -3},
                      IntCase{"Max", u"2147483647", 2147483647},
                      IntCase{"Min", u"-2147483648", std::numeric_limits<std::int32_t>::min()},
                      IntCase{"Dollar", u"$1A", 26}, IntCase{"LowerX", u"x1a", 26},
                      IntCase{"UpperX", u"X1A", 26}, IntCase{"ZeroX", u"0x1A", 26},
                      IntCase{"ZeroUpperX", u"0X1a", 26}, IntCase{"MinusHex", u"-$A", -10},
                      IntCase{"PlusHex", u"+0x10", 16}, IntCase{"BlanksThenHex", u"  $ff", 255},
                      IntCase{"EightHexDigits", u"$7FFFFFFF", 2147483647},
                      IntCase{"PatternAllOnes", u"$FFFFFFFF", -1},
                      IntCase{"PatternHighBit", u"$80000000",
                              std::numeric_limits<std::int32_t>::min()},
                      IntCase{"NegatedPattern", u"-$FFFFFFFF", 1}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadCase {
    const char* name;
    const char16_t* text;
};

class StrToIntRejects : public ::testing::TestWithParam<BadCase> {};

// The quotes must enclose the text exactly as given, blanks included; for the empty text the
// message has to contain ''.
TEST_P(StrToIntRejects, ThrowsQuotingTheText) {
    const QString text = QString::fromUtf16(GetParam().text);
    try {
        strToInt(text);
        FAIL() << "accepted " << text.toStdString();
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(u'\'' + text + u'\'')) << e.message().toStdString();
    }
}

// Blanks are taken in front but not after or inside, and a tab or a non-breaking space is no
// blank. The sign stands before the prefix: -$A is read, $-1 is not. 2147483648 and -2147483649
// each lie one beyond the range.
INSTANTIATE_TEST_SUITE_P(
    Forms, StrToIntRejects,
    ::testing::Values(
        BadCase{"Empty", u""}, BadCase{"OnlyBlanks", u"   "}, BadCase{"BlankAfter", u"12 "},
        BadCase{"LoneMinus", u"-"}, BadCase{"LonePlus", u"+"}, BadCase{"LoneDollar", u"$"},
        BadCase{"LoneZeroX", u"0x"}, BadCase{"SignAndPrefix", u"-$"}, BadCase{"TwoSigns", u"+-1"},
        BadCase{"Letters", u"abc"}, BadCase{"TrailingLetter", u"12a"}, BadCase{"Decimal", u"1.5"},
        BadCase{"Tab", u"\t12"}, BadCase{"NonBreakingSpace", u"\u00a012"},
        BadCase{"Overflow", u"2147483648"}, BadCase{"Underflow", u"-2147483649"},
        BadCase{"HugeDecimal", u"99999999999999999999"}, BadCase{"NineHexDigits", u"$100000000"},
        BadCase{"BadHexDigit", u"$1G"}, BadCase{"SignAfterPrefix", u"$-1"},
        BadCase{"BlankInside", u"1 2"}, BadCase{"FullwidthDigit", u"\uff11"}),
    [](const auto& info) { return std::string(info.param.name); });

struct FloatCase {
    const char* name;
    double value;
    const char* comma;  // expected with "," as the separator
};

class FormatGeneral : public ::testing::TestWithParam<FloatCase> {};

TEST_P(FormatGeneral, Text) {
    const FloatCase& c = GetParam();
    EXPECT_EQ(formatGeneral(c.value, QStringLiteral(",")), QString::fromLatin1(c.comma));
    // One expected text serves both separators, which works because a comma in the table is always
    // the decimal separator, never a grouping mark.
    QString dotted = QString::fromLatin1(c.comma);
    dotted.replace(u',', u'.');
    EXPECT_EQ(formatGeneral(c.value, QStringLiteral(".")), dotted);
}

// Values are rounded to 15 significant digits, so 0.1 + 0.2 gives 0,3. Plain notation runs from
// 0.0001 to below 1E15, and the rounded value decides: 999999999999999.9 has 15 digits before its
// point but rounds up to 1E15. Exponents carry neither a plus sign nor padding zeros.
INSTANTIATE_TEST_SUITE_P(
    Values, FormatGeneral,
    ::testing::Values(FloatCase{"Zero", 0.0, "0"}, FloatCase{"NegativeZero", -0.0, "0"},
                      FloatCase{"Whole", 12.0, "12"}, FloatCase{"WholeNegative", -250.0, "-250"},
                      FloatCase{"TwoDecimals", 4.17, "4,17"}, FloatCase{"OneDecimal", 12.5, "12,5"},
                      FloatCase{"BelowOne", 0.12, "0,12"},
                      FloatCase{"NegativeBelowOne", -0.5, "-0,5"},
                      FloatCase{"SmallestPlain", 0.0001, "0,0001"},
                      FloatCase{"BelowSmallestPlain", 0.00001, "1E-5"},
                      FloatCase{"SmallWithDigits", 0.000015, "1,5E-5"},
                      FloatCase{"NegativeSmall", -0.00002, "-2E-5"},
                      FloatCase{"LargestPlain", 999999999999999.0, "999999999999999"},
                      FloatCase{"OneE15", 1e15, "1E15"},
                      FloatCase{"OnePointFiveE15", 1.5e15, "1,5E15"},
                      FloatCase{"RoundsUpToE15", 999999999999999.9, "1E15"},
                      FloatCase{"FifteenDigits", 1.0 / 3.0, "0,333333333333333"},
                      FloatCase{"RoundingAtFifteenth", 2.0 / 3.0, "0,666666666666667"},
                      FloatCase{"BinaryNoise", 0.1 + 0.2, "0,3"},
                      FloatCase{"LargeFraction", 123456789.125, "123456789,125"},
                      FloatCase{"HugeExponent", 1.25e300, "1,25E300"},
                      FloatCase{"TinyExponent", 5e-324, "4,94065645841247E-324"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FormatGeneralSpecial, NonFiniteValuesHaveNames) {
    EXPECT_EQ(formatGeneral(std::numeric_limits<double>::quiet_NaN(), QStringLiteral(".")), "NAN");
    EXPECT_EQ(formatGeneral(std::numeric_limits<double>::infinity(), QStringLiteral(".")), "INF");
    EXPECT_EQ(formatGeneral(-std::numeric_limits<double>::infinity(), QStringLiteral(".")), "-INF");
}

TEST(FormatGeneralSpecial, IndependentOfTheCLocale) {
    // The program runs with the user's C locale in force, whose printf may write a comma.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    // The old name was copied into a string because this call may overwrite the storage that the
    // query returned. A failed call leaves the locale as it was, so the skip has nothing to
    // restore.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "no de_DE.UTF-8 locale";
    const QString dotted = formatGeneral(4.17, QStringLiteral("."));
    const QString small = formatGeneral(1.5e-7, QStringLiteral("."));
    // Put back before the checks, since later tests in this process share the locale.
    std::setlocale(LC_NUMERIC, previous.c_str());
    EXPECT_EQ(dotted, "4.17");
    EXPECT_EQ(small, "1.5E-7");
}

TEST(FormatGeneralSpecial, MultiCharacterSeparatorIsUsedWhole) {
    EXPECT_EQ(formatGeneral(1.5, QStringLiteral("::")), "1::5");
}

TEST(IntToStr, PlainDecimal) {
    EXPECT_EQ(intToStr(0), "0");
    EXPECT_EQ(intToStr(-42), "-42");
    // The magnitude 2147483648 does not fit in 32 signed bits, so code that negates first and then
    // writes digits would overflow here.
    EXPECT_EQ(intToStr(std::numeric_limits<std::int32_t>::min()), "-2147483648");
}

}  // namespace
