#pragma once

// The rules an index page keeps, checked on every index page a writer opens
// (before it changes anything) and by the table check: the free-space field
// agrees with the entries, the entries are in strictly ascending order, every
// page pointer (siblings, tail child, children, rows) lies inside the file,
// and each leaf entry names a live row of the table (as far as the caller can
// tell: the check reads every row, a writer only the pages it reads anyway).
// A writer that changed a page breaking them would bury the damage under
// fresh entries.

#include "jet/index_page.h"
#include "jet/row_address.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace jet {

class IndexPageRules {
public:
    // `liveRow(at)`: whether a live row of the table is (or may be) at `at`,
    // a page inside the file.
    IndexPageRules(std::uint32_t pageCount, std::function<bool(RowAddress)> liveRow);

    // The first rule the page breaks, in words, or nothing.
    std::optional<std::string> fault(const IndexPage& page) const;
    // The same as a FormatError naming the page.
    void require(const IndexPage& page, std::uint32_t number) const;

private:
    bool insideFile(std::uint32_t page) const { return page != 0 && page < pageCount_; }
    std::optional<std::string> pointerFault(const IndexPage& page) const;
    std::optional<std::string> rowFault(const IndexPage& page) const;

    std::uint32_t pageCount_;
    std::function<bool(RowAddress)> liveRow_;
};

// Whether slot `row` of `page` (a whole page) is a live row of the table
// whose definition is on page `tableDefinition`.
bool isLiveRowOf(const std::uint8_t* page, std::uint32_t tableDefinition, std::uint16_t row);

}  // namespace jet
