#pragma once

// The index keys of a row: for each real index of a table, the bytes of its
// key built from the row's values, and the check that this engine can build
// them exactly as Jet does.

#include "jet/index_keys.h"
#include "jet/table_definition.h"
#include "jet/value.h"

#include <optional>
#include <string>
#include <vector>

namespace jet {

// `values` holds one value per column of table.columns (normalised).
keys::Bytes indexKey(const TableDef& table, const RealIndex& index, const std::vector<Value>& values);

// Whether every key column of the index is Null in the row.
bool allKeyColumnsNull(const TableDef& table, const RealIndex& index, const std::vector<Value>& values);
bool anyKeyColumnNull(const TableDef& table, const RealIndex& index, const std::vector<Value>& values);

// Why this engine cannot keep the table's indexes exact (another sort order,
// a column type with no key encoding), or nothing when it can.
// `databaseSortOrder` is the header's default sort order (LCID, 0 = default).
std::optional<std::string> whyIndexesNotWritable(const TableDef& table, std::uint16_t databaseSortOrder,
                                                 std::uint8_t databaseCollationVersion);

// Whether a logical primary key is backed by this real index.
bool isPrimaryKeyIndex(const TableDef& table, std::size_t realIndexPosition);

}  // namespace jet
