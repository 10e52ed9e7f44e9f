// Decoders of single values, on cases the fixture files do not hold.

#include "tools/value_text.h"

#include "jet/text.h"

#include <gtest/gtest.h>

namespace {

// out starts non-empty, so a decoder that appended instead of replacing, or left old text behind
// on empty input, would fail the "empty" case.
std::u16string decoded(std::vector<std::uint8_t> stored, bool compressible = true) {
    std::u16string out = u"stale";
    jet::decodeText(stored, compressible, out);
    return out;
}

TEST(JetTextDecoding, PlainAndCompressedForms) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> stored;
        std::u16string text;
    };
    // Leading bytes 0xFF 0xFE select the compressed form, where each byte is one character and a
    // 0x00 byte switches between one-byte and two-byte little-endian units; for example 0x00 0x87
    // 0x65 gives U+6587. A byte left without a partner at the end is dropped in either form.
    const Case cases[] = {
        {"UCS-2", {'A', 0, 0x2D, 0x4E}, u"A中"},
        {"empty", {}, u""},
        {"compressed", {0xFF, 0xFE, 'a', 'b', 0xE9}, u"ab\u00E9"},
        {"toggle to two bytes and back", {0xFF, 0xFE, 'x', 0x00, 0x2D, 0x4E, 0x00, 'y'}, u"x中y"},
        {"ends in two-byte mode", {0xFF, 0xFE, 0x00, 0x87, 0x65}, u"文"},
        {"odd byte left over in two-byte mode", {0xFF, 0xFE, 0x00, 0x87, 0x65, 0x41}, u"文"},
        {"odd length UCS-2", {'A', 0, 'B'}, u"A"},
    };
    for (const auto& c : cases) EXPECT_EQ(decoded(c.stored), c.text) << c.what;
    // Without compression allowed the marker is a character like any other.
    EXPECT_EQ(decoded({0xFF, 0xFE, 'a', 0}, false), u"\uFEFFa");
}

TEST(JetTextDecoding, Utf8RoundTripAndCaseFolding) {
    // U+1F600 lies outside the 16-bit range, so the round trip also covers a surrogate pair
    // becoming one four-byte UTF-8 sequence and back again.
    const std::u16string text = u"Ab中\u00C9\u0416\U0001F600";
    EXPECT_EQ(jet::fromUtf8(jet::toUtf8(text)), text);
    EXPECT_TRUE(jet::equalIgnoringCase(std::string("LODR"), std::string("lodr")));
    EXPECT_TRUE(jet::equalIgnoringCase(u"ÉCOLE Мир", u"école мИР"));
    // Folding covers case only: an accent is not removed, and a prefix is not equal to the longer
    // text.
    EXPECT_FALSE(jet::equalIgnoringCase(u"ecole", u"école"));
    EXPECT_FALSE(jet::equalIgnoringCase(u"合同", u"合同号"));
}

TEST(JetValueText, DatesCountDaysFrom1899AndTimeForward) {
    struct Case {
        double days;
        const char* text;
    };
    // Day 0 is 1899-12-30. For negative values the whole days count back while the fraction still
    // counts forward into that day: -1.1 is one day back plus 0.1 day, which is 2.4 hours, giving
    // 02:24. 0.1 second before day 1 rounds up to midnight of 1899-12-31.
    const Case cases[] = {
        {0.0, "1899-12-30 00:00:00"},       {2.5, "1900-01-01 12:00:00"},
        {-1.25, "1899-12-29 06:00:00"},     {-1.1, "1899-12-29 02:24:00"},
        {36526.0, "2000-01-01 00:00:00"},   {2958101.0, "9999-01-01 00:00:00"},
        {-657434.0, "0100-01-01 00:00:00"}, {1.0 - 0.1 / 86400, "1899-12-31 00:00:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(jettool::dateText(c.days), c.text) << c.days;
}

TEST(JetValueText, ExactMoneyAndDecimals) {
    // Currency is a count of ten-thousandths, so -100 gives -0.0100. The most negative 64-bit
    // value must still print in full.
    EXPECT_EQ(jettool::currencyText({-100}), "-0.0100");
    EXPECT_EQ(jettool::currencyText({INT64_MIN}), "-922337203685477.5808");
    struct Case {
        jet::Decimal value;
        const char* text;
    };
    // As the expected texts show, the fields are sign, precision, scale, then the digits. Here 0x1
    // in the fourth field with 0 after it stands for 2^64, 18446744073709551616, which scale 2
    // prints as 184467440737095516.16.
    const Case cases[] = {
        {{false, 18, 4, 0, 69564}, "6.9564"},
        {{true, 18, 4, 0, 5}, "-0.0005"},
        {{true, 18, 0, 0, 0}, "0"},  // a stored negative zero prints as zero
        {{false, 28, 2, 0x1, 0}, "184467440737095516.16"},
    };
    for (const auto& c : cases) EXPECT_EQ(jettool::decimalText(c.value), c.text);
}

}  // namespace
