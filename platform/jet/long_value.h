#pragma once

// Memo and OLE values: the 12-byte header in the row, and the data it names
// (inline, one long-value row, or a chain of long-value rows).

#include "jet/page_source.h"
#include "jet/row_address.h"

#include <vector>

namespace jet {

struct LongValueHeader {
    std::uint32_t length = 0;
    std::uint32_t kind = 0;  // format::long_value::kInline / kSingleRow / kChain
    RowAddress first;
};

LongValueHeader readLongValueHeader(Bytes stored);

// Appends the whole value (header included in `stored`) to `out`.
void readLongValue(PageSource& pages, Bytes stored, std::vector<std::uint8_t>& out);

}  // namespace jet
