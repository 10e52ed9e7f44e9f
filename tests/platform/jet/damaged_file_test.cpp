// Damaged copies of real files (flipped bytes, cut files, structures that
// point at themselves) are read or refused cleanly: never a crash, a hang, an
// unexpected exception or a read outside the file (ASan watches).

#include "tests/support/shared_files.h"

#include "jet/error.h"
#include "jet/format.h"
#include "jet/read_everything.h"

#include <gtest/gtest.h>

#include <iostream>
#include <optional>
#include <random>

namespace {

using Image = std::vector<std::uint8_t>;
namespace F = jet::format;

Image load(const std::string& name) {
    const std::string text = testing_support::readFile(testing_support::fixture(name + ".mdb"));
    return Image(text.begin(), text.end());
}

std::uint32_t pageCount(const Image& image) { return std::uint32_t(image.size() / F::kPageSize); }

// A random page of the given type, or none.
std::optional<std::uint32_t> pageOfType(const Image& image, std::uint8_t type, std::mt19937& random) {
    std::vector<std::uint32_t> pages;
    for (std::uint32_t p = 1; p < pageCount(image); ++p)
        if (image[std::size_t(p) * F::kPageSize] == type) pages.push_back(p);
    if (pages.empty()) return std::nullopt;
    return pages[random() % pages.size()];
}

void put32(Image& image, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) image[at + i] = std::uint8_t(v >> (8 * i));
}

std::uint16_t get16(const Image& image, std::size_t at) { return std::uint16_t(image[at] | (image[at + 1] << 8)); }

void mutate(Image& image, int kind, std::mt19937& random) {
    const std::size_t size = image.size();
    switch (kind) {
        case 0:  // stray bytes anywhere
            for (int n = 1 + random() % 8; n > 0; --n) image[random() % size] ^= std::uint8_t(1 + random() % 255);
            break;
        case 1: {  // stray bytes in the structures at the start of a page
            const std::size_t page = 1 + random() % (pageCount(image) - 1);
            for (int n = 1 + random() % 4; n > 0; --n)
                image[page * F::kPageSize + random() % 96] ^= std::uint8_t(1 + random() % 255);
            break;
        }
        case 2:  // a cut file
            image.resize(random() % size);
            break;
        case 3:  // a table definition continuing on itself
            if (auto p = pageOfType(image, F::page_type::kTableDefinition, random))
                put32(image, std::size_t(*p) * F::kPageSize + F::tdef::kNextPageOffset, *p);
            break;
        case 4:    // a row that moved to itself, or whose data points at itself
        case 5: {  // (a long-value chain looping, a moved row looping)
            auto p = pageOfType(image, F::page_type::kData, random);
            if (!p) break;
            const std::size_t base = std::size_t(*p) * F::kPageSize;
            const std::uint16_t rows = get16(image, base + F::data_page::kRowCountOffset);
            if (rows == 0 || rows > 255) break;
            const std::uint16_t slot = std::uint16_t(random() % rows);
            const std::size_t entry = base + F::data_page::kRowTableOffset + 2 * slot;
            const std::uint16_t offset = get16(image, entry) & F::data_page::kRowOffsetMask;
            if (offset + 4 > F::kPageSize) break;
            put32(image, base + offset, (*p << 8) | slot);
            if (kind == 4) image[entry + 1] = std::uint8_t((image[entry + 1] & 0x1F) | 0x40);
            break;
        }
        case 6: {  // a row offset anywhere
            auto p = pageOfType(image, F::page_type::kData, random);
            if (!p) break;
            const std::size_t base = std::size_t(*p) * F::kPageSize;
            const std::uint16_t rows = get16(image, base + F::data_page::kRowCountOffset);
            if (rows == 0 || rows > 255) break;
            const std::size_t entry = base + F::data_page::kRowTableOffset + 2 * (random() % rows);
            image[entry] = std::uint8_t(random());
            image[entry + 1] = std::uint8_t(random());
            break;
        }
    }
}

TEST(JetDamagedFiles, AreReadOrRefusedCleanly) {
    const char* fixtures[] = {"tarv_plain", "overflow", "wide", "alltypes", "dates", "delcol", "unicode", "types2003"};
    std::mt19937 random(20260214);
    int refused = 0, read = 0;
    for (const char* name : fixtures) {
        const Image original = load(name);
        for (int copy = 0; copy < 42; ++copy) {
            Image image = original;
            const int kind = copy % 7;
            mutate(image, kind, random);
            SCOPED_TRACE(std::string(name) + " copy " + std::to_string(copy) + " kind " + std::to_string(kind));
            try {
                jet::readEverything(std::move(image));
                ++read;
            } catch (const jet::Error& e) {
                EXPECT_NE(std::string(e.what()), "");
                ++refused;
            } catch (const std::exception& e) {
                ADD_FAILURE() << "unexpected exception: " << e.what();
            }
        }
    }
    std::cout << "damaged copies: " << read << " read, " << refused << " refused\n";
    EXPECT_GT(refused, 50);  // the mutations do reach the decoders
    EXPECT_GT(read, 0);
}

}  // namespace
