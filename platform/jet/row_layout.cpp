#include "row_layout.h"

#include <algorithm>

namespace jet {

namespace C = format::column_type;
namespace R = format::row;

std::size_t fixedValueSize(std::uint8_t type) {
    switch (type) {
        case C::kByte: return 1;
        case C::kInteger: return 2;
        case C::kLong: case C::kSingle: return 4;
        case C::kCurrency: case C::kDouble: case C::kDateTime: return 8;
        case C::kGuid: return format::value::kGuidSize;
        case C::kNumeric: return format::value::kNumericSize;
        default: return 0;
    }
}

RowLayout::RowLayout(const TableDef& table, std::vector<bool> wanted) : table_(table), wanted_(std::move(wanted)) {}

void RowLayout::split(Bytes row, std::vector<ColumnSlice>& slices) const {
    slices.assign(table_.columns.size(), ColumnSlice{});
    if (row.size() < R::kColumnCountSize) throw FormatError("a row is cut short");
    const std::size_t columnCount = readU16(row.data());
    const std::size_t maskSize = (columnCount + 7) / 8;
    if (row.size() < R::kColumnCountSize + maskSize) throw FormatError("a row is shorter than its null mask");
    const std::uint8_t* mask = row.data() + row.size() - maskSize;
    const std::size_t maskStart = row.size() - maskSize;

    // Before the null mask: the variable-column count, the offsets (the
    // first nearest the end) and the end of the variable data.
    std::size_t varCount = 0;
    std::size_t varTableStart = maskStart;
    if (table_.varColumnSlots > 0) {
        if (maskStart < R::kColumnCountSize + 2) throw FormatError("a row has no room for its variable columns");
        varCount = readU16(row.data() + maskStart - 2);
        const std::size_t tableBytes = 2 + R::kVarEntrySize * (varCount + 1);
        if (maskStart < R::kColumnCountSize + tableBytes)
            throw FormatError("a row's variable-offset table is larger than the row");
        varTableStart = maskStart - tableBytes;
    }
    auto varOffset = [&](std::size_t k) {  // k == varCount gives the end of the data
        return std::size_t(readU16(row.data() + maskStart - 4 - R::kVarEntrySize * k));
    };

    for (std::size_t i = 0; i < table_.columns.size(); ++i) {
        const Column& column = table_.columns[i];
        ColumnSlice& slice = slices[i];
        if ((!wanted_.empty() && !wanted_[i]) || column.number >= columnCount) continue;  // Null
        const bool present = (mask[column.number / 8] >> (column.number % 8)) & 1;
        if (column.type == C::kBoolean) {
            slice.state = present ? ColumnSlice::State::True : ColumnSlice::State::False;
            continue;
        }
        if (!present) continue;
        std::size_t start, end;
        if (column.isFixed()) {
            start = R::kColumnCountSize + column.fixedOffset;
            end = start + std::max<std::size_t>(column.length, fixedValueSize(column.type));
        } else {
            if (column.varIndex >= varCount) continue;  // added after this row was written
            start = varOffset(column.varIndex);
            end = varOffset(column.varIndex + 1);
        }
        if (start > end || end > varTableStart)
            throw FormatError("a value of column '" + column.name + "' lies outside its row");
        if (end - start < fixedValueSize(column.type))
            throw FormatError("a value of column '" + column.name + "' is cut short");
        slice.state = ColumnSlice::State::Stored;
        slice.bytes = row.subspan(start, end - start);
    }
}

}  // namespace jet
