#pragma once

// A table's definition (TDEF) as stored: columns, indexes and the pointers
// to the table's page maps. Everything the file says is kept, so that code
// writing the table can update it.

#include "jet/page_source.h"
#include "jet/row_address.h"

#include <cstdint>
#include <string>
#include <vector>

namespace jet {

struct Column {
    std::string name;  // UTF-8
    std::uint8_t type = 0;  // format::column_type
    std::uint16_t number = 0;  // bit in the row's null mask
    std::uint16_t varIndex = 0;  // slot in the row's variable-offset table
    std::uint16_t fixedOffset = 0;  // inside the row's fixed area
    std::uint16_t length = 0;  // bytes
    std::uint8_t flags = 0;  // format::column_flag
    std::uint8_t extraFlags = 0;  // format::column_extra_flag
    std::uint8_t precision = 0;  // Numeric only
    std::uint8_t scale = 0;  // Numeric only
    std::uint16_t collation = 0;  // Text/Memo: LCID of its sort order
    std::uint8_t collationVersion = 0;  // Text/Memo
    std::size_t descriptorIndex = 0;  // position of its descriptor in the definition
    RowAddress longValueOwnedPages;  // Memo/OLE: maps of its long-value pages
    RowAddress longValueFreePages;

    bool isFixed() const;
    bool isLongValue() const;
    bool isAutoNumber() const;
    bool allowsCompression() const;
};

struct IndexColumn {
    std::uint16_t columnNumber = 0;
    bool ascending = true;
};

// An index B-tree.
struct RealIndex {
    std::uint32_t number = 0;
    std::vector<IndexColumn> columns;
    RowAddress usageMap;
    std::uint32_t rootPage = 0;
    std::uint8_t flags = 0;  // format::index_flag
    std::uint32_t uniqueEntryCount = 0;

    bool isUnique() const;
    bool ignoresNulls() const;
    bool isRequired() const;
};

// An index as users see it; several may share one real index.
struct LogicalIndex {
    std::string name;  // UTF-8
    std::uint32_t number = 0;
    std::uint32_t realIndex = 0;  // position in TableDef::realIndexes
    std::uint8_t kind = 0;  // format::index_kind
    std::uint8_t foreignKeyRole = 0;
    std::int32_t foreignKeyOtherIndex = -1;
    std::uint32_t foreignKeyOtherTable = 0;
    std::uint8_t cascadeUpdates = 0;
    std::uint8_t cascadeDeletes = 0;

    bool isPrimaryKey() const;
};

struct TableDef {
    std::string name;  // UTF-8, as the catalog spells it
    std::uint32_t definitionPage = 0;  // the first TDEF page; also the table's id
    std::vector<std::uint32_t> definitionPages;  // the first and its continuations
    std::vector<std::uint8_t> definition;  // the assembled definition bytes
    std::uint32_t definitionLength = 0;
    std::uint32_t rowCount = 0;  // as stored; may be stale in a file not closed cleanly
    std::uint32_t lastAutoNumber = 0;
    std::uint8_t tableType = 0;
    std::uint16_t maxColumns = 0;
    std::uint16_t varColumnSlots = 0;
    RowAddress ownedPages;
    RowAddress freeSpacePages;
    std::vector<Column> columns;  // in column-number order
    std::vector<RealIndex> realIndexes;
    std::vector<LogicalIndex> indexes;

    // The column of that name (letter case ignored), or nullptr.
    const Column* findColumn(std::string_view name) const;
};

// Reads the definition that starts at `page`.
TableDef readTableDefinition(PageSource& pages, std::uint32_t page);

// The type's name as the Access designer shows it ("Text", "Long Integer"...).
std::string columnTypeName(std::uint8_t type);

}  // namespace jet
