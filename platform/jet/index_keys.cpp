/*
 * Builds index keys by appending, for each column in turn, a flag byte and then value bytes to one
 * shared vector, so that an unsigned byte-by-byte compare of whole keys gives index order. Each
 * value encoder writes its flag with startValue and records where its own bytes begin. For a
 * descending column it then inverts only those bytes, leaving the flag as it is. appendBoolean and
 * appendNumeric handle direction themselves. appendText builds inline, extra, unprintable and
 * two-bit sections, then writes them behind the inline bytes.
 */
#include "jet/index_keys.h"

#include "jet/format.h"
#include "jet/general_legacy_codes.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace jet::keys {
namespace {

constexpr std::uint8_t kValueAscending = format::index_key::kValueAscending;
constexpr std::uint8_t kValueDescending = format::index_key::kValueDescending;
constexpr std::uint8_t kNullAscending = format::index_key::kNullAscending;
constexpr std::uint8_t kNullDescending = format::index_key::kNullDescending;
constexpr std::size_t kMaxTextChars = format::index_key::kMaxTextChars;
constexpr std::size_t kBinarySegment = format::index_key::kBinarySegment;
constexpr std::uint8_t kSegmentContinues = format::index_key::kSegmentContinues;

// The flag is pushed before callers take `start`, so a later inversion never touches it.
void startValue(Bytes& key, Direction dir) {
    key.push_back(dir == Direction::Ascending ? kValueAscending : kValueDescending);
}

void invertFrom(Bytes& key, std::size_t from) {
    for (std::size_t i = from; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(~key[i]);
}

void finishValue(Bytes& key, std::size_t valueStart, Direction dir) {
    if (dir == Direction::Descending) invertFrom(key, valueStart);
}

// Writes the low `width` bytes, most significant first. For example, -2 with width 2 gives 0xFF
// 0xFE.
void appendBigEndian(Bytes& key, std::uint64_t bits, int width) {
    for (int i = width - 1; i >= 0; --i) key.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

// IEEE numbers: positive values get their sign bit set, negative ones are
// inverted whole, so that byte order follows numeric order.
void appendFloatBits(Bytes& key, std::uint64_t bits, int width, Direction dir) {
    startValue(key, dir);
    const std::size_t start = key.size();
    appendBigEndian(key, bits, width);
    // 1.0f (0x3F800000) becomes 0xBF 80 00 00, while -1.0f (0xBF800000) is inverted to 0x40 7F FF
    // FF, so -1 sorts below 1.
    if (key[start] & 0x80) invertFrom(key, start);
    else key[start] ^= 0x80;
    finishValue(key, start, dir);
}

}  // namespace

void appendNull(Bytes& key, Direction dir) {
    key.push_back(dir == Direction::Ascending ? kNullAscending : kNullDescending);
}

void appendByte(Bytes& key, std::uint8_t value, Direction dir) {
    startValue(key, dir);
    const std::size_t start = key.size();
    key.push_back(value);
    finishValue(key, start, dir);
}

void appendInteger(Bytes& key, std::int64_t value, int width, Direction dir) {
    startValue(key, dir);
    const std::size_t start = key.size();
    appendBigEndian(key, static_cast<std::uint64_t>(value), width);
    // Flipping the top bit turns two's-complement order into unsigned order: for width 2, -1
    // becomes 7F FF, 0 becomes 80 00 and 1 becomes 80 01.
    key[start] ^= 0x80;
    finishValue(key, start, dir);
}

void appendSingle(Bytes& key, float value, Direction dir) {
    appendFloatBits(key, std::bit_cast<std::uint32_t>(value), 4, dir);
}

void appendDouble(Bytes& key, double value, Direction dir) {
    appendFloatBits(key, std::bit_cast<std::uint64_t>(value), 8, dir);
}

void appendNumeric(Bytes& key, std::span<const std::uint8_t, 17> stored, Direction dir) {
    startValue(key, dir);
    const std::size_t start = key.size();
    // The high bit of the first stored byte is the sign, and the rest of that byte is not copied
    // into the key.
    const bool negative = (stored[0] & 0x80) != 0;
    key.push_back(stored[0]);
    // The row keeps four little-endian words, most significant first.
    for (int word = 0; word < 4; ++word)
        for (int b = 3; b >= 0; --b) key.push_back(stored[1 + 4 * word + b]);
    // The magnitude is inverted when the value is negative in an ascending key, or positive in a
    // descending one. For example, ascending -1 and -2 become ...FE and ...FD, so -2 sorts first.
    if (negative == (dir == Direction::Ascending)) invertFrom(key, start);
    // The lead byte is written after the inversion, so it is 0x00 for negatives and 0xFF otherwise
    // in either direction.
    key[start] = negative ? 0x00 : 0xFF;
}

void appendBoolean(Bytes& key, bool value, Direction dir) {
    startValue(key, dir);
    const bool ascending = dir == Direction::Ascending;
    // Direction is handled by choosing the byte, not by inverting it: in an ascending key true is
    // 0x00 and false is 0xFF.
    key.push_back((value == ascending) ? 0x00 : 0xFF);
}

void appendBinary(Bytes& key, std::span<const std::uint8_t> value, Direction dir) {
    startValue(key, dir);
    const bool descending = dir == Direction::Descending;
    std::size_t pos = 0;
    // The loop runs once even for an empty value, which gives one all-zero segment followed by
    // length 0.
    do {
        const std::size_t n = std::min(kBinarySegment, value.size() - pos);
        const std::size_t segStart = key.size();
        key.insert(key.end(), value.begin() + pos, value.begin() + pos + n);
        // Pads a short final segment with zeros to the full kBinarySegment bytes, before any
        // inversion.
        key.resize(segStart + kBinarySegment, 0);
        if (descending) invertFrom(key, segStart);
        pos += n;
        const bool last = pos >= value.size();
        if (!last) {
            // The continuation marker is pushed as it is, even in descending keys; only the last
            // segment's length byte is inverted.
            key.push_back(kSegmentContinues);
        } else {
            const auto len = static_cast<std::uint8_t>(n);
            key.push_back(descending ? static_cast<std::uint8_t>(~len) : len);
        }
    } while (pos < value.size());
}

void appendGuid(Bytes& key, std::span<const std::uint8_t, 16> stored, Direction dir) {
    // Keys use the textual order: the first three fields big-endian.
    std::uint8_t text[16];
    // Reverses bytes 0-3, swaps 4-5 and 6-7, and keeps bytes 8-15 in place.
    const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    for (int i = 0; i < 16; ++i) text[i] = stored[order[i]];
    appendBinary(key, text, dir);
}

void appendText(Bytes& key, std::u16string_view value, Direction dir) {
    startValue(key, dir);
    const std::size_t start = key.size();

    // Truncation to kMaxTextChars happens before trailing spaces are trimmed, so spaces cut off by
    // the limit never count.
    value = value.substr(0, std::min(value.size(), kMaxTextChars));
    while (!value.empty() && value.back() == u' ') value.remove_suffix(1);

    Bytes extra, unprintable;
    // `extraChars` counts inline characters already covered by `extra`. `extraPrefix` becomes 1
    // when a modifier arrives before any extra byte exists.
    std::vector<std::uint8_t> crazy;
    std::size_t extraChars = 0, extraPrefix = 0, pos = 0;

    for (char16_t unit : value) {
        const SortCode code = generalLegacySortCode(unit);
        // `cur` is this character's index among the characters that produced inline bytes before
        // it.
        const std::size_t cur = pos;
        if (!code.inlineBytes.empty()) {
            key.insert(key.end(), code.inlineBytes.begin(), code.inlineBytes.end());
            ++pos;
        }
        // Simple and Ignored characters add inline bytes at most, so they never touch the other
        // sections.
        if (code.kind == SortCode::Kind::Simple || code.kind == SortCode::Kind::Ignored) continue;

        const bool isModifier = code.kind == SortCode::Kind::Modifier;
        if (!code.extraBytes.empty() || isModifier) {
            // Every earlier inline character without extra bytes gets a 0x02 placeholder. For
            // example, "ab" followed by an International character at cur 2 puts 02 02 ahead of
            // its extra bytes.
            if (extraChars < cur) {
                extra.insert(extra.end(), cur - extraChars, 0x02);
                extraChars = cur;
            }
            if (!code.extraBytes.empty()) {
                extra.insert(extra.end(), code.extraBytes.begin(), code.extraBytes.end());
                ++extraChars;
            } else if (!extra.empty()) {
                // A modifier is added onto the last extra byte, wrapping modulo 256.
                extra.back() = static_cast<std::uint8_t>(extra.back() + code.modifier);
            } else {
                // With no extra byte yet, the modifier stands alone, and extraPrefix keeps it out
                // of later offset counts.
                extra.push_back(code.modifier);
                extraPrefix = 1;
            }
        }
        if (!code.unprintable.empty()) {
            const std::size_t offset =
                extra.empty() ? cur : extra.size() + (cur - extraChars) - extraPrefix;
            // For example, offset 0 gives 0x8007 and offset 2 gives 0x800F, each followed by 0x06
            // and the character's unprintable bytes.
            const unsigned v = 0x8000u | static_cast<unsigned>(7 + 4 * offset);
            unprintable.push_back(static_cast<std::uint8_t>(v >> 8));
            unprintable.push_back(static_cast<std::uint8_t>(v));
            unprintable.push_back(0x06);
            unprintable.insert(unprintable.end(), code.unprintable.begin(), code.unprintable.end());
        }
        if (code.crazyCode) crazy.push_back(code.crazyCode);
    }

    // 0x01 ends the inline section.
    key.push_back(0x01);
    while (!extra.empty() && extra.back() <= 0x02) extra.pop_back();

    // With nothing but placeholders, the key holds only the inline bytes and 0x01 before the end
    // marker.
    if (!extra.empty() || !unprintable.empty() || !crazy.empty()) {
        key.insert(key.end(), extra.begin(), extra.end());
        if (!crazy.empty() || !unprintable.empty()) {
            key.push_back(0x01);
            key.push_back(0x01);
            if (!crazy.empty()) {
                while (!crazy.empty() && crazy.back() == 3) crazy.pop_back();
                // Packs three codes per byte behind a 0x80 marker, first code in bits 4-5. For
                // example, codes 2 and 3 give 0x80 | 0x20 | 0x0C = 0xAC.
                for (std::size_t i = 0; i < crazy.size(); i += 3) {
                    std::uint8_t packed = 0x80;
                    for (std::size_t j = 0; j < 3; ++j)
                        if (i + j < crazy.size()) packed |= crazy[i + j] << (4 - 2 * j);
                    key.push_back(packed);
                }
                for (std::uint8_t b : {0xFF, 0x02, 0x80, 0xFF, 0x80}) key.push_back(b);
                if (!unprintable.empty()) key.push_back(0xFF);
            }
            if (!unprintable.empty()) {
                key.push_back(0x01);
                key.insert(key.end(), unprintable.begin(), unprintable.end());
            }
        }
    }
    if (dir == Direction::Descending) {
        // The 0x00 appended here is inverted to 0xFF, while the final 0x00 after the block stays
        // uninverted in both directions.
        key.push_back(0x00);
        invertFrom(key, start);
    }
    key.push_back(0x00);
}

}  // namespace jet::keys
