#pragma once

// A new table as its creator describes it, and the definition (TDEF) that
// lays it out: column numbers, fixed offsets and variable slots as Jet
// assigns them, one real index per index, and the bytes of the definition.

#include "jet/table_definition.h"

#include <cstdint>
#include <string>
#include <vector>

namespace jet {

struct NewColumn {
    std::string name;  // UTF-8
    std::uint8_t type = 0;  // format::column_type
    std::uint16_t textChars = 0;  // Text: 1..255 characters; Binary: bytes
    std::uint8_t precision = 18;  // Numeric
    std::uint8_t scale = 0;       // Numeric
    bool autoNumber = false;      // Long Integer only
    bool required = false;        // kept in the table's property blob
    bool allowZeroLength = true;  // Text and Memo; kept in the property blob
};

struct NewIndex {
    std::string name;
    std::vector<std::string> columns;  // ascending
    bool primaryKey = false;
    bool unique = false;
    bool ignoreNulls = false;
};

struct NewTable {
    std::string name;
    std::vector<NewColumn> columns;
    std::vector<NewIndex> indexes;
    bool system = false;
};

// Where the new table's structures live: its definition page, the rows of
// its page maps (owned, free, one per index, two per Memo/OLE column, in
// that order) and the root page of each index.
struct TablePlacement {
    std::uint32_t definitionPage = 0;
    std::vector<RowAddress> maps;
    std::vector<std::uint32_t> indexRoots;
};

// How many map rows the table needs.
std::size_t mapRowsNeeded(const NewTable& newTable);

// The definition of the new, empty table. WriteRefused for a table description that the
// format cannot hold (names, sizes, unknown columns in an index).
TableDef layOutTable(const NewTable& newTable, const TablePlacement& placement);

// The definition's bytes, first page header included (one page at most).
std::vector<std::uint8_t> encodeTableDefinition(const TableDef& table);

}  // namespace jet
