#pragma once

// A data page's row table: slots, their flags and the bytes of each row.
// Also used for long-value pages and pages holding usage-map rows.

#include "jet/page_source.h"
#include "jet/row_address.h"

#include <optional>

namespace jet {

// A data page's row table read in place: the one parser behind DataPage
// (reading) and DataPageLayout and the usage-map writer (writing).
class RowTable {
public:
    // Checks the page type and that the row table fits in the page.
    // `number` only names the page in messages.
    explicit RowTable(const std::uint8_t* page, std::optional<std::uint32_t> number = std::nullopt);

    std::uint16_t count() const { return count_; }
    // The slot's entry: its row's offset and flags.
    std::uint16_t entry(std::uint16_t slot) const;
    // Where the slot's row lies: from its offset up to the previous slot's
    // offset (or the end of the page for slot 0). A FormatError when the
    // extent is impossible.
    struct Extent {
        std::size_t start;
        std::size_t end;
    };
    Extent extent(std::uint16_t slot) const;

private:
    std::string where(std::uint16_t slot) const;
    const std::uint8_t* page_;
    std::optional<std::uint32_t> number_;
    std::uint16_t count_;
};

class DataPage {
public:
    // Checks the page type and that the row table fits in the page.
    DataPage(PageRef page, std::uint32_t number);

    std::uint32_t number() const { return number_; }
    const PageRef& page() const { return page_; }
    std::uint16_t freeSpace() const;
    std::uint32_t owner() const;
    bool isLongValuePage() const;
    std::uint16_t rowCount() const { return rows_.count(); }

    std::uint16_t rowEntry(std::uint16_t slot) const { return rows_.entry(slot); }
    bool isDeleted(std::uint16_t slot) const { return rowEntry(slot) & format::data_page::kDeletedFlag; }
    bool isOverflow(std::uint16_t slot) const { return rowEntry(slot) & format::data_page::kOverflowFlag; }

    // The row's bytes (see RowTable::extent).
    Bytes row(std::uint16_t slot) const;

private:
    PageRef page_;
    std::uint32_t number_;
    RowTable rows_;
};

// The row a row pointer names, on a data page (any owner); FormatError when
// the page or slot does not exist.
Bytes rowAt(PageSource& pages, RowAddress address, PageRef& keepAlive);

}  // namespace jet
