#pragma once

// Usage maps: the sets of pages that belong to a table, an index or a
// long-value column (and the global map of free pages).

#include "jet/page_source.h"
#include "jet/row_address.h"

#include <vector>

namespace jet {

// The pages of the map stored in the row at `address`, ascending. A map that
// names a page past the end of the file is a FormatError: the file was cut
// short, or the map is damaged.
std::vector<std::uint32_t> readUsageMap(PageSource& pages, RowAddress address);

// The same, from the map row's own bytes.
std::vector<std::uint32_t> decodeUsageMap(PageSource& pages, Bytes mapRow);

}  // namespace jet
