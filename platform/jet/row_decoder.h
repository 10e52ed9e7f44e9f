#pragma once

// Decodes a stored row into one Value per column of its table.

#include "jet/page_source.h"
#include "jet/row_layout.h"
#include "jet/table_definition.h"
#include "jet/value.h"

#include <vector>

namespace jet {

class RowDecoder {
public:
    // `wanted` (by position in table.columns) limits which columns are
    // decoded; the others are left Null. Empty means every column.
    RowDecoder(const TableDef& table, PageSource& pages, std::vector<bool> wanted = {});

    // Fills `values` (one per column, in column-number order), reusing the
    // storage the vector already holds.
    void decode(Bytes row, std::vector<Value>& values);

private:
    const TableDef& table_;
    PageSource& pages_;
    RowLayout layout_;
    std::vector<ColumnSlice> slices_;
};

// Decodes one stored value of a column from its bytes (for fixed columns the
// bytes at its offset, for variable ones its range); long values through
// `pages`.
void decodeValue(const Column& column, Bytes bytes, PageSource& pages, Value& value);

// A Numeric value from its 17 stored bytes.
Decimal decodeDecimal(const std::uint8_t* stored, std::uint8_t precision, std::uint8_t scale);

}  // namespace jet
