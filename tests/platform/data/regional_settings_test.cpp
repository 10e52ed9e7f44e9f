/*
 * Checks how regionalSettingsFrom turns a QLocale into RegionalSettings, with chinesePrc as the
 * fallback for the C locale. It also feeds the derived long time pattern to formatWithPattern, so
 * the morning and afternoon text has to come out where each locale puts it.
 */
#include "data/date_text.h"
#include "data/regional_settings.h"

#include <gtest/gtest.h>

namespace {

TEST(RegionalSettings, CLocaleFallsBackToChinesePrc)
{
    EXPECT_EQ(data::regionalSettingsFrom(QLocale::c()), data::RegionalSettings::chinesePrc());
}

TEST(RegionalSettings, ReadsSeparatorsPatternsAndDateOrderFromALocale)
{
    const auto de = data::regionalSettingsFrom(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(de.currencySymbol, QString("€"));
    EXPECT_EQ(de.decimalSeparator, QChar(u','));
    EXPECT_EQ(de.thousandSeparator, QChar(u'.'));
    EXPECT_EQ(de.currencyDecimals, 2);
    // Symbol after the number with a blank: the same numbering the currency tests use, where
    // positive pattern 3 is "1.50 $" and negative pattern 8 is "-1.50 $".
    EXPECT_EQ(de.positiveCurrencyFormat, 3);  // "1,00 €"
    EXPECT_EQ(de.negativeCurrencyFormat, 8);  // "-1,00 €"
    EXPECT_EQ(de.dateSeparator, QChar(u'.'));
    EXPECT_TRUE(de.shortDateFormat.startsWith(u'd')) << de.shortDateFormat.toStdString();

    const auto us = data::regionalSettingsFrom(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(us.positiveCurrencyFormat, 0);
    // "tt" marks the morning/afternoon text in these patterns.
    EXPECT_TRUE(us.longTimeFormat.endsWith(QStringLiteral("tt"))) << us.longTimeFormat.toStdString();
}

struct ClockCase {
    const char* locale;
    const char* pattern;
    const char* evening;  // 21:05:09
    const char* morning;  // 09:05:09
};

class LocaleClock : public ::testing::TestWithParam<ClockCase> {};

// The morning/afternoon text stands where the locale puts it, one blank
// apart, whatever notation the locale data use for it.
TEST_P(LocaleClock, LongTimeFollowsTheLocale)
{
    const ClockCase& c = GetParam();
    // The locale is looked up by its name string, such as "zh_TW".
    const data::RegionalSettings s = data::regionalSettingsFrom(QLocale(QString::fromLatin1(c.locale)));
    EXPECT_EQ(s.longTimeFormat.toStdString(), c.pattern);
    // Any date will do; the long time pattern prints only the time.
    const QDate day(2024, 3, 5);
    EXPECT_EQ(data::formatWithPattern(data::toDateTime(day, QTime(21, 5, 9)), s.longTimeFormat, s).toStdString(),
              c.evening);
    EXPECT_EQ(data::formatWithPattern(data::toDateTime(day, QTime(9, 5, 9)), s.longTimeFormat, s).toStdString(),
              c.morning);
}

// Covers the marker before the time, the marker after it, and 24-hour locales with no marker,
// where "HH" pads 9 to 09 and "H" does not; each test is named after its locale.
INSTANTIATE_TEST_SUITE_P(
    Locales, LocaleClock,
    ::testing::Values(ClockCase{"zh_TW", "tt h:mm:ss", "下午 9:05:09", "上午 9:05:09"},
                      ClockCase{"ko_KR", "tt h:mm:ss", "오후 9:05:09", "오전 9:05:09"},
                      ClockCase{"zh_HK", "tt h:mm:ss", "下午 9:05:09", "上午 9:05:09"},
                      ClockCase{"en_US", "h:mm:ss tt", "9:05:09 PM", "9:05:09 AM"},
                      ClockCase{"zh_CN", "HH:mm:ss", "21:05:09", "09:05:09"},
                      ClockCase{"fi_FI", "H.mm.ss", "21.05.09", "9.05.09"},
                      ClockCase{"ja_JP", "H:mm:ss", "21:05:09", "9:05:09"}),
    [](const ::testing::TestParamInfo<ClockCase>& info) { return std::string(info.param.locale); });

}  // namespace
