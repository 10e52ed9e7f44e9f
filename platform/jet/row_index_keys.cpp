/*
 * Builds a row's key for one real index and judges whether this engine can keep a table's indexes
 * exact. Each index column is found in table.columns by its column number. Its normalised value is
 * then turned into key bytes by the keys:: helpers in the index column's direction, and these are
 * concatenated in the index's column order. whyIndexesNotWritable rejects the column types and
 * text sort orders whose keys appendColumnKey does not produce.
 */
#include "jet/row_index_keys.h"

#include "jet/format.h"
#include "jet/row_encoder.h"

namespace jet {
namespace {

namespace C = format::column_type;
constexpr std::uint16_t kGeneralSortOrder = format::new_header::kGeneralSortOrder;

// Searches linearly by column number, not by position; an index naming an absent number is a
// FormatError.
std::size_t positionOf(const TableDef& table, std::uint16_t columnNumber) {
    for (std::size_t i = 0; i < table.columns.size(); ++i)
        if (table.columns[i].number == columnNumber) return i;
    throw FormatError("an index names a column the table does not have");
}

void appendColumnKey(keys::Bytes& key, const Column& column, const Value& v, keys::Direction dir) {
    // Boolean is tested before Null, so a Null Boolean gives the same key as false.
    if (column.type == C::kBoolean) return keys::appendBoolean(key, !isNull(v) && std::get<bool>(v), dir);
    if (isNull(v)) return keys::appendNull(key, dir);
    switch (column.type) {
    case C::kByte: return keys::appendByte(key, std::get<std::uint8_t>(v), dir);
    case C::kInteger: return keys::appendInteger(key, std::get<std::int16_t>(v), 2, dir);
    case C::kLong: return keys::appendInteger(key, std::get<std::int32_t>(v), 4, dir);
    case C::kCurrency: return keys::appendInteger(key, std::get<Currency>(v).tenThousandths, 8, dir);
    case C::kSingle: return keys::appendSingle(key, std::get<float>(v), dir);
    case C::kDouble: return keys::appendDouble(key, std::get<double>(v), dir);
    case C::kDateTime: return keys::appendDouble(key, std::get<DateTime>(v).days, dir);
    case C::kNumeric: {
        // Numeric keys are made from the 17-byte stored form (sign byte and magnitude), which the
        // fixed-extent span requires.
        const auto stored = encodeStoredValue(column, v);
        return keys::appendNumeric(key, std::span<const std::uint8_t, 17>(stored.data(), 17), dir);
    }
    case C::kGuid: return keys::appendGuid(key, std::span<const std::uint8_t, 16>(std::get<Guid>(v).bytes), dir);
    case C::kText:
    case C::kMemo: return keys::appendText(key, std::get<std::u16string>(v), dir);
    default: return keys::appendBinary(key, std::get<Binary>(v), dir);
    }
}

// Only the General sort order at version 0 counts as supported. A column LCID of 0 takes the
// database's, and a database LCID of 0 means General. For example, column 0 with database 0 at
// version 0 gives General version 0 and so true, while database version 1 gives false.
bool sortOrderSupported(std::uint16_t lcid, std::uint8_t version, std::uint16_t dbLcid, std::uint8_t dbVersion) {
    if (lcid == 0) {  // the database's default
        lcid = dbLcid == 0 ? kGeneralSortOrder : dbLcid;
        version = dbVersion;
    }
    return lcid == kGeneralSortOrder && version == 0;
}

}  // namespace

keys::Bytes indexKey(const TableDef& table, const RealIndex& index, const std::vector<Value>& values) {
    keys::Bytes key;
    for (const auto& ic : index.columns) {
        const std::size_t pos = positionOf(table, ic.columnNumber);
        appendColumnKey(key, table.columns[pos], values.at(pos),
                        ic.ascending ? keys::Direction::Ascending : keys::Direction::Descending);
    }
    return key;
}

// For an index with no columns, allKeyColumnsNull gives true and anyKeyColumnNull gives false.
bool allKeyColumnsNull(const TableDef& table, const RealIndex& index, const std::vector<Value>& values) {
    for (const auto& ic : index.columns)
        if (!isNull(values.at(positionOf(table, ic.columnNumber)))) return false;
    return true;
}

bool anyKeyColumnNull(const TableDef& table, const RealIndex& index, const std::vector<Value>& values) {
    for (const auto& ic : index.columns)
        if (isNull(values.at(positionOf(table, ic.columnNumber)))) return true;
    return false;
}

// Returns the message for the first offending column across all real indexes. Only column types
// and text sort orders are checked.
std::optional<std::string> whyIndexesNotWritable(const TableDef& table, std::uint16_t databaseSortOrder,
                                                 std::uint8_t databaseCollationVersion) {
    for (const auto& index : table.realIndexes) {
        for (const auto& ic : index.columns) {
            const Column& c = table.columns[positionOf(table, ic.columnNumber)];
            if (c.type == C::kOle || c.type == C::kComplexBlob || c.type == C::kUnknown0D)
                return "an index of table \"" + table.name + "\" is on column \"" + c.name +
                       "\", whose type has no known key encoding";
            if ((c.type == C::kText || c.type == C::kMemo) &&
                !sortOrderSupported(c.collation, c.collationVersion, databaseSortOrder, databaseCollationVersion))
                return "an index of table \"" + table.name + "\" sorts column \"" + c.name +
                       "\" by a sort order other than \"General\" (sort order " + std::to_string(c.collation) +
                       ", version " + std::to_string(c.collationVersion) +
                       "), whose keys this program cannot reproduce";
        }
    }
    return std::nullopt;
}

// Scans the logical indexes for a primary key whose realIndex is this position.
bool isPrimaryKeyIndex(const TableDef& table, std::size_t realIndexPosition) {
    for (const auto& li : table.indexes)
        if (li.realIndex == realIndexPosition && li.isPrimaryKey()) return true;
    return false;
}

}  // namespace jet
