// Memo and OLE values stored outside their row: one long-value row, or a
// chain of them across pages, with compressed text running across the
// fragments. The fixture files hold no long memo, so the pages are built here.

#include "jet/format.h"
#include "jet/long_value.h"
#include "jet/text.h"

#include <gtest/gtest.h>

namespace {

namespace F = jet::format;
using Bytes = std::vector<std::uint8_t>;

void put16(Bytes& b, std::size_t at, std::uint16_t v) {
    b[at] = std::uint8_t(v);
    b[at + 1] = std::uint8_t(v >> 8);
}
void put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (8 * i));
}
Bytes le32(std::uint32_t v) { return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)}; }

// A database image whose page n (from 1) is a long-value page holding the
// rows given for it, packed from the end of the page as the format does.
class Image {
public:
    explicit Image(std::size_t pages) : bytes_((pages + 1) * F::kPageSize, 0) {}

    void longValuePage(std::uint32_t page, const std::vector<Bytes>& rows) {
        const std::size_t base = page * F::kPageSize;
        bytes_[base] = F::page_type::kData;
        bytes_[base + 1] = 1;
        std::copy(std::begin(F::data_page::kLongValueOwner), std::end(F::data_page::kLongValueOwner),
                  bytes_.begin() + base + F::data_page::kOwnerOffset);
        put16(bytes_, base + F::data_page::kRowCountOffset, std::uint16_t(rows.size()));
        std::size_t end = F::kPageSize;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            end -= rows[i].size();
            std::copy(rows[i].begin(), rows[i].end(), bytes_.begin() + base + end);
            put16(bytes_, base + F::data_page::kRowTableOffset + 2 * i, std::uint16_t(end));
        }
    }
    jet::PageSource source() const { return jet::PageSource::fromBuffer(bytes_, "image.mdb"); }

private:
    Bytes bytes_;
};

Bytes header(std::uint32_t length, std::uint32_t kind, std::uint32_t page, std::uint8_t row) {
    Bytes h = le32(length | kind);
    const Bytes pointer = le32((page << 8) | row);
    h.insert(h.end(), pointer.begin(), pointer.end());
    h.resize(F::long_value::kHeaderSize, 0);
    return h;
}

Bytes fragment(std::uint32_t nextPage, std::uint8_t nextRow, const Bytes& data) {
    Bytes row = nextPage ? le32((nextPage << 8) | nextRow) : le32(0);
    row.insert(row.end(), data.begin(), data.end());
    return row;
}

Bytes read(jet::PageSource& pages, const Bytes& stored) {
    Bytes out;
    jet::readLongValue(pages, stored, out);
    return out;
}

TEST(JetLongValue, CompressedTextAcrossAChainOfPages) {
    // "ab" in one-byte mode, then 中文 in two-byte mode, then "z": the
    // fragments split the stream inside a two-byte character.
    const Bytes stored = {0xFF, 0xFE, 'a', 'b', 0x00, 0x2D, 0x4E, 0x87, 0x65, 0x00, 'z'};
    Image image(3);
    image.longValuePage(1, {Bytes{9, 9}, fragment(3, 0, Bytes(stored.begin(), stored.begin() + 6))});
    image.longValuePage(3, {fragment(2, 0, Bytes(stored.begin() + 6, stored.begin() + 9))});
    image.longValuePage(2, {fragment(0, 0, Bytes(stored.begin() + 9, stored.end()))});
    jet::PageSource pages = image.source();
    const Bytes joined = read(pages, header(std::uint32_t(stored.size()), F::long_value::kChain, 1, 1));
    EXPECT_EQ(joined, stored);
    std::u16string text;
    jet::decodeText(joined, true, text);
    EXPECT_EQ(text, u"ab中文z");
}

TEST(JetLongValue, InlineAndSingleRowForms) {
    Image image(1);
    image.longValuePage(1, {Bytes{'x', 'y', 'z', 'w'}});
    jet::PageSource pages = image.source();
    // The last fragment may carry slack: the header's length rules.
    EXPECT_EQ(read(pages, header(3, F::long_value::kSingleRow, 1, 0)), (Bytes{'x', 'y', 'z'}));
    Bytes inlined = header(2, F::long_value::kInline, 0, 0);
    inlined.insert(inlined.end(), {'h', 'i'});
    EXPECT_EQ(read(pages, inlined), (Bytes{'h', 'i'}));
}

TEST(JetLongValue, BrokenChainsAreDamage) {
    Image image(2);
    image.longValuePage(1, {fragment(1, 0, Bytes(10, 'a'))});  // points at itself
    image.longValuePage(2, {fragment(0, 0, Bytes(10, 'b'))});  // ends too early
    jet::PageSource pages = image.source();
    struct Case {
        const char* what;
        Bytes stored;
    };
    Bytes tooLongInline = header(50, F::long_value::kInline, 0, 0);
    const Case cases[] = {
        {"loop", header(100, F::long_value::kChain, 1, 0)},
        {"short chain", header(100, F::long_value::kChain, 2, 0)},
        {"row shorter than its header says", header(100, F::long_value::kSingleRow, 2, 0)},
        {"missing row", header(5, F::long_value::kSingleRow, 2, 7)},
        {"page past the end", header(5, F::long_value::kSingleRow, 40, 0)},
        {"not a long-value page", header(5, F::long_value::kSingleRow, 0, 0)},
        {"inline longer than its row", tooLongInline},
        {"header cut short", Bytes{1, 2, 3}},
    };
    for (const auto& c : cases) EXPECT_THROW(read(pages, c.stored), jet::FormatError) << c.what;
}

}  // namespace
