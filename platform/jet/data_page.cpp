/*
 * Reads data pages in place. RowTable checks a raw page's type and row-table bounds, and turns
 * slot numbers into entries and byte extents. DataPage keeps the page's PageRef next to a RowTable
 * over the same bytes, and exposes header fields, slot flags and row bytes through it. rowAt loads
 * the page a row address names and returns the row, handing the page back through keepAlive so the
 * returned bytes stay readable.
 */
#include "jet/data_page.h"

#include <cstring>
#include <string>

namespace jet {

namespace D = format::data_page;

namespace {
std::string pageName(std::optional<std::uint32_t> number) {
    return number ? "page " + std::to_string(*number) : std::string("a data page");
}
}  // namespace

RowTable::RowTable(const std::uint8_t* page, std::optional<std::uint32_t> number) : page_(page), number_(number) {
    if (page_[0] != format::page_type::kData)
        throw FormatError(pageName(number_) + " should be a data page but has type " + std::to_string(page_[0]));
    count_ = readU16(page_ + D::kRowCountOffset);
    // The row count comes straight from the page, so the table it implies is checked against the
    // page size before any entry is read.
    if (D::kRowTableOffset + std::size_t(count_) * D::kRowTableEntrySize > format::kPageSize)
        throw FormatError("the row table of " + pageName(number_) + " is larger than the page");
}

std::string RowTable::where(std::uint16_t slot) const { return "row " + std::to_string(slot) + " of " + pageName(number_); }

std::uint16_t RowTable::entry(std::uint16_t slot) const {
    if (slot >= count_) throw FormatError(where(slot) + " does not exist");
    return readU16(page_ + D::kRowTableOffset + std::size_t(slot) * D::kRowTableEntrySize);
}

RowTable::Extent RowTable::extent(std::uint16_t slot) const {
    const std::size_t start = entry(slot) & D::kRowOffsetMask;
    // Rows are packed from the page end downwards, so a slot ends where the previous slot begins:
    // with slot 0 at 4000 and slot 1 at 3900, slot 1 spans 3900 to 4000.
    const std::size_t end = slot == 0 ? format::kPageSize : (entry(slot - 1) & D::kRowOffsetMask);
    const std::size_t tableEnd = D::kRowTableOffset + std::size_t(count_) * D::kRowTableEntrySize;
    // A start inside the row table, or past the row's own end, cannot belong to a real row.
    if (start < tableEnd || start > end || end > format::kPageSize)
        throw FormatError(where(slot) + " has an impossible extent");
    return {start, end};
}

// page_ is declared before rows_, so rows_ is built over the bytes that page_ already holds.
DataPage::DataPage(PageRef page, std::uint32_t number)
    : page_(std::move(page)), number_(number), rows_(page_.data(), number) {}

std::uint16_t DataPage::freeSpace() const { return readU16(page_.data() + D::kFreeSpaceOffset); }
std::uint32_t DataPage::owner() const { return readU32(page_.data() + D::kOwnerOffset); }
bool DataPage::isLongValuePage() const {
    return std::memcmp(page_.data() + D::kOwnerOffset, D::kLongValueOwner, 4) == 0;
}

Bytes DataPage::row(std::uint16_t slot) const {
    const auto [start, end] = rows_.extent(slot);
    // The span points into the page, so it stays valid only while that PageRef lives.
    return page_.bytes().subspan(start, end - start);
}

Bytes rowAt(PageSource& pages, RowAddress address, PageRef& keepAlive) {
    DataPage page(pages.page(address.page), address.page);
    keepAlive = page.page();
    return page.row(address.row);
}

}  // namespace jet
