/*
 * Checks currency and scaled-decimal values turned into text, and integer and decimal text read
 * back, each against a fixed expected result. formatCurrency follows the RegionalSettings fields
 * the tests change: symbol, separators, decimal count and the positive and negative patterns.
 * formatBcd and parseBcd work on a Bcd whose int64 `scaled` holds the value times 10,000, so
 * 125000 stands for 12.5. parseInteger returns an empty optional for text it refuses.
 */
#include "data/number_text.h"

#include <gtest/gtest.h>

namespace {

using data::Bcd;
using data::RegionalSettings;

// One input value and the UTF-8 text formatCurrency must give for it under the chinesePrc
// settings.
struct CurrencyCase {
    double value;
    const char* shown;
};

class CurrencyFormat : public ::testing::TestWithParam<CurrencyCase> {};

TEST_P(CurrencyFormat, RoundsOnceAtTheCurrencyDecimals)
{
    // fromUtf8 because the expected text holds the non-ASCII currency symbol.
    EXPECT_EQ(data::formatCurrency(GetParam().value, RegionalSettings::chinesePrc()),
              QString::fromUtf8(GetParam().shown));
}

// Cases cover rounding at exact halves, values that round to zero losing their sign, a carry that
// adds a digit, and magnitudes where the double's precision runs out.
INSTANTIATE_TEST_SUITE_P(
    ChinesePrc, CurrencyFormat,
    ::testing::Values(CurrencyCase{12345.678, "¥12,345.68"},
                      CurrencyCase{2.125, "¥2.13"},        // exactly halfway: away from zero
                      CurrencyCase{-2.125, "¥-2.13"},
                      CurrencyCase{3 * 0.005, "¥0.01"},    // the double just below 0.015
                      CurrencyCase{8280.63825, "¥8,280.64"},
                      CurrencyCase{0.0, "¥0.00"},
                      CurrencyCase{-0.001, "¥0.00"},       // rounds to zero: no sign
                      CurrencyCase{999.999, "¥1,000.00"},  // carry into a new digit
                      CurrencyCase{-300.0, "¥-300.00"},
                      CurrencyCase{1234567890123.456, "¥1,234,567,890,123.46"},
                      // 15 significant digits come before the currency decimals
                      CurrencyCase{12345678901234.567, "¥12,345,678,901,234.60"},
                      CurrencyCase{0.000001, "¥0.00"}));

TEST(CurrencyFormat, PlacesSymbolAndSignByEveryPattern)
{
    RegionalSettings s = RegionalSettings::chinesePrc();
    s.currencySymbol = "$";
    // The array index is the value stored in negativeCurrencyFormat, so the strings must stay in
    // pattern order 0 to 15.
    const char* negative[16] = {"($1.50)", "-$1.50",  "$-1.50",  "$1.50-",  "(1.50$)",  "-1.50$",
                                "1.50-$",  "1.50$-",  "-1.50 $", "-$ 1.50", "1.50 $-",  "$ 1.50-",
                                "$ -1.50", "1.50- $", "($ 1.50)", "(1.50 $)"};
    for (int p = 0; p < 16; ++p) {
        s.negativeCurrencyFormat = p;
        EXPECT_EQ(data::formatCurrency(-1.5, s), QString(negative[p])) << "pattern " << p;
    }
    // Positive patterns put the symbol before or after, with or without a blank; the negative
    // pattern left at 15 plays no part for a positive value.
    const char* positive[4] = {"$1.50", "1.50$", "$ 1.50", "1.50 $"};
    for (int p = 0; p < 4; ++p) {
        s.positiveCurrencyFormat = p;
        EXPECT_EQ(data::formatCurrency(1.5, s), QString(positive[p])) << "pattern " << p;
    }
}

TEST(CurrencyFormat, FollowsSeparatorsAndDecimalCount)
{
    RegionalSettings s = RegionalSettings::chinesePrc();
    s.thousandSeparator = u'.';
    s.decimalSeparator = u',';
    s.currencyDecimals = 3;
    // Three decimals: .8916 rounds to .892, and the two separators swap their usual roles.
    EXPECT_EQ(data::formatCurrency(1234567.8916, s), QString::fromUtf8("¥1.234.567,892"));
    s.currencyDecimals = 0;
    // With zero decimals no decimal separator is printed, and 2.5 rounds away from zero to 3.
    EXPECT_EQ(data::formatCurrency(2.5, s), QString::fromUtf8("¥3"));
}

TEST(BcdFormat, PlainNotationWithoutTrailingZeros)
{
    // Trailing zeros of the four decimals are dropped, and a whole value such as 30000 loses the
    // separator too; INT64_MIN has no positive int64 counterpart, so its magnitude must be printed
    // without negating the whole value.
    const std::pair<std::int64_t, const char*> cases[] = {
        {125000, "12.5"},  {30000, "3"},     {500, "0.05"},    {123455000, "12345.5"},
        {-125000, "-12.5"}, {-1, "-0.0001"}, {0, "0"},
        {INT64_MIN, "-922337203685477.5808"}, {INT64_MAX, "922337203685477.5807"}};
    for (auto [scaled, shown] : cases)
        EXPECT_EQ(data::formatBcd(Bcd{scaled}, u'.'), QString(shown));
    // The separator argument alone decides the decimal mark.
    EXPECT_EQ(data::formatBcd(Bcd{125000}, u','), QString("12,5"));
}

TEST(IntegerText, AcceptsSignDecimalAndHex)
{
    // Leading blanks are allowed, trailing ones are not; a "$", "x" or "0x" prefix means hex, and
    // a sign may stand before it.
    const std::pair<const char*, std::int32_t> good[] = {
        {"12", 12},   {"  -7", -7},  {"+3", 3},       {"$1F", 31},          {"x10", 16},
        {"0x10", 16}, {"-$10", -16}, {"2147483647", 2147483647}, {"-2147483648", INT32_MIN},
        {"007", 7}};
    for (auto [text, value] : good) {
        auto parsed = data::parseInteger(text);
        ASSERT_TRUE(parsed.has_value()) << text;
        EXPECT_EQ(*parsed, value) << text;
    }
    // "ff" without a prefix is not hex, full-width digits are refused, and "$ff1234567" has nine
    // hex digits, more than 32 bits hold.
    for (const char* bad : {"12a", "12 ", "", " ", "-", "$", "0x", "2147483648", "-2147483649",
                            "1.5", "１２", "ff", "$ff1234567"})
        EXPECT_FALSE(data::parseInteger(bad).has_value()) << bad;
}

TEST(DecimalText, ReadsAndRoundsToFourDecimals)
{
    // Text is rounded to four decimals, half away from zero: "0.00005" gives 1, "-0.00005" gives
    // -1, "0.00004" gives 0; "1e3" is 1000, so 10000000 scaled.
    const std::pair<const char*, std::int64_t> good[] = {
        {"12.5", 125000},   {" 12.5 ", 125000}, {"-0.05", -500}, {".5", 5000},
        {"5.", 50000},      {"1e3", 10000000},  {"1.5E-2", 150}, {"0.00005", 1},
        {"-0.00005", -1},   {"0.00004", 0},     {"+3", 30000},   {".", 0},
        {"922337203685477.5807", INT64_MAX},   {"-922337203685477.5808", INT64_MIN},
        {"1234.56789", 12345679}};
    for (auto [text, scaled] : good) {
        auto parsed = data::parseBcd(text, u'.');
        ASSERT_TRUE(parsed.has_value()) << text;
        EXPECT_EQ(parsed->scaled, scaled) << text;
    }
    // "922337203685477.5808" is one step past INT64_MAX once scaled, so it is refused.
    for (const char* bad : {"", "abc", "1.2.3", "1e", "e5", "--1", "1,5", "922337203685477.5808",
                            "1e20", "12a"})
        EXPECT_FALSE(data::parseBcd(bad, u'.').has_value()) << bad;
    EXPECT_EQ(data::parseBcd("1,5", u',')->scaled, 15000);
}

}  // namespace
