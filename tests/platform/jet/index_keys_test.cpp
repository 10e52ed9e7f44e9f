/*
 * Checks the index-key encoder byte for byte: each append call adds one value's key to a byte
 * vector, and the tests compare the exact bytes or the vectors' lexicographic order. In every
 * non-null case shown, an ascending key starts with 0x7F and a descending one with 0x80, while a
 * null key is the single byte 0x00 ascending or 0xFF descending. Text keys fold case, drop
 * trailing spaces, and put accent bytes after the inline part. Each test builds fresh vectors, so
 * no state passes between tests.
 */
#include "jet/index_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using jet::keys::Bytes;
using jet::keys::Direction;
constexpr auto Asc = Direction::Ascending;
constexpr auto Desc = Direction::Descending;

// Builds a whole key from an empty vector, so each case compares the complete encoding, flag byte
// included.
Bytes textKey(std::u16string_view s, Direction dir = Asc) {
    Bytes k;
    jet::keys::appendText(k, s, dir);
    return k;
}

// Each text key holds the inline bytes, then 0x01, then any extra bytes, then 0x00; "A", "a" and
// "a  " share one key.
TEST(IndexKeys, TextKeysOfPlainAndAccentedLetters) {
    struct Case { std::u16string text; Bytes key; };
    const Case cases[] = {
        {u"", {0x7F, 0x01, 0x00}},
        {u"A", {0x7F, 0x4A, 0x01, 0x00}},
        {u"a", {0x7F, 0x4A, 0x01, 0x00}},            // case folded
        {u"a  ", {0x7F, 0x4A, 0x01, 0x00}},          // trailing spaces dropped
        {u"a b", {0x7F, 0x4A, 0x07, 0x4C, 0x01, 0x00}},
        {u"0o", {0x7F, 0x36, 0x64, 0x01, 0x00}},
        {u"\u00E4", {0x7F, 0x4A, 0x01, 0x13, 0x00}},  // extra byte after the inline part
        {u"a\u00E4", {0x7F, 0x4A, 0x4A, 0x01, 0x02, 0x13, 0x00}},  // extra padded with 02
    };
    for (const auto& c : cases) EXPECT_EQ(textKey(c.text), c.key);
}

// std::vector compares lexicographically, so these checks hold only if key bytes sort like the
// text. "ab" sorts before "abc" because its 0x01 terminator sorts below a letter byte such as
// 0x4A.
TEST(IndexKeys, TextKeysKeepByteOrderOfTheSortOrder) {
    EXPECT_LT(textKey(u"abc"), textKey(u"abd"));
    EXPECT_LT(textKey(u"ab"), textKey(u"abc"));
    EXPECT_LT(textKey(u"a"), textKey(u"\u00E4"));
    EXPECT_LT(textKey(u"\u4E00"), textKey(u"\u4E01"));
}

// Characters past the 255th add nothing, so 300 'b's give the same key as 255.
TEST(IndexKeys, TextKeyUsesOnlyTheFirst255Characters) {
    const std::u16string longText(300, u'b');
    EXPECT_EQ(textKey(longText), textKey(longText.substr(0, 255)));
}

// The ascending key of "a" is 7F 4A 01 00; descending uses flag 0x80 and the complements B5 FE FF,
// followed by a 00.
TEST(IndexKeys, DescendingTextInvertsTheValueBytes) {
    EXPECT_EQ(textKey(u"a", Desc), (Bytes{0x80, 0xB5, 0xFE, 0xFF, 0x00}));
}

// Integers are stored big-endian with the sign bit flipped: long 1 becomes 80 00 00 01 and -1
// becomes 7F FF FF FF. Doubles flip the sign bit of 1.0 (3F F0 ...) to give BF F0; a negative
// double like -1.0 (BF F0 ...) has every bit inverted, giving 40 0F FF .... True encodes as 00 and
// false as FF.
TEST(IndexKeys, FixedSizeNumbers) {
    struct Case { const char* name; Bytes key; Bytes expected; };
    // Runs one append step on a fresh vector and returns the result, so each case lists its call
    // next to its expected bytes.
    auto key = [](auto append) { Bytes k; append(k); return k; };
    const Case cases[] = {
        {"long 1", key([](Bytes& k) { jet::keys::appendInteger(k, 1, 4, Asc); }),
         {0x7F, 0x80, 0x00, 0x00, 0x01}},
        {"long -1", key([](Bytes& k) { jet::keys::appendInteger(k, -1, 4, Asc); }),
         {0x7F, 0x7F, 0xFF, 0xFF, 0xFF}},
        {"long 1 desc", key([](Bytes& k) { jet::keys::appendInteger(k, 1, 4, Desc); }),
         {0x80, 0x7F, 0xFF, 0xFF, 0xFE}},
        {"integer 2", key([](Bytes& k) { jet::keys::appendInteger(k, 2, 2, Asc); }),
         {0x7F, 0x80, 0x02}},
        {"double 1.0", key([](Bytes& k) { jet::keys::appendDouble(k, 1.0, Asc); }),
         {0x7F, 0xBF, 0xF0, 0, 0, 0, 0, 0, 0}},
        {"double -1.0", key([](Bytes& k) { jet::keys::appendDouble(k, -1.0, Asc); }),
         {0x7F, 0x40, 0x0F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"byte", key([](Bytes& k) { jet::keys::appendByte(k, 0x12, Asc); }), {0x7F, 0x12}},
        {"true", key([](Bytes& k) { jet::keys::appendBoolean(k, true, Asc); }), {0x7F, 0x00}},
        {"false", key([](Bytes& k) { jet::keys::appendBoolean(k, false, Asc); }), {0x7F, 0xFF}},
        {"null", key([](Bytes& k) { jet::keys::appendNull(k, Asc); }), {0x00}},
        {"null desc", key([](Bytes& k) { jet::keys::appendNull(k, Desc); }), {0xFF}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.key, c.expected) << c.name;
}

// Nine bytes make one full 8-byte segment followed by 0x09, then the last byte padded with seven
// zeros and followed by 0x01.
TEST(IndexKeys, BinaryIsCutIntoSegments) {
    const std::uint8_t nine[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    Bytes k;
    jet::keys::appendBinary(k, nine, Asc);
    EXPECT_EQ(k, (Bytes{0x7F, 1, 2, 3, 4, 5, 6, 7, 8, 0x09, 9, 0, 0, 0, 0, 0, 0, 0, 1}));
}

// A 17-byte numeric encodes as the flag plus 17 bytes with 0x01 last; the value whose first byte
// is 0x80 (minus one) must sort below plus one.
TEST(IndexKeys, NumericKeysOrderSigns) {
    std::uint8_t one[17] = {0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
    std::uint8_t minusOne[17] = {0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
    Bytes plus, minus;
    jet::keys::appendNumeric(plus, std::span<const std::uint8_t, 17>(one), Asc);
    jet::keys::appendNumeric(minus, std::span<const std::uint8_t, 17>(minusOne), Asc);
    EXPECT_EQ(plus.size(), 18u);
    EXPECT_EQ(plus[17], 0x01);
    EXPECT_LT(minus, plus);
}

}  // namespace
