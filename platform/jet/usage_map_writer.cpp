/*
 * Edits usage maps in place inside a write transaction, and allocates and frees pages through the
 * global map, where a set bit means free; in other maps a set bit means the page is held.
 * setMapBit is the single path for changes. An inline map sets its bit directly, moves its window
 * when all its pages fit, or is promoted to a reference map. A reference map creates bitmap pages
 * on demand and marks them used in the global map. Queries read both forms without writing.
 */
#include "jet/usage_map_writer.h"

#include "jet/bytes.h"
#include "jet/data_page.h"
#include "jet/error.h"
#include "jet/format.h"

#include <cstring>
#include <optional>

namespace jet {
namespace {

namespace um = format::usage_map;
namespace dp = format::data_page;
constexpr std::uint32_t kBitsPerBitmapPage = um::kPagesPerBitmapPage;

// The bytes of a map row inside the transaction's copy of its page.
struct MapRow {
    // Points into the transaction's page buffer for the map's page.
    std::uint8_t* data;
    std::size_t size;
    std::uint8_t type() const { return data[0]; }
    std::uint32_t start() const { return readU32(data + um::kInlineStartPageOffset); }
    std::size_t inlineBits() const { return (size - um::kInlineBitmapOffset) * 8; }
    std::size_t referenceSlots() const { return (size - um::kReferencePagesOffset) / 4; }
    std::uint32_t reference(std::size_t j) const { return readU32(data + um::kReferencePagesOffset + 4 * j); }
};

// With forWrite the transaction's writable copy is used; otherwise the pointer is only read
// through. Rows shorter than the inline header are refused.
MapRow mapRow(WriteTransaction& tx, RowAddress at, bool forWrite) {
    std::uint8_t* page = forWrite ? tx.pageForWrite(at.page) : const_cast<std::uint8_t*>(tx.page(at.page));
    const auto [start, end] = RowTable(page, at.page).extent(at.row);
    if (end - start < um::kInlineBitmapOffset) throw FormatError("a usage map row is cut short");
    return {page + start, end - start};
}

bool getBit(const std::uint8_t* bits, std::size_t k) { return bits[k / 8] & (1u << (k % 8)); }
void setBit(std::uint8_t* bits, std::size_t k, bool on) {
    if (on) bits[k / 8] |= static_cast<std::uint8_t>(1u << (k % 8));
    else bits[k / 8] &= static_cast<std::uint8_t>(~(1u << (k % 8)));
}

bool isGlobal(RowAddress map) {
    return map.page == format::write::kGlobalMapPage && map.row == format::write::kGlobalMapRow;
}

// Inline maps yield start+k for each matching bit. Reference maps skip empty or out-of-file slots
// and yield j*kBitsPerBitmapPage + b. With value false this lists every clear bit in the covered
// range.
std::vector<std::uint32_t> pagesWithBit(WriteTransaction& tx, const MapRow& row, bool value) {
    std::vector<std::uint32_t> out;
    if (row.type() == um::kInlineBitmap) {
        const std::uint8_t* bits = row.data + um::kInlineBitmapOffset;
        for (std::size_t k = 0; k < row.inlineBits(); ++k)
            if (getBit(bits, k) == value) out.push_back(static_cast<std::uint32_t>(row.start() + k));
    } else {
        for (std::size_t j = 0; j < row.referenceSlots(); ++j) {
            const std::uint32_t bitmapPage = row.reference(j);
            if (bitmapPage == 0 || bitmapPage >= tx.pageCount()) continue;
            const std::uint8_t* page = tx.page(bitmapPage);
            if (page[0] != format::page_type::kUsageMap) throw FormatError("a usage map names a page that is not a bitmap page");
            for (std::uint32_t b = 0; b < kBitsPerBitmapPage; ++b)
                if (getBit(page + um::kBitmapPageDataOffset, b) == value)
                    out.push_back(static_cast<std::uint32_t>(j * kBitsPerBitmapPage + b));
        }
    }
    return out;
}

void setMapBit(WriteTransaction& tx, RowAddress map, std::uint32_t page, bool value);

// A bitmap page for slot j of a reference map; for the global map, where a
// set bit means free, it starts all free.
std::uint32_t newBitmapPage(WriteTransaction& tx, bool global) {
    // Appended without the allocator; setReferenceBit marks it used in the global map right after.
    const std::uint32_t number = tx.appendPage();
    std::uint8_t* p = tx.pageForWrite(number);
    p[0] = format::page_type::kUsageMap;
    p[format::page_type::kMarkerOffset] = format::page_type::kMarker;
    if (global) std::memset(p + um::kBitmapPageDataOffset, 0xFF, format::kPageSize - um::kBitmapPageDataOffset);
    return number;
}

void setReferenceBit(WriteTransaction& tx, RowAddress map, std::uint32_t page, bool value) {
    const bool global = isGlobal(map);
    // page / kBitsPerBitmapPage picks the slot, and page % kBitsPerBitmapPage picks the bit within
    // that slot's bitmap page.
    const std::size_t j = page / kBitsPerBitmapPage;
    MapRow row = mapRow(tx, map, true);
    if (j >= row.referenceSlots()) throw Error("the file has grown past what its page maps can describe");
    std::uint32_t bitmapPage = row.reference(j);
    if (bitmapPage == 0) {
        if (value == global) return;  // no bitmap page: nothing owned, everything free
        bitmapPage = newBitmapPage(tx, global);
        // The map row is fetched for write again, and slot j gets the new page number.
        writeU32(mapRow(tx, map, true).data + um::kReferencePagesOffset + 4 * j, bitmapPage);
        // The bitmap page is a page in use like any other.
        setMapBit(tx, RowAddress{format::write::kGlobalMapPage, format::write::kGlobalMapRow}, bitmapPage, false);
    }
    // In the global map true means free; in other maps true means owned.
    setBit(tx.pageForWrite(bitmapPage) + um::kBitmapPageDataOffset, page % kBitsPerBitmapPage, value);
}

// Turns an inline map into a reference map holding the same pages.
void promote(WriteTransaction& tx, RowAddress map) {
    // The global map is rebuilt from the pages in use, because an empty slot already means all
    // free and only used pages need a bit cleared. Other maps are rebuilt from their owned pages,
    // which get a bit set.
    const bool global = isGlobal(map);
    MapRow row = mapRow(tx, map, true);
    std::vector<std::uint32_t> used;  // global: pages in use; other maps: pages owned
    if (global) {
        const auto freePages = pagesWithBit(tx, row, true);
        std::vector<bool> isFree(tx.pageCount(), false);
        for (auto p : freePages)
            if (p < isFree.size()) isFree[p] = true;
        for (std::uint32_t p = 0; p < tx.pageCount(); ++p)
            if (!isFree[p]) used.push_back(p);
    } else {
        used = pagesWithBit(tx, row, true);
    }
    // Clears the row to a reference map with no bitmap pages, then writes each listed page back
    // through setReferenceBit, which creates bitmap pages as needed.
    std::memset(row.data, 0, row.size);
    row.data[0] = um::kReferenceMap;
    for (auto p : used) setReferenceBit(tx, map, p, !global);
}

void setMapBit(WriteTransaction& tx, RowAddress map, std::uint32_t page, bool value) {
    const bool global = isGlobal(map);
    MapRow row = mapRow(tx, map, true);
    if (row.type() == um::kReferenceMap) return setReferenceBit(tx, map, page, value);
    if (row.type() != um::kInlineBitmap) throw FormatError("a usage map has an unknown type");
    const std::uint32_t start = row.start();
    std::uint8_t* bits = row.data + um::kInlineBitmapOffset;
    if (page >= start && page - start < row.inlineBits()) {
        setBit(bits, page - start, value);
        return;
    }
    // Outside the window, clearing a bit in a non-global map needs nothing. The global map is
    // promoted for any change outside its window.
    if (global || !value) {
        if (!global) return;  // removing a page the map does not cover
        return promote(tx, map), setMapBit(tx, map, page, value);
    }
    // Move the window when everything fits in it, else switch to bitmap pages.
    auto owned = pagesWithBit(tx, row, true);
    // The window start is rounded down to a multiple of 8 and must reach the highest page. For
    // example, pages 13 and 70 give first 8 and a span of 62, which fits when the window has more
    // than 62 bits.
    std::uint32_t first = page, last = page;
    for (auto p : owned) first = std::min(first, p), last = std::max(last, p);
    first -= first % 8;
    if (last - first < row.inlineBits()) {
        std::memset(bits, 0, row.size - um::kInlineBitmapOffset);
        writeU32(row.data + um::kInlineStartPageOffset, first);
        owned.push_back(page);
        // Every held page, the new one included, is set at its offset from the new start.
        for (auto p : owned) setBit(bits, p - first, true);
        return;
    }
    promote(tx, map);
    setMapBit(tx, map, page, value);
}

const RowAddress kGlobalMap{format::write::kGlobalMapPage, format::write::kGlobalMapRow};

}  // namespace

// New pages are appended to the file and marked used in the global map.
std::uint32_t PageAllocator::allocate() {
    const std::uint32_t page = tx_.appendPage();
    setMapBit(tx_, kGlobalMap, page, false);
    return page;
}

void PageAllocator::release(std::uint32_t page) {
    std::uint8_t* p = tx_.pageForWrite(page);
    // Marks the page free in the global map after zeroing its first four bytes.
    std::memset(p, 0, 4);  // no reader may take it for a live page any more
    setMapBit(tx_, kGlobalMap, page, true);
}

void addToUsageMap(WriteTransaction& tx, PageAllocator&, RowAddress map, std::uint32_t page) {
    // Sets the page's bit; the allocator argument is not used here.
    setMapBit(tx, map, page, true);
}

void removeFromUsageMap(WriteTransaction& tx, RowAddress map, std::uint32_t page) {
    setMapBit(tx, map, page, false);
}

// Reads without writing. Pages outside the inline window, or in a slot with no bitmap page, are
// reported as not contained.
bool usageMapContains(WriteTransaction& tx, RowAddress map, std::uint32_t page) {
    MapRow row = mapRow(tx, map, false);
    if (row.type() == um::kInlineBitmap) {
        const std::uint32_t start = row.start();
        return page >= start && page - start < row.inlineBits() &&
               getBit(row.data + um::kInlineBitmapOffset, page - start);
    }
    const std::size_t j = page / kBitsPerBitmapPage;
    if (j >= row.referenceSlots() || row.reference(j) == 0 || row.reference(j) >= tx.pageCount()) return false;
    return getBit(tx.page(row.reference(j)) + um::kBitmapPageDataOffset, page % kBitsPerBitmapPage);
}

// Returns the set bits in ascending order, minus pages at or past the end of the file.
std::vector<std::uint32_t> usageMapPages(WriteTransaction& tx, RowAddress map) {
    auto pages = pagesWithBit(tx, mapRow(tx, map, false), true);
    std::erase_if(pages, [&](std::uint32_t p) { return p >= tx.pageCount(); });
    return pages;
}

// Throws when any set bit names a page at or past the file's end. A reference map also fails when
// a bitmap page lies past the end; slots wholly inside the file are skipped.
void requireUsageMapInsideFile(WriteTransaction& tx, RowAddress map) {
    const std::uint32_t end = tx.pageCount();
    const auto outside = [&](std::uint64_t page) {
        return FormatError("a usage map names page " + std::to_string(page) + ", past the end of the file (" +
                           std::to_string(end) + " pages)");
    };
    // The first set bit from `from` on, skipping empty bytes: a bitmap page
    // covers 32,736 pages, and this runs for every write.
    const auto firstSet = [](const std::uint8_t* bits, std::size_t from, std::size_t count) -> std::optional<std::size_t> {
        for (std::size_t k = from; k < count;) {
            // Words and bytes are skipped only at aligned positions. For example, from bit 70 it
            // checks bits 70 and 71 one by one, skips byte 9 if it is zero, and uses word checks
            // from bit 128.
            if (k % 64 == 0 && k + 64 <= count && readU64(bits + k / 8) == 0) {
                k += 64;
                continue;
            }
            if (k % 8 == 0 && bits[k / 8] == 0) {
                k += 8;
                continue;
            }
            if (getBit(bits, k)) return k;
            ++k;
        }
        return std::nullopt;
    };
    const MapRow row = mapRow(tx, map, false);
    if (row.type() == um::kInlineBitmap) {
        const std::uint32_t start = row.start();
        // The search starts at the first bit past the end; for example, start 100 and 150 pages
        // give bit 50. A window that starts past the end is searched from bit 0.
        if (auto k = firstSet(row.data + um::kInlineBitmapOffset, end > start ? end - start : 0, row.inlineBits()))
            throw outside(std::uint64_t(start) + *k);
        return;
    }
    for (std::size_t j = 0; j < row.referenceSlots(); ++j) {
        const std::uint32_t bitmapPage = row.reference(j);
        if (bitmapPage == 0) continue;
        if (bitmapPage >= end) throw outside(bitmapPage);
        const std::uint64_t first = std::uint64_t(j) * kBitsPerBitmapPage;
        if (first + kBitsPerBitmapPage <= end) continue;
        const std::uint8_t* bits = tx.page(bitmapPage) + um::kBitmapPageDataOffset;
        if (auto b = firstSet(bits, end > first ? std::size_t(end - first) : 0, kBitsPerBitmapPage))
            throw outside(first + *b);
    }
}

// A fresh inline map with every bit clear, its window beginning at startPage.
std::vector<std::uint8_t> emptyUsageMapRow(std::uint32_t startPage) {
    std::vector<std::uint8_t> row(format::write::kUsageMapRowSize, 0);
    row[0] = um::kInlineBitmap;
    writeU32(row.data() + um::kInlineStartPageOffset, startPage);
    return row;
}

}  // namespace jet
