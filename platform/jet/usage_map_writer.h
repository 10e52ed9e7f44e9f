#pragma once

// Changing usage maps: the pages a table, an index or a long-value column
// owns, and the database's global map of free pages (page 1, row 0, where a
// set bit means "free"). A map row never changes its length; a map whose
// inline bitmap cannot cover a page any more becomes a reference map with
// bitmap pages of its own.

#include "jet/row_address.h"
#include "jet/write_transaction.h"

#include <cstdint>
#include <vector>

namespace jet {

// Hands out new pages: always at the end of the file, marked used in the
// global map, zero-filled; the caller initialises them before anything
// points at them.
class PageAllocator {
public:
    explicit PageAllocator(WriteTransaction& tx) : tx_(tx) {}
    std::uint32_t allocate();
    // Gives a page back: marked free in the global map, its header invalidated.
    void release(std::uint32_t page);

private:
    WriteTransaction& tx_;
};

void addToUsageMap(WriteTransaction& tx, PageAllocator& pages, RowAddress map, std::uint32_t page);
void removeFromUsageMap(WriteTransaction& tx, RowAddress map, std::uint32_t page);
bool usageMapContains(WriteTransaction& tx, RowAddress map, std::uint32_t page);
// The pages in the map, ascending, as this transaction sees them.
std::vector<std::uint32_t> usageMapPages(WriteTransaction& tx, RowAddress map);

// FormatError when the map names a page past the end of the file (as this
// transaction began it): the file was cut short, or the map is damaged.
void requireUsageMapInsideFile(WriteTransaction& tx, RowAddress map);

// A fresh inline map row (type 0) whose bitmap starts at `startPage`.
std::vector<std::uint8_t> emptyUsageMapRow(std::uint32_t startPage = 0);

}  // namespace jet
