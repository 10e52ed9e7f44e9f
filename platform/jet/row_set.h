#pragma once

// Every row of a table held in memory compactly: one 8-byte cell per value
// (fixed-size values inline, the others as a reference into a pool of
// blocks), a null bit per value, and the row's address. Values are decoded
// straight into their cells, so reading a table allocates per block, not per
// value.

#include "jet/page_source.h"
#include "jet/row_address.h"
#include "jet/row_layout.h"
#include "jet/table_definition.h"
#include "jet/value.h"

#include <memory>
#include <string_view>
#include <vector>

namespace jet {

class RowSet {
public:
    explicit RowSet(const TableDef& table);

    std::size_t size() const { return addresses_.size(); }
    std::size_t columnCount() const { return columns_.size(); }
    RowAddress address(std::size_t row) const { return addresses_[row]; }
    bool isNull(std::size_t row, std::size_t column) const;
    Value value(std::size_t row, std::size_t column) const;
    std::vector<Value> values(std::size_t row) const;
    // Text and Memo values without a copy (empty for Null).
    std::u16string_view text(std::size_t row, std::size_t column) const;

    void reserve(std::size_t rows);
    // Adds a row from its located columns; long values are read through `pages`.
    void append(RowAddress address, const std::vector<ColumnSlice>& slices, PageSource& pages);

private:
    struct ColumnKind {
        std::uint8_t type;
        std::uint8_t precision;
        std::uint8_t scale;
        bool pooled;            // held in the pool rather than in its cell
        std::size_t fixedSize;  // bytes of a fixed-size value, 0 for the others
    };
    std::uint8_t* poolSpace(std::size_t bytes, std::uint64_t& cell);
    void commitPool(std::uint64_t cell, std::size_t bytes);
    const std::uint8_t* pooled(std::uint64_t cell, std::uint32_t& length) const;
    std::uint64_t& cellOf(std::size_t row, std::size_t column) { return cells_[row * columns_.size() + column]; }
    std::uint64_t cellOf(std::size_t row, std::size_t column) const { return cells_[row * columns_.size() + column]; }

    std::vector<ColumnKind> columns_;
    std::size_t nullWords_;
    std::vector<RowAddress> addresses_;
    std::vector<std::uint64_t> cells_;
    std::vector<std::uint64_t> nulls_;  // a set bit marks a Null
    std::vector<std::unique_ptr<std::uint8_t[]>> blocks_;
    std::size_t blockUsed_ = 0;
    std::size_t blockSize_ = 0;
    std::vector<std::uint8_t> scratch_;  // a long value on its way into the pool
};

}  // namespace jet
