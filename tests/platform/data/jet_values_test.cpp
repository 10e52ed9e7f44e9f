// Values between the file engine and the datasets: exact where the data
// layer can hold them, refused where a column cannot.

#include "data/field.h"
#include "data/jet_values.h"
#include "jet/format.h"

#include <gtest/gtest.h>

using namespace data;
namespace ct = jet::format::column_type;

namespace {

// Builds a decimal with precision 18 and only the low magnitude word set, which covers every value
// used here.
jet::Decimal decimal(bool negative, std::uint8_t scale, std::uint64_t magnitude)
{
    jet::Decimal d;
    d.negative = negative;
    d.precision = 18;
    d.scale = scale;
    d.low = magnitude;
    return d;
}

// A column with only a name, a type and, for numeric columns, a precision and scale.
jet::Column column(std::uint8_t type, std::uint8_t precision = 0, std::uint8_t scale = 0)
{
    jet::Column c;
    c.name = "c";
    c.type = type;
    c.precision = precision;
    c.scale = scale;
    return c;
}

TEST(JetValues, StoredValuesComeUpExactly)
{
    // Bcd holds values scaled by 10^4. Currency -125000 stays -125000. A scale-2 decimal of 1250
    // (-12.50) moves two places to -125000. A scale-6 value keeps four places, so 1.234565 becomes
    // 12346. A value too large for four places comes up as a double.
    const std::pair<jet::Value, Value> cases[] = {
        {std::monostate{}, Value{}},
        {std::uint8_t{200}, std::int32_t{200}},
        {std::int16_t{-5}, std::int32_t{-5}},
        {jet::Currency{-125000}, Bcd{-125000}},
        {decimal(false, 4, 86513), Bcd{86513}},            // 8.6513
        {decimal(true, 2, 1250), Bcd{-125000}},             // -12.50
        {decimal(false, 6, 1234565), Bcd{12346}},           // 1.234565 rounds half away from zero
        {decimal(false, 0, 999999999999999999ull), 999999999999999999.0},  // too large for four places
        {std::u16string(u"合同"), QString(u"合同"_qs)},
        {jet::DateTime{37000.5}, DateTime{37000.5}},
    };
    // index() names the variant alternative of the case that failed.
    for (const auto& [stored, expected] : cases) EXPECT_EQ(fromJet(stored), expected) << stored.index();
}

TEST(JetValues, ValuesGoDownInTheColumnsType)
{
    EXPECT_EQ(toJet(std::int32_t{7}, column(ct::kByte)), jet::Value(std::uint8_t{7}));
    EXPECT_EQ(toJet(std::int32_t{-7}, column(ct::kInteger)), jet::Value(std::int16_t{-7}));
    // A value goes down in the target column's type: a byte as uint8, an integer as int16,
    // currency unscaled.
    EXPECT_EQ(toJet(Bcd{125000}, column(ct::kCurrency)), jet::Value(jet::Currency{125000}));
    EXPECT_EQ(toJet(Bcd{-86513}, column(ct::kNumeric, 18, 4)), jet::Value(decimal(true, 4, 86513)));
    // A Bcd is rescaled to the column's scale, so 1.2345 at scale 2 is stored as 123.
    EXPECT_EQ(toJet(Bcd{12345}, column(ct::kNumeric, 18, 2)), jet::Value(decimal(false, 2, 123)));
    EXPECT_EQ(toJet(Value{}, column(ct::kLong)), jet::Value(std::monostate{}));
    EXPECT_EQ(toJet(QString("ab"), column(ct::kText)), jet::Value(std::u16string(u"ab")));

    // Refused: 256 does not fit a byte, 40000 does not fit a 16-bit integer, text cannot go into a
    // number or a number into text, and precision 3 cannot hold the six digits of 1000.00.
    const std::pair<Value, jet::Column> refused[] = {
        {std::int32_t{256}, column(ct::kByte)},
        {std::int32_t{40000}, column(ct::kInteger)},
        {QString("12"), column(ct::kLong)},
        {Bcd{10000000}, column(ct::kNumeric, 3, 2)},  // 1000.00 needs six digits
        {std::int32_t{1}, column(ct::kText)},
    };
    for (const auto& [value, col] : refused) EXPECT_THROW(toJet(value, col), Error) << int(col.type);
}

TEST(JetValues, GuidTextGoesBothWays)
{
    jet::Guid g;
    // Bytes 0x00, 0x11, …, 0xFF.
    for (std::uint8_t i = 0; i < 16; ++i) g.bytes[i] = static_cast<std::uint8_t>(i * 17);
    const Value text = fromJet(g);
    // The first three groups read their bytes in reverse, so 00 11 22 33 prints as 33221100; the
    // last two groups keep byte order. The text must convert back to the same bytes.
    EXPECT_EQ(text, Value(QString("{33221100-5544-7766-8899-AABBCCDDEEFF}")));
    EXPECT_EQ(toJet(text, column(ct::kGuid)), jet::Value(g));
}

}  // namespace
