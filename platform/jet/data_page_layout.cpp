/*
 * Turns a data page into a list of slots and back. parse copies each slot's flags and bytes out of
 * the page. The caller edits or appends slots, checking fits or fitsResized first. encode then
 * rewrites the whole page: it packs the rows downwards from the end in slot order and rebuilds the
 * header, row table and free-space field. Owner and the reserved header word pass through
 * unchanged.
 */
#include "jet/data_page_layout.h"

#include "jet/bytes.h"
#include "jet/data_page.h"
#include "jet/error.h"
#include "jet/format.h"

#include <cstring>

namespace jet {
namespace {

namespace dp = format::data_page;
constexpr std::size_t kReservedOffset = dp::kReservedOffset;

}  // namespace

DataPageLayout DataPageLayout::parse(const std::uint8_t* page) {
    const RowTable rows(page);
    // Beyond RowTable's own fit check, the count may not exceed kMaxRowsPerPage.
    if (rows.count() > dp::kMaxRowsPerPage) throw FormatError("a data page has more rows than fit on it");
    DataPageLayout layout;
    layout.owner_ = readU32(page + dp::kOwnerOffset);
    layout.reserved_ = readU32(page + kReservedOffset);
    for (std::uint16_t i = 0; i < rows.count(); ++i) {
        const auto [start, end] = rows.extent(i);
        DataSlot slot;
        // Flags are the entry bits outside kRowOffsetMask; the offset is dropped here and
        // recomputed by encode.
        slot.flags = rows.entry(i) & static_cast<std::uint16_t>(~dp::kRowOffsetMask);
        slot.bytes.assign(page + start, page + end);
        layout.slots.push_back(std::move(slot));
    }
    return layout;
}

DataPageLayout DataPageLayout::empty(std::uint32_t owner) {
    DataPageLayout layout;
    layout.owner_ = owner;
    return layout;
}

std::size_t DataPageLayout::usedBytes() const {
    std::size_t used = dp::kRowTableOffset + slots.size() * dp::kRowTableEntrySize;
    for (const auto& s : slots) used += s.bytes.size();
    return used;
}

std::size_t DataPageLayout::freeSpace() const {
    const std::size_t used = usedBytes();
    return used >= format::kPageSize ? 0 : format::kPageSize - used;
}

bool DataPageLayout::fits(std::size_t size) const {
    // A new row also needs a row-table entry: with usedBytes at 3000, a 100-byte row fits only if
    // 3000 + 100 + kRowTableEntrySize stays within kPageSize.
    return slots.size() < dp::kMaxRowsPerPage && usedBytes() + size + dp::kRowTableEntrySize <= format::kPageSize;
}

bool DataPageLayout::fitsResized(std::uint16_t slot, std::size_t size) const {
    // The slot's current size is subtracted first, so on a page whose rows already fit, a row that
    // shrinks still fits; slots.at throws for a slot that does not exist.
    return usedBytes() - slots.at(slot).bytes.size() + size <= format::kPageSize;
}

std::uint16_t DataPageLayout::append(std::vector<std::uint8_t> bytes, std::uint16_t flags) {
    slots.push_back({flags, std::move(bytes)});
    return static_cast<std::uint16_t>(slots.size() - 1);
}

void DataPageLayout::encode(std::uint8_t* page) const {
    if (usedBytes() > format::kPageSize) throw Error("internal: rows do not fit their page");
    // Zeroing first leaves the gap between the row table and the rows filled with zeros.
    std::memset(page, 0, format::kPageSize);
    page[0] = format::page_type::kData;
    page[format::page_type::kMarkerOffset] = format::page_type::kMarker;
    writeU32(page + dp::kOwnerOffset, owner_);
    writeU32(page + kReservedOffset, reserved_);
    writeU16(page + dp::kRowCountOffset, static_cast<std::uint16_t>(slots.size()));
    std::size_t pos = format::kPageSize;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        // With slots of 100 and 0 bytes, slot 0 lands at kPageSize - 100 and the empty slot's
        // entry repeats that offset, so it reads back with an empty extent.
        pos -= slots[i].bytes.size();
        if (!slots[i].bytes.empty()) std::memcpy(page + pos, slots[i].bytes.data(), slots[i].bytes.size());
        writeU16(page + dp::kRowTableOffset + i * dp::kRowTableEntrySize,
               static_cast<std::uint16_t>(pos | slots[i].flags));
    }
    writeU16(page + dp::kFreeSpaceOffset, static_cast<std::uint16_t>(freeSpace()));
}

}  // namespace jet
