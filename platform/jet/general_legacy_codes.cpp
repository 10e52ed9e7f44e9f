/*
 * Gives each UTF-16 code unit its SortCode for the General legacy sort order, using the generated
 * tables kRuns, kSingles and kPool. Surrogate halves are worked out by rule rather than looked up.
 * Any other unit is first looked for in kRuns, by binary search over runs sorted by their first
 * character, and then in kSingles, sorted by character. A unit found in neither table gets a
 * default SortCode, whose kind is Ignored.
 */
#include "jet/general_legacy_codes.h"

#include <algorithm>
#include <iterator>

namespace jet {
namespace {

// A run of consecutive characters that are all ignored, or all simple with
// two-byte codes rising by one per character.
struct CodeRun {
    char16_t first;
    char16_t last;
    char kind;
    std::uint16_t base;
};

// A character with codes of its own; byte strings live in kPool.
struct CodeSingle {
    char16_t ch;
    char kind;
    std::uint16_t firstOffset;
    std::uint8_t firstSize;
    std::uint16_t secondOffset;
    std::uint8_t secondSize;
    std::uint8_t crazyCode;
};

#include "jet/general_legacy_codes.inc"

// Copies `size` bytes of kPool from `offset`, so `size` must not exceed 4, the length of
// Bytes::data.
SortCode::Bytes poolBytes(std::uint16_t offset, std::uint8_t size) {
    SortCode::Bytes b;
    b.size = size;
    std::copy_n(kPool + offset, size, b.data.begin());
    return b;
}

// Keeps only the low 16 bits, most significant byte first; for example 0x1234 gives 0x12 0x34.
SortCode::Bytes twoBytes(unsigned value) {
    SortCode::Bytes b;
    b.size = 2;
    b.data[0] = static_cast<std::uint8_t>(value >> 8);
    b.data[1] = static_cast<std::uint8_t>(value);
    return b;
}

// Surrogate halves are not listed in the tables; their codes follow a rule.
SortCode surrogateCode(char16_t unit) {
    SortCode code;
    code.kind = SortCode::Kind::International;
    // High halves are shifted down by one fixed amount. Low halves subtract an amount that depends
    // on the unit's position in its 1024-unit block.
    if (unit < 0xDC00) {
        code.inlineBytes = twoBytes(unit - 10238u);
    } else {
        const unsigned r = (unit - 0xDC00u) % 1024u;
        // For example, 0xDC00 gives r = 0 and d = 9992, so the inline value is 56320 - 9992 =
        // 46328, which is bytes 0xB4 0xF8.
        const unsigned d = r < 8 ? 9992 : r < 262 ? 9990 : r < 516 ? 9988 : r < 770 ? 9986 : 9984;
        code.inlineBytes = twoBytes(unit - d);
    }
    code.extraBytes.size = 1;
    code.extraBytes.data[0] = 0x3F;
    return code;
}

SortCode singleCode(const CodeSingle& s) {
    SortCode code;
    // The table stores the kind as the enum's character, so the cast keeps the table and the enum
    // in step.
    code.kind = static_cast<SortCode::Kind>(s.kind);
    const auto first = poolBytes(s.firstOffset, s.firstSize);
    const auto second = poolBytes(s.secondOffset, s.secondSize);
    switch (code.kind) {
    case SortCode::Kind::Unprintable: code.unprintable = first; break;
    // A Modifier keeps only the first pool byte, or 0 if it has none.
    case SortCode::Kind::Modifier: code.modifier = first.size ? first.data[0] : 0; break;
    case SortCode::Kind::Ignored: break;
    default:
        code.inlineBytes = first;
        code.extraBytes = second;
        code.crazyCode = s.crazyCode;
        break;
    }
    return code;
}

}  // namespace

SortCode generalLegacySortCode(char16_t unit) {
    if (unit >= 0xD800 && unit <= 0xDFFF) return surrogateCode(unit);
    // upper_bound returns the first run that starts after `unit`, so the run just before it is the
    // only one that can hold `unit`.
    const auto run = std::upper_bound(std::begin(kRuns), std::end(kRuns), unit,
                                      [](char16_t u, const CodeRun& r) { return u < r.first; });
    if (run != std::begin(kRuns) && unit <= std::prev(run)->last) {
        const CodeRun& r = *std::prev(run);
        SortCode code;
        // A run whose kind is not 'S' is an ignored run and returns the default code, which is
        // Ignored.
        if (r.kind == 'S') {
            code.kind = SortCode::Kind::Simple;
            // Codes rise by one per character. For example, a run starting at 0x0041 with base
            // 0x1000 gives 0x0043 the bytes 0x10 0x02.
            code.inlineBytes = twoBytes(r.base + (unit - r.first));
        }
        return code;
    }
    const auto single = std::lower_bound(std::begin(kSingles), std::end(kSingles), unit,
                                         [](const CodeSingle& s, char16_t u) { return s.ch < u; });
    if (single != std::end(kSingles) && single->ch == unit) return singleCode(*single);
    return SortCode{};
}

}  // namespace jet
