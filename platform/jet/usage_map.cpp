/*
 * Reads a usage map row into the ascending page numbers whose bits are set. An inline map keeps
 * its bitmap in the row after a start page. A reference map lists bitmap pages, slot j covering
 * pages from j times kPagesPerBitmapPage. Every set bit is checked against the file's page count.
 */
#include "jet/usage_map.h"

#include "jet/data_page.h"

#include <string>

namespace jet {

namespace U = format::usage_map;

namespace {

// Bit b of byte i stands for page firstPage + i*8 + b, lowest bit first; for example, from start
// 100, byte 2 bit 3 is page 119.
void addBits(Bytes bitmap, std::uint64_t firstPage, std::uint32_t pageCount, std::vector<std::uint32_t>& out) {
    for (std::size_t byte = 0; byte < bitmap.size(); ++byte) {
        if (bitmap[byte] == 0) continue;
        for (unsigned bit = 0; bit < 8; ++bit) {
            if (!(bitmap[byte] & (1u << bit))) continue;
            const std::uint64_t page = firstPage + byte * 8 + bit;
            // The object's pages must exist: a file cut short loses them.
            if (page >= pageCount)
                throw FormatError("a usage map names page " + std::to_string(page) +
                                  ", past the end of the file (" + std::to_string(pageCount) + " pages)");
            out.push_back(static_cast<std::uint32_t>(page));
        }
    }
}

}  // namespace

std::vector<std::uint32_t> decodeUsageMap(PageSource& pages, Bytes mapRow) {
    std::vector<std::uint32_t> out;
    if (mapRow.empty()) throw FormatError("a usage map row is empty");
    const std::uint32_t pageCount = pages.pageCount();
    if (mapRow[0] == U::kInlineBitmap) {
        if (mapRow.size() < U::kInlineBitmapOffset) throw FormatError("a usage map row is cut short");
        const std::uint32_t start = readU32(mapRow.data() + U::kInlineStartPageOffset);
        addBits(mapRow.subspan(U::kInlineBitmapOffset), start, pageCount, out);
    } else if (mapRow[0] == U::kReferenceMap) {
        // Trailing bytes short of a whole four-byte slot are ignored, and zero slots have no
        // bitmap page.
        const std::size_t slots = (mapRow.size() - U::kReferencePagesOffset) / 4;
        for (std::size_t j = 0; j < slots; ++j) {
            const std::uint32_t bitmapPage = readU32(mapRow.data() + U::kReferencePagesOffset + 4 * j);
            if (bitmapPage == 0) continue;
            const PageRef page = pages.page(bitmapPage);
            if (page[0] != format::page_type::kUsageMap)
                throw FormatError("page " + std::to_string(bitmapPage) + " should be a usage bitmap page");
            addBits(page.bytes().subspan(U::kBitmapPageDataOffset), std::uint64_t(j) * U::kPagesPerBitmapPage,
                    pageCount, out);
        }
    } else {
        throw FormatError("a usage map has the unknown kind " + std::to_string(mapRow[0]));
    }
    return out;
}

std::vector<std::uint32_t> readUsageMap(PageSource& pages, RowAddress address) {
    // keep holds the page so the row's bytes stay valid while they are decoded.
    PageRef keep;
    return decodeUsageMap(pages, rowAt(pages, address, keep));
}

}  // namespace jet
