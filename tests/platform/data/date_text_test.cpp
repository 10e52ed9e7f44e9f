/*
 * Checks the data layer's date-time text under the PRC regional settings: formatting a day number
 * as text, splitting it into date and time, applying changed regional patterns, and parsing typed
 * text back. Day numbers count from 1899-12-30 as day zero, so 1900-01-01 at noon is 2.5. The
 * parsing test fixes the clock, so a missing or two-digit year resolves the same way on every run.
 */
#include "tests/support/fixed_clock.h"

#include "data/date_text.h"

#include <gtest/gtest.h>

namespace {

using data::RegionalSettings;

// Base settings shared by all tests; tests that need other patterns copy it into a local and
// change only the copy.
const RegionalSettings prc = RegionalSettings::chinesePrc();

TEST(DateTimeText, ShowsTheTimeOnlyWhenNotMidnight)
{
    const QDate day(2024, 3, 5);
    // An exact midnight drops the time part entirely, and the PRC short date does not pad the
    // month or day, so the result is 3-5, not 03-05.
    EXPECT_EQ(data::formatDateTime(data::toDateTime(day, QTime(0, 0)), prc), QString("2024-3-5"));
    EXPECT_EQ(data::formatDateTime(data::toDateTime(day, QTime(14, 30)), prc), QString("2024-3-5 14:30:00"));
}

TEST(DateTimeText, DayNumbersBeforeDayZeroCountTheTimeForwards)
{
    // -1.25 is 1899-12-29 at 06:00.
    const data::DateTime v{-1.25};
    EXPECT_EQ(data::datePart(v), QDate(1899, 12, 29));
    EXPECT_EQ(data::timePart(v), QTime(6, 0));
    // Going back, a day before zero subtracts its time rather than adding it: day -1 with a
    // quarter day gives -1.25, not -0.75.
    EXPECT_EQ(data::toDateTime(QDate(1899, 12, 29), QTime(6, 0)).days, -1.25);
    // From day zero on, the time adds: day 2 plus half a day is 2.5.
    EXPECT_EQ(data::toDateTime(QDate(1900, 1, 1), QTime(12, 0)).days, 2.5);
}

TEST(DateTimeText, ATimeRoundingUpToMidnightGivesTheNextDay)
{
    struct Case {
        double days;
        const char* shown;
    };
    // Each fraction is a tiny amount short of a whole day, so the time rounds up to midnight of
    // the next day, which then prints as a bare date. For example, -2.9999999999 is day -2
    // (1899-12-28) at almost 24:00 and shows as 1899-12-29. The fraction 0.9999 is 86391.36
    // seconds, which stays on the same day at 23:59:51.
    const Case cases[] = {
        {-1.9999999999, "1899-12-30"},  // 1899-12-29 23:59:59.99999
        {-2.9999999999, "1899-12-29"},
        {-0.9999999999, "1899-12-31"},  // day zero, its time counted forwards
        {1.9999999999, "1900-1-1"},
        {-1.9999, "1899-12-29 23:59:51"},  // nothing to round up
    };
    for (const Case& c : cases)
        EXPECT_EQ(data::formatDateTime(data::DateTime{c.days}, prc).toStdString(), c.shown) << c.days;
}

TEST(DateTimeText, FormatsOtherPatterns)
{
    RegionalSettings s = prc;
    // The '/' in the pattern prints as dateSeparator, here '.', and yy keeps two digits, so
    // 2009-07-08 becomes 08.07.09.
    s.shortDateFormat = "dd/MM/yy";
    s.dateSeparator = u'.';
    s.longTimeFormat = "h:mm:ss tt";
    s.timeAmString = "AM";
    s.timePmString = "PM";
    // h and tt give a 12-hour clock with the PM string, so 15:04:05 prints as 3:04:05 PM.
    const auto v = data::toDateTime(QDate(2009, 7, 8), QTime(15, 4, 5));
    EXPECT_EQ(data::formatDateTime(v, s), QString("08.07.09 3:04:05 PM"));
}

// One parameter row: a time of day, the pattern to apply and the text expected.
struct TimeCase {
    int hour, minute, second;
    const char* format;
    const char* shown;
};

class LongTime : public ::testing::TestWithParam<TimeCase> {};

TEST_P(LongTime, FormatsByTheRegionalPattern)
{
    const TimeCase& c = GetParam();
    RegionalSettings s = prc;
    // Non-default AM and PM strings show that tt takes its text from the settings.
    s.timeAmString = QStringLiteral("上午");
    s.timePmString = QStringLiteral("下午");
    const auto v = data::toDateTime(QDate(2024, 3, 5), QTime(c.hour, c.minute, c.second));
    EXPECT_EQ(data::formatWithPattern(v, QString::fromUtf8(c.format), s).toStdString(), c.shown);
}

// H is the unpadded 24-hour hour and HH the padded one. h is the 12-hour hour, so 13 shows as 1
// and 0 shows as 12. Text in single quotes, such as 'h', is copied literally.
INSTANTIATE_TEST_SUITE_P(
    Patterns, LongTime,
    ::testing::Values(TimeCase{9, 5, 7, "H:mm:ss", "9:05:07"}, TimeCase{9, 5, 7, "HH:mm:ss", "09:05:07"},
                      TimeCase{0, 0, 0, "H:mm:ss", "0:00:00"}, TimeCase{23, 59, 59, "H:mm:ss", "23:59:59"},
                      TimeCase{13, 4, 0, "tt h:mm:ss", "下午 1:04:00"},
                      TimeCase{0, 30, 0, "h:mm:ss tt", "12:30:00 上午"},
                      TimeCase{7, 8, 9, "H'h'mm", "7h08"}));

TEST(DateTimeText, ParsesDatesTimesAndBoth)
{
    // A year left out is this year's; two digits fall in the 50 years either side of it.
    testing_support::FixedClock clock(QDateTime(QDate(2003, 6, 10), QTime(9, 0)));
    // With today fixed at 2003-06-10, 53 gives 1953 and 52 gives 2052. A time alone takes day
    // zero, 1899-12-30. Surrounding spaces and zero padding are accepted, and PM adds twelve hours
    // to 2:05.
    const std::pair<const char*, data::DateTime> good[] = {
        {"2024-3-5", data::toDateTime(QDate(2024, 3, 5), QTime(0, 0))},
        {" 2024-03-05 ", data::toDateTime(QDate(2024, 3, 5), QTime(0, 0))},
        {"2024-3-5 14:30", data::toDateTime(QDate(2024, 3, 5), QTime(14, 30))},
        {"2024-3-5 14:30:15", data::toDateTime(QDate(2024, 3, 5), QTime(14, 30, 15))},
        {"14:30", data::toDateTime(QDate(1899, 12, 30), QTime(14, 30))},
        {"3-5", data::toDateTime(QDate(2003, 3, 5), QTime(0, 0))},
        {"99-3-5", data::toDateTime(QDate(1999, 3, 5), QTime(0, 0))},
        {"53-3-5", data::toDateTime(QDate(1953, 3, 5), QTime(0, 0))},
        {"52-3-5", data::toDateTime(QDate(2052, 3, 5), QTime(0, 0))},
        {"2024-2-29", data::toDateTime(QDate(2024, 2, 29), QTime(0, 0))},
        {"2024-3-5 2:05 PM", data::toDateTime(QDate(2024, 3, 5), QTime(14, 5))},
    };
    for (auto [text, expected] : good) {
        auto parsed = data::parseDateTime(text, prc);
        ASSERT_TRUE(parsed.has_value()) << text;
        EXPECT_DOUBLE_EQ(parsed->days, expected.days) << text;
    }
    // Each of these is refused: 29 February in a non-leap year, month 13, a '/' where the regional
    // separator is '-', hour 25, minute 61, trailing text, a third date separator, and text that
    // is not a date at all.
    for (const char* bad : {"2023-2-29", "2024-13-1", "2024/3/5", "abc", "2024-3-5 25:00",
                            "2024-3-5 x", "14:61", "2024-3-5-6", "-"})
        EXPECT_FALSE(data::parseDateTime(bad, prc).has_value()) << bad;
}

TEST(DateTimeText, ReadsTheRegionalOrder)
{
    RegionalSettings s = prc;
    // With a d/M/yyyy pattern the first number is the day, so 5/3/2024 reads as 5 March 2024, not
    // 3 May.
    s.shortDateFormat = "d/M/yyyy";
    s.dateSeparator = u'/';
    auto parsed = data::parseDateTime("5/3/2024", s);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(data::datePart(*parsed), QDate(2024, 3, 5));
}

}  // namespace
