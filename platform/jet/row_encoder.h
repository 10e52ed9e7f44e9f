#pragma once

// Builds a stored row from one value per column: checks each value against
// its column (kind, length, range), encodes it as the format stores it (text
// compressed where the column allows and the text is single-byte), and lays
// out the fixed area, the variable area and the null mask.

#include "jet/table_definition.h"
#include "jet/value.h"

#include <cstdint>
#include <vector>

namespace jet {

// Decides how the row stores each non-Null Memo and OLE value: the bytes
// returned go into the row (a long-value header, with the data when short).
class LongValueSink {
public:
    virtual ~LongValueSink() = default;
    virtual std::vector<std::uint8_t> store(const Column& column, std::size_t position, const Value& value) = 0;
};

// `values` holds one value per column of table.columns, in that order.
// Throws WriteRefused naming the column when a value does not fit it.
// Without a sink, long values are kept in the row and must be short.
std::vector<std::uint8_t> encodeRow(const TableDef& table, const std::vector<Value>& values,
                                    LongValueSink* longValues = nullptr);

// The bytes a Memo (text, compressed when allowed) or OLE value stores.
std::vector<std::uint8_t> longValueData(const Column& column, const Value& value);

// The value as the column's index key sees it, also used to compare values
// for the optimistic check: the stored bytes of a non-Null value.
std::vector<std::uint8_t> encodeStoredValue(const Column& column, const Value& value);

// The stored form of a text value (compressed when allowed and possible).
std::vector<std::uint8_t> encodeText(std::u16string_view text, bool compressible, bool isMemo);

// A value of a kind the column does not take, converted when that loses
// nothing (a Long Integer given as int16_t, a Decimal given with fewer
// decimals); otherwise WriteRefused.
Value normaliseValue(const Column& column, const Value& value);

}  // namespace jet
