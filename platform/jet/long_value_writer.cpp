/*
 * Writes and frees long values for a column. store chooses the form by size: inline after the
 * header, one row, or a chain of fragments. Rows go through placeFragment, which reuses a page
 * from the column's free-page map when the value fits, and otherwise asks newPage for a fresh
 * page. release walks the stored pointers, marks each row deleted and lists its page as having
 * room again. All page reads and writes go through the shared transaction, and the usage maps are
 * touched only when the column has both of them.
 */
#include "jet/long_value_writer.h"

#include "jet/bytes.h"
#include "jet/data_page_layout.h"
#include "jet/error.h"
#include "jet/format.h"

#include <cstring>

namespace jet {
namespace {

namespace lv = format::long_value;
namespace dp = format::data_page;
constexpr std::size_t kSingleRowMax = lv::kSingleRowMax;
constexpr std::size_t kChainFragmentData = lv::kChainFragmentData;
// Bounds the walk in release, so a chain that loops or runs on ends with a FormatError.
constexpr std::size_t kMaxChainLength = 1 << 20;   // a 2 GB file holds fewer fragments
// placeFragment drops pages with less free space than this from the free map. Pages that are too
// full for one value but still have this much room stay listed.
constexpr std::size_t kMinUsefulRoom = 64;         // less room than this is not worth a look

// The owner id stamped on new long-value pages and compared on every page found later.
std::uint32_t lvalOwner() { return readU32(dp::kLongValueOwner); }

// The 12-byte header: length and kind, first row pointer, then a zero word.
std::vector<std::uint8_t> header(std::uint32_t lengthAndKind, std::uint32_t pointer) {
    std::vector<std::uint8_t> h;
    appendU32(h, lengthAndKind);
    appendU32(h, pointer);
    appendU32(h, 0);
    return h;
}

bool hasMaps(const Column& c) { return !c.longValueOwnedPages.isNull() && !c.longValueFreePages.isNull(); }

}  // namespace

LongValueStore::LongValueStore(WriteTransaction& tx, PageAllocator& allocator) : tx_(tx), allocator_(allocator) {}

// A fresh page starts empty under the long-value owner and is listed both as owned and as having
// room.
std::uint32_t LongValueStore::newPage(const Column& column) {
    const std::uint32_t page = allocator_.allocate();
    DataPageLayout::empty(lvalOwner()).encode(tx_.pageForWrite(page));
    if (hasMaps(column)) {
        addToUsageMap(tx_, allocator_, column.longValueOwnedPages, page);
        addToUsageMap(tx_, allocator_, column.longValueFreePages, page);
    }
    return page;
}

RowAddress LongValueStore::placeFragment(const Column& column, std::vector<std::uint8_t> bytes) {
    std::uint32_t page = 0;
    if (hasMaps(column)) {
        // Freed fragments leave whole pages of room: look through the pages
        // with room, highest first, dropping from the map those too full.
        const auto withRoom = usageMapPages(tx_, column.longValueFreePages);
        // Stops at the first page that fits, trying the highest page numbers first.
        for (auto it = withRoom.rbegin(); it != withRoom.rend() && page == 0; ++it) {
            const std::uint8_t* p = tx_.page(*it);
            // A listed page that is no longer a data page of this owner is removed from the map,
            // not written to.
            const bool ours = p[0] == format::page_type::kData && readU32(p + dp::kOwnerOffset) == lvalOwner();
            if (ours && DataPageLayout::parse(p).fits(bytes.size())) page = *it;
            else if (!ours || DataPageLayout::parse(p).freeSpace() < kMinUsefulRoom)
                removeFromUsageMap(tx_, column.longValueFreePages, *it);
        }
    }
    // There are no maps, or no listed page fits.
    if (page == 0) page = newPage(column);
    DataPageLayout layout = DataPageLayout::parse(tx_.page(page));
    // The slot index that append returns becomes the row part of the address.
    const std::uint16_t slot = layout.append(std::move(bytes));
    layout.encode(tx_.pageForWrite(page));
    return {page, slot};
}

std::vector<std::uint8_t> LongValueStore::store(const Column& column, const std::vector<std::uint8_t>& data) {
    const auto length = static_cast<std::uint32_t>(data.size());
    if (length > lv::kLengthMask) throw Error("internal: long value too long");
    if (data.size() <= format::write::kInlineLongValueMax) {
        auto h = header(length | lv::kInline, 0);
        h.insert(h.end(), data.begin(), data.end());
        return h;
    }
    // Placed as a single row: the header points straight at it.
    if (data.size() <= kSingleRowMax) return header(length | lv::kSingleRow, placeFragment(column, data).toPointer());
    // A chain, written from its end so that each fragment knows the next.
    std::uint32_t next = 0;
    // Rounds up. For example, 10000 bytes in fragments of 4000 data bytes gives 3 fragments,
    // covering [8000,10000), [4000,8000) and [0,4000) in that order.
    const std::size_t fragments = (data.size() + kChainFragmentData - 1) / kChainFragmentData;
    // Counts i down from fragments-1 to 0. The last fragment is written first with next 0, which
    // ends the chain.
    for (std::size_t i = fragments; i-- > 0;) {
        std::vector<std::uint8_t> fragment;
        appendU32(fragment, next);
        const std::size_t from = i * kChainFragmentData;
        const std::size_t to = std::min(data.size(), from + kChainFragmentData);
        fragment.insert(fragment.end(), data.begin() + from, data.begin() + to);
        next = placeFragment(column, std::move(fragment)).toPointer();
    }
    // After the loop, `next` holds fragment 0's address.
    return header(length | lv::kChain, next);
}

void LongValueStore::release(const Column& column, std::span<const std::uint8_t> stored) {
    if (stored.size() < lv::kHeaderSize) throw FormatError("a long value's header is cut short");
    const std::uint32_t kind = readU32(stored.data()) & lv::kKindMask;
    // Inline data occupies no long-value rows.
    if (kind == lv::kInline) return;
    RowAddress at = RowAddress::fromPointer(readU32(stored.data() + lv::kFirstRowOffset));
    for (std::size_t n = 0; !at.isNull(); ++n) {
        if (n > kMaxChainLength || at.page >= tx_.pageCount()) throw FormatError("a long value's chain is broken");
        const std::uint8_t* p = tx_.page(at.page);
        if (p[0] != format::page_type::kData || readU32(p + dp::kOwnerOffset) != lvalOwner())
            throw FormatError("a long value points at a page that holds none");
        DataPageLayout layout = DataPageLayout::parse(p);
        if (at.row >= layout.slots.size()) throw FormatError("a long value points at a row that does not exist");
        DataSlot& slot = layout.slots[at.row];
        RowAddress next{};
        // A single row or an already deleted slot yields no next pointer, so the walk stops after
        // it.
        if (kind == lv::kChain && !(slot.flags & dp::kDeletedFlag)) {
            if (slot.bytes.size() < 4) throw FormatError("a long value's fragment is cut short");
            next = RowAddress::fromPointer(readU32(slot.bytes.data()));
        }
        // The slot is emptied and flagged, and the page is rewritten before moving on.
        slot.flags = dp::kDeletedFlag | dp::kOverflowFlag;
        slot.bytes.clear();
        layout.encode(tx_.pageForWrite(at.page));
        // The page goes back on the free map only if the column owns it and it is not listed yet,
        // so no page is listed twice.
        if (hasMaps(column) && usageMapContains(tx_, column.longValueOwnedPages, at.page) &&
            !usageMapContains(tx_, column.longValueFreePages, at.page))
            addToUsageMap(tx_, allocator_, column.longValueFreePages, at.page);
        at = next;
    }
}

}  // namespace jet
