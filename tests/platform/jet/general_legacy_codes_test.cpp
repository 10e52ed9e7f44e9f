// Checks the program's own sort-code table against the published code tables,
// character by character, for every UTF-16 code unit outside the surrogates.
#include "tests/support/shared_files.h"

#include "jet/general_legacy_codes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Parses a hex field two digits at a time; an odd-length field gets a leading '0' first, so "ABC"
// becomes "0ABC" and yields {0x0A, 0xBC}, and an empty field yields no bytes.
std::vector<std::uint8_t> hexBytes(std::string s) {
    if (s.size() % 2) s.insert(s.begin(), '0');
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < s.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoul(s.substr(i, 2), nullptr, 16)));
    return out;
}

std::vector<std::uint8_t> toVector(const jet::SortCode::Bytes& b) {
    return {b.begin(), b.end()};
}

// A file that cannot be opened records a non-fatal failure naming the path and returns no lines,
// which the caller's size assertion then stops on.
std::vector<std::string> readLines(const std::string& path) {
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << path;
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// std::getline drops the empty field after a trailing comma, so it is added back: "4A," gives
// {"4A", ""}, while an empty string gives no fields at all.
std::vector<std::string> splitFields(const std::string& s) {
    std::vector<std::string> out;
    std::stringstream ss(s);
    for (std::string f; std::getline(ss, f, ',');) out.push_back(f);
    if (!s.empty() && s.back() == ',') out.push_back("");
    return out;
}

// The line's first character is the kind letter and must equal code.kind; the rest is
// comma-separated hex fields, and a field the line lacks compares as an empty byte vector.
void expectMatches(char16_t unit, const std::string& line) {
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << unsigned(unit) << " line '" << line << "'");
    const jet::SortCode code = jet::generalLegacySortCode(unit);
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(static_cast<char>(code.kind), line[0]);
    const auto fields = splitFields(line.substr(1));
    const auto field = [&](std::size_t i) {
        return i < fields.size() ? hexBytes(fields[i]) : std::vector<std::uint8_t>{};
    };
    switch (line[0]) {
    case 'X': EXPECT_TRUE(code.inlineBytes.empty()); break;
    case 'S': EXPECT_EQ(toVector(code.inlineBytes), field(0)); break;
    case 'U': EXPECT_EQ(toVector(code.unprintable), field(0)); break;
    case 'P': EXPECT_EQ(std::vector<std::uint8_t>{code.modifier}, field(0)); break;
    case 'I':
        EXPECT_EQ(toVector(code.inlineBytes), field(0));
        EXPECT_EQ(toVector(code.extraBytes), field(1));
        break;
    case 'Z':
        EXPECT_EQ(toVector(code.inlineBytes), field(0));
        EXPECT_EQ(toVector(code.extraBytes), field(1));
        // A third field of exactly "1" means crazyCode 2; any other text, or no third field, means
        // 3.
        EXPECT_EQ(code.crazyCode, fields.size() > 2 && fields[2] == "1" ? 2 : 3);
        break;
    default: ADD_FAILURE() << "unknown kind";
    }
}

// Base-file line c holds code unit c for 0 to 255; the extended file lists 0x100 to 0xFFFF in
// order without the surrogates, so its line index advances only for the units that are checked.
TEST(GeneralLegacyCodes, EveryCharacterMatchesThePublishedTables) {
    const std::string dir = (testing_support::sharedJet4Dir() / "collation").string() + "/";
    const auto base = readLines(dir + "index_codes_genleg.txt");
    const auto ext = readLines(dir + "index_codes_ext_genleg.txt");
    ASSERT_GE(base.size(), 256u);
    for (unsigned c = 0; c < 256; ++c) expectMatches(static_cast<char16_t>(c), base[c]);
    std::size_t line = 0;
    unsigned checked = 256;
    for (unsigned c = 0x100; c <= 0xFFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        ASSERT_LT(line, ext.size());
        expectMatches(static_cast<char16_t>(c), ext[line++]);
        ++checked;
        if (HasFailure()) return;  // one clear failure, not thousands
    }
    // 65536 code units minus the 2048 surrogates gives 63488, so a loop that stops early or skips
    // a range shows up here.
    EXPECT_EQ(checked, 0x10000u - 0x800u);
}

// The surrogate halves have no lines in the tables, so five boundary units of both halves are
// checked against their expected inline bytes, with 0x3F as the single extra byte each time.
TEST(GeneralLegacyCodes, SurrogateHalvesFollowTheRule) {
    struct Case { char16_t unit; std::vector<std::uint8_t> inlineBytes; };
    const Case cases[] = {
        {0xD800, {0xB0, 0x02}},   // 0xD800 - 10238
        {0xDBFF, {0xB4, 0x01}},
        {0xDC00, {0xB4, 0xF8}},   // r = 0: minus 9992
        {0xDC08, {0xB5, 0x02}},   // r = 8: minus 9990
        {0xDFFF, {0xB8, 0xFF}},   // r = 1023: minus 9984
    };
    for (const auto& c : cases) {
        const auto code = jet::generalLegacySortCode(c.unit);
        EXPECT_EQ(toVector(code.inlineBytes), c.inlineBytes) << std::hex << unsigned(c.unit);
        EXPECT_EQ(toVector(code.extraBytes), std::vector<std::uint8_t>{0x3F});
    }
}

}  // namespace
