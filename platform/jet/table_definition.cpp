/*
 * Reads a table definition spread over a chain of linked pages into a TableDef. assemble joins the
 * chain into one byte buffer. readTableDefinition then reads the fixed header and walks the
 * variable sections in order: per-tree counts, column descriptors then column names, index trees,
 * logical indexes then their names, and long-value maps. Each reader advances a shared offset, so
 * the next section starts where the last one stopped. Columns are sorted by number at the end, and
 * columnTypeName gives each column type a display name.
 */
#include "jet/table_definition.h"

#include "jet/text.h"

#include <algorithm>
#include <set>

namespace jet {

namespace T = format::tdef;
namespace C = format::column_type;

bool Column::isFixed() const { return flags & format::column_flag::kFixedLength; }
// Memo and OLE are the long-value types; every other type counts as not long.
bool Column::isLongValue() const { return type == C::kMemo || type == C::kOle; }
// True for either the numeric autonumber flag or the GUID autonumber flag.
bool Column::isAutoNumber() const {
    return flags & (format::column_flag::kAutoNumber | format::column_flag::kGuidAutoNumber);
}
bool Column::allowsCompression() const { return extraFlags & format::column_extra_flag::kCompressedUnicode; }

bool RealIndex::isUnique() const { return flags & format::index_flag::kUnique; }
bool RealIndex::ignoresNulls() const { return flags & format::index_flag::kIgnoreNulls; }
bool RealIndex::isRequired() const { return flags & format::index_flag::kRequired; }
bool LogicalIndex::isPrimaryKey() const { return kind == format::index_kind::kPrimaryKey; }

// Compares in UTF-16 without regard to letter case and returns the first column that matches, or
// nullptr.
const Column* TableDef::findColumn(std::string_view wanted) const {
    const std::u16string key = fromUtf8(wanted);
    for (const auto& column : columns)
        if (equalIgnoringCase(fromUtf8(column.name), key)) return &column;
    return nullptr;
}

namespace {

// Joins the definition's pages: the first whole, each continuation from
// after its own header.
void assemble(PageSource& pages, std::uint32_t first, TableDef& table) {
    // Guards against a next-page chain that returns to a page already read.
    std::set<std::uint32_t> seen;
    for (std::uint32_t number = first; number != 0;) {
        if (!seen.insert(number).second)
            throw FormatError("the definition of the table at page " + std::to_string(first) + " loops");
        const PageRef page = pages.page(number);
        if (page[0] != format::page_type::kTableDefinition)
            throw FormatError("page " + std::to_string(number) + " should be a table definition but has type " +
                              std::to_string(page[0]));
        // Continuation pages lose their header, so offsets in the joined buffer run on as if the
        // definition were one long page. For a chain 5 → 9 → 0, the buffer holds all of page 5,
        // then page 9 from kPageHeaderSize on.
        const std::size_t from = number == first ? 0 : T::kPageHeaderSize;
        table.definition.insert(table.definition.end(), page.data() + from, page.data() + format::kPageSize);
        table.definitionPages.push_back(number);
        // A next pointer of 0 ends the chain.
        number = readU32(page.data() + T::kNextPageOffset);
    }
}

// Reads a u16 byte length and then that many encoded bytes, advancing offset past both; a length
// of 0 gives an empty name.
std::string readName(const ByteReader& in, std::size_t& offset) {
    const std::uint16_t length = in.u16(offset);
    const Bytes bytes = in.slice(offset + 2, length);
    offset += 2 + std::size_t(length);
    std::u16string name;
    decodeText(bytes, false, name);
    return toUtf8(name);
}

void readColumns(const ByteReader& in, std::size_t& offset, std::size_t count, TableDef& table) {
    // Checks the whole descriptor block against the buffer before reading any field.
    in.require(offset, count * T::kColumnDescriptorSize);
    table.columns.resize(count);
    for (std::size_t i = 0; i < count; ++i, offset += T::kColumnDescriptorSize) {
        Column& c = table.columns[i];
        // Keeps the descriptor's position, which the sort by number at the end would otherwise
        // lose.
        c.descriptorIndex = i;
        c.type = in.u8(offset + T::kColumnTypeOffset);
        c.number = in.u16(offset + T::kColumnNumberOffset);
        c.varIndex = in.u16(offset + T::kColumnVarIndexOffset);
        c.flags = in.u8(offset + T::kColumnFlagsOffset);
        c.extraFlags = in.u8(offset + T::kColumnExtraFlagsOffset);
        c.fixedOffset = in.u16(offset + T::kColumnFixedOffsetOffset);
        c.length = in.u16(offset + T::kColumnLengthOffset);
        // Precision and scale are read only for Numeric columns, and collation only for Text and
        // Memo; other types leave those fields untouched.
        if (c.type == C::kNumeric) {
            c.precision = in.u8(offset + T::kColumnPrecisionOffset);
            c.scale = in.u8(offset + T::kColumnScaleOffset);
        } else if (c.type == C::kText || c.type == C::kMemo) {
            c.collation = in.u16(offset + T::kColumnCollationOffset);
            c.collationVersion = in.u8(offset + T::kColumnCollationVersionOffset);
        }
    }
    // Names follow all the descriptors, in descriptor order, so they are read in a second pass.
    for (auto& c : table.columns) c.name = readName(in, offset);
}

void readRealIndexes(const ByteReader& in, std::size_t& offset, std::size_t count, TableDef& table) {
    in.require(offset, count * T::kRealIndexDescriptorSize);
    for (std::size_t i = 0; i < count; ++i, offset += T::kRealIndexDescriptorSize) {
        // Writes into realIndexes, which readTableDefinition has already sized to the count.
        RealIndex& index = table.realIndexes[i];
        index.number = static_cast<std::uint32_t>(i);
        for (std::size_t k = 0; k < T::kRealIndexMaxColumns; ++k) {
            const std::size_t at = offset + T::kRealIndexColumnsOffset + k * T::kRealIndexColumnEntrySize;
            const std::uint16_t column = in.u16(at);
            // Each tree has kRealIndexMaxColumns column slots. Unused slots are skipped, so
            // columns holds only the used ones, in slot order.
            if (column == T::kRealIndexUnusedColumn) continue;
            index.columns.push_back({column, (in.u8(at + 2) & T::kRealIndexAscending) != 0});
        }
        index.usageMap = RowAddress::fromPointer(in.u32(offset + T::kRealIndexUsageMapOffset));
        index.rootPage = in.u32(offset + T::kRealIndexRootPageOffset);
        index.flags = in.u8(offset + T::kRealIndexFlagsOffset);
    }
}

void readLogicalIndexes(const ByteReader& in, std::size_t& offset, std::size_t count, TableDef& table) {
    in.require(offset, count * T::kLogicalIndexDescriptorSize);
    table.indexes.resize(count);
    for (std::size_t i = 0; i < count; ++i, offset += T::kLogicalIndexDescriptorSize) {
        LogicalIndex& index = table.indexes[i];
        index.number = in.u32(offset + T::kLogicalIndexNumberOffset);
        index.realIndex = in.u32(offset + T::kLogicalIndexRealNumberOffset);
        // Rejects a logical index whose tree number is past the end, so later lookups through
        // realIndex stay in range.
        if (index.realIndex >= table.realIndexes.size())
            throw FormatError("an index of the table defined at page " + std::to_string(table.definitionPage) +
                              " refers to a missing index tree");
        index.foreignKeyRole = in.u8(offset + T::kLogicalIndexFkRoleOffset);
        index.foreignKeyOtherIndex = static_cast<std::int32_t>(in.u32(offset + T::kLogicalIndexFkOtherIndexOffset));
        index.foreignKeyOtherTable = in.u32(offset + T::kLogicalIndexFkOtherTableOffset);
        index.cascadeUpdates = in.u8(offset + T::kLogicalIndexCascadeUpdateOffset);
        index.cascadeDeletes = in.u8(offset + T::kLogicalIndexCascadeDeleteOffset);
        index.kind = in.u8(offset + T::kLogicalIndexKindOffset);
    }
    // Index names follow all the descriptors, as column names do.
    for (auto& index : table.indexes) index.name = readName(in, offset);
}

// The list of long-value page maps, one entry per Memo/OLE column; older
// files may end the definition before it.
void readLongValueMaps(const ByteReader& in, std::size_t offset, TableDef& table) {
    // The offset is taken by value, since nothing is read after this section. The loop ends at the
    // end marker, at a truncated entry, or when fewer than two bytes remain.
    while (offset + 2 <= in.size()) {
        const std::uint16_t number = in.u16(offset);
        if (number == T::kLongValueMapEnd || offset + T::kLongValueMapEntrySize > in.size()) return;
        for (auto& c : table.columns) {
            // Entries match columns by number; an entry whose number fits no column is passed
            // over.
            if (c.number != number) continue;
            c.longValueOwnedPages = RowAddress::fromPointer(in.u32(offset + T::kLongValueMapOwnedOffset));
            c.longValueFreePages = RowAddress::fromPointer(in.u32(offset + T::kLongValueMapFreeOffset));
        }
        offset += T::kLongValueMapEntrySize;
    }
}

}  // namespace

TableDef readTableDefinition(PageSource& pages, std::uint32_t page) {
    TableDef table;
    table.definitionPage = page;
    assemble(pages, page, table);
    const ByteReader in(table.definition, "a table definition");
    // The fixed header must fit in the buffer before any of its fields is read.
    in.require(0, T::kFixedHeaderSize);
    table.definitionLength = in.u32(T::kLengthOffset);
    table.rowCount = in.u32(T::kRowCountOffset);
    table.lastAutoNumber = in.u32(T::kAutoNumberOffset);
    table.tableType = in.u8(T::kTableTypeOffset);
    table.maxColumns = in.u16(T::kMaxColumnsOffset);
    table.varColumnSlots = in.u16(T::kVarColumnsOffset);
    const std::size_t columnCount = in.u16(T::kColumnCountOffset);
    const std::size_t indexCount = in.u32(T::kIndexCountOffset);
    const std::size_t realIndexCount = in.u32(T::kRealIndexCountOffset);
    table.ownedPages = RowAddress::fromPointer(in.u32(T::kOwnedPagesMapOffset));
    table.freeSpacePages = RowAddress::fromPointer(in.u32(T::kFreePagesMapOffset));

    std::size_t offset = T::kFixedHeaderSize;
    // One count block per index tree comes before the column descriptors; only its unique-entry
    // count is kept.
    in.require(offset, realIndexCount * T::kRealIndexCountBlockSize);
    table.realIndexes.resize(realIndexCount);
    for (auto& index : table.realIndexes) {
        index.uniqueEntryCount = in.u32(offset + T::kRealIndexUniqueCountOffset);
        offset += T::kRealIndexCountBlockSize;
    }
    readColumns(in, offset, columnCount, table);
    readRealIndexes(in, offset, realIndexCount, table);
    readLogicalIndexes(in, offset, indexCount, table);
    // The sections must be read in this order, since each reader starts where the previous one
    // left offset.
    readLongValueMaps(in, offset, table);

    // After this sort, positions in columns follow column number rather than descriptor order;
    // descriptorIndex keeps the descriptor order.
    std::sort(table.columns.begin(), table.columns.end(),
              [](const Column& a, const Column& b) { return a.number < b.number; });
    return table;
}

std::string columnTypeName(std::uint8_t type) {
    switch (type) {
        case C::kBoolean: return "Boolean";
        case C::kByte: return "Byte";
        case C::kInteger: return "Integer";
        case C::kLong: return "Long Integer";
        case C::kCurrency: return "Currency";
        case C::kSingle: return "Single";
        case C::kDouble: return "Double";
        case C::kDateTime: return "Date/Time";
        case C::kBinary: return "Binary";
        case C::kText: return "Text";
        case C::kOle: return "OLE Object";
        case C::kMemo: return "Memo";
        case C::kGuid: return "Replication ID";
        case C::kNumeric: return "Decimal";
        // Unknown codes get a numeric name, such as "type 99" for 99.
        default: return "type " + std::to_string(type);
    }
}

}  // namespace jet
