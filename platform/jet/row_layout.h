#pragma once

// Where each column's value lies inside a stored row: the null mask, the
// fixed area and the variable-offset table, checked against the row's bounds.

#include "jet/table_definition.h"

#include <vector>

namespace jet {

struct ColumnSlice {
    enum class State : std::uint8_t { Null, True, False, Stored };
    State state = State::Null;
    Bytes bytes;  // Stored: the value's bytes (for Memo/OLE its long-value header)
};

class RowLayout {
public:
    // `wanted` (by position in table.columns) limits which columns are
    // located; the others come out Null. Empty means every column.
    explicit RowLayout(const TableDef& table, std::vector<bool> wanted = {});

    // One slice per column of the table, in column-number order.
    void split(Bytes row, std::vector<ColumnSlice>& slices) const;

private:
    // What split() needs of each column, worked out once per table.
    struct Plan {
        std::uint16_t number;
        bool wanted;
        bool boolean;
        bool fixed;
        std::uint16_t varIndex;
        std::size_t fixedStart;   // fixed columns: offset in the row
        std::size_t fixedLength;  // fixed columns: bytes
        std::size_t minimumLength;
    };
    const TableDef& table_;
    std::vector<Plan> plans_;
};

// Bytes a fixed-size value of this type takes (0 for the variable kinds).
std::size_t fixedValueSize(std::uint8_t type);

}  // namespace jet
