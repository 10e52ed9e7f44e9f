#include "jet/data_page.h"

#include <cstring>
#include <string>

namespace jet {

namespace D = format::data_page;

namespace {
std::string where(std::uint32_t page, std::uint16_t slot) {
    return "row " + std::to_string(slot) + " of page " + std::to_string(page);
}
}  // namespace

DataPage::DataPage(PageRef page, std::uint32_t number) : page_(std::move(page)), number_(number) {
    if (page_[0] != format::page_type::kData)
        throw FormatError("page " + std::to_string(number) + " should be a data page but has type " +
                          std::to_string(page_[0]));
    rowCount_ = readU16(page_.data() + D::kRowCountOffset);
    if (D::kRowTableOffset + std::size_t(rowCount_) * D::kRowTableEntrySize > format::kPageSize)
        throw FormatError("the row table of page " + std::to_string(number) + " is larger than the page");
}

std::uint16_t DataPage::freeSpace() const { return readU16(page_.data() + D::kFreeSpaceOffset); }
std::uint32_t DataPage::owner() const { return readU32(page_.data() + D::kOwnerOffset); }
bool DataPage::isLongValuePage() const {
    return std::memcmp(page_.data() + D::kOwnerOffset, D::kLongValueOwner, 4) == 0;
}

std::uint16_t DataPage::rowEntry(std::uint16_t slot) const {
    if (slot >= rowCount_) throw FormatError(where(number_, slot) + " does not exist");
    return readU16(page_.data() + D::kRowTableOffset + std::size_t(slot) * D::kRowTableEntrySize);
}

Bytes DataPage::row(std::uint16_t slot) const {
    const std::size_t start = rowEntry(slot) & D::kRowOffsetMask;
    const std::size_t end = slot == 0 ? format::kPageSize : (rowEntry(slot - 1) & D::kRowOffsetMask);
    const std::size_t tableEnd = D::kRowTableOffset + std::size_t(rowCount_) * D::kRowTableEntrySize;
    if (start < tableEnd || start > end || end > format::kPageSize)
        throw FormatError(where(number_, slot) + " has an impossible extent");
    return page_.bytes().subspan(start, end - start);
}

Bytes rowAt(PageSource& pages, RowAddress address, PageRef& keepAlive) {
    DataPage page(pages.page(address.page), address.page);
    keepAlive = page.page();
    return page.row(address.row);
}

}  // namespace jet
