/*
 * Locates each column's bytes inside a stored row without decoding them. The constructor works out
 * a Plan per column once per table. split then reads the row's own column count and null mask and
 * fills, for each position in table.columns, a Null, True, False or Stored slice whose bytes view
 * the row. Every offset taken from the row is checked against the row's length, and a bad row
 * raises FormatError.
 */
#include "jet/row_layout.h"

#include <algorithm>

namespace jet {

namespace C = format::column_type;
namespace R = format::row;

// The 0 returned for the other kinds also serves as their minimum stored length.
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

RowLayout::RowLayout(const TableDef& table, std::vector<bool> wanted) : table_(table) {
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        const Column& c = table.columns[i];
        const std::size_t size = fixedValueSize(c.type);
        // fixedLength is the larger of the column's declared length and its kind's size.
        // minimumLength is the kind's size, which split requires a stored value to reach.
        plans_.push_back({c.number, wanted.empty() || wanted[i], c.type == C::kBoolean, c.isFixed(), c.varIndex,
                          R::kColumnCountSize + c.fixedOffset, std::max<std::size_t>(c.length, size), size});
    }
}

void RowLayout::split(Bytes row, std::vector<ColumnSlice>& slices) const {
    slices.resize(plans_.size());
    if (row.size() < R::kColumnCountSize) throw FormatError("a row is cut short");
    // The count comes from the row, not the table, so a row written before columns were added has
    // a smaller mask and those columns come out Null.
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
        // The table holds the count word, one offset per variable column and the end offset; with
        // 3 variable columns and 2-byte entries that is 10 bytes.
        const std::size_t tableBytes = 2 + R::kVarEntrySize * (varCount + 1);
        if (maskStart < R::kColumnCountSize + tableBytes)
            throw FormatError("a row's variable-offset table is larger than the row");
        varTableStart = maskStart - tableBytes;
    }
    auto varOffset = [&](std::size_t k) {  // k == varCount gives the end of the data
        return std::size_t(readU16(row.data() + maskStart - 4 - R::kVarEntrySize * k));
    };

    for (std::size_t i = 0; i < plans_.size(); ++i) {
        const Plan& plan = plans_[i];
        ColumnSlice& slice = slices[i];
        slice.state = ColumnSlice::State::Null;
        if (!plan.wanted || plan.number >= columnCount) continue;  // Null, or added after this row
        const bool present = (mask[plan.number / 8] >> (plan.number % 8)) & 1;
        if (plan.boolean) {
            slice.state = present ? ColumnSlice::State::True : ColumnSlice::State::False;
            continue;
        }
        if (!present) continue;
        std::size_t start, end;
        if (plan.fixed) {
            start = plan.fixedStart;
            end = start + plan.fixedLength;
        } else {
            if (plan.varIndex >= varCount) continue;  // added after this row was written
            start = varOffset(plan.varIndex);
            end = varOffset(plan.varIndex + 1);
        }
        // Every value must end before the offset table, so this also rejects a fixed column lying
        // past the row's data.
        if (start > end || end > varTableStart)
            throw FormatError("a value of column '" + table_.columns[i].name + "' lies outside its row");
        if (end - start < plan.minimumLength)
            throw FormatError("a value of column '" + table_.columns[i].name + "' is cut short");
        slice.state = ColumnSlice::State::Stored;
        // The slice views the caller's row bytes and stays valid only as long as they do.
        slice.bytes = row.subspan(start, end - start);
    }
}

}  // namespace jet
