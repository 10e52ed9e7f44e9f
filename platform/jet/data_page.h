#pragma once

// A data page's row table: slots, their flags and the bytes of each row.
// Also used for long-value pages and pages holding usage-map rows.

#include "jet/page_source.h"
#include "jet/row_address.h"

namespace jet {

class DataPage {
public:
    // Checks the page type and that the row table fits in the page.
    DataPage(PageRef page, std::uint32_t number);

    std::uint32_t number() const { return number_; }
    const PageRef& page() const { return page_; }
    std::uint16_t freeSpace() const;
    std::uint32_t owner() const;
    bool isLongValuePage() const;
    std::uint16_t rowCount() const { return rowCount_; }

    std::uint16_t rowEntry(std::uint16_t slot) const;
    bool isDeleted(std::uint16_t slot) const { return rowEntry(slot) & format::data_page::kDeletedFlag; }
    bool isOverflow(std::uint16_t slot) const { return rowEntry(slot) & format::data_page::kOverflowFlag; }

    // The row's bytes: from its offset up to the previous slot's offset (or
    // the end of the page for slot 0). A FormatError when the extent is
    // impossible.
    Bytes row(std::uint16_t slot) const;

private:
    PageRef page_;
    std::uint32_t number_;
    std::uint16_t rowCount_;
};

// The row a row pointer names, on a data page (any owner); FormatError when
// the page or slot does not exist.
Bytes rowAt(PageSource& pages, RowAddress address, PageRef& keepAlive);

}  // namespace jet
