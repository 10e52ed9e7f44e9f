#pragma once

// Memo and OLE values of a row: kept inside the row when short, otherwise
// stored on long-value (LVAL) pages of their column, as one row or as a chain
// of fragments; and freed again when their row is deleted or they are
// replaced.

#include "jet/table_definition.h"
#include "jet/usage_map_writer.h"
#include "jet/write_transaction.h"

#include <cstdint>
#include <span>
#include <vector>

namespace jet {

class LongValueStore {
public:
    LongValueStore(WriteTransaction& tx, PageAllocator& allocator);

    // The 12-byte header (followed by the data when kept in the row) that
    // the row stores for this value's bytes.
    std::vector<std::uint8_t> store(const Column& column, const std::vector<std::uint8_t>& data);

    // Frees the long-value rows a stored header names (nothing for data kept
    // in the row). FormatError when the header points at something else.
    void release(const Column& column, std::span<const std::uint8_t> stored);

private:
    RowAddress placeFragment(const Column& column, std::vector<std::uint8_t> bytes);
    std::uint32_t newPage(const Column& column);

    WriteTransaction& tx_;
    PageAllocator& allocator_;
};

}  // namespace jet
