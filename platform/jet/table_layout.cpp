/*
 * Turns a creator's description of a new table into a TableDef and the bytes of its definition.
 * layOutTable checks names and sizes, numbers the columns in the order given, and assigns fixed
 * offsets and variable-offset slots. It takes page-map rows from the TablePlacement in the order
 * mapRowsNeeded counts them, and builds one real and one logical index per described index. It
 * then calls encodeTableDefinition, which writes the sections in a fixed order and back-fills the
 * length and free space once the size is known.
 */
#include "jet/table_layout.h"

#include "jet/bytes.h"
#include "jet/format.h"
#include "jet/text.h"
#include "jet/write_error.h"

#include <cstring>

namespace jet {
namespace {

namespace C = format::column_type;
namespace T = format::tdef;
namespace W = format::write;
constexpr std::size_t kMaxNameChars = format::tdef::kMaxNameChars;
// A table's own usage maps (owned pages, free-space pages) come first in its
// placement, then one per index, then two per long-value column.
constexpr std::size_t kTableMapRows = 2;

// Bytes a fixed-length type takes in the row's fixed area. It returns 0 for variable-length types
// and for any type not listed, and layOutTable uses that 0 to refuse a type it does not create.
std::uint16_t fixedSize(std::uint8_t type) {
    switch (type) {
    case C::kBoolean: return 1;
    case C::kByte: return 1;
    case C::kInteger: return 2;
    case C::kLong: return 4;
    case C::kCurrency: return 8;
    case C::kSingle: return 4;
    case C::kDouble: return 8;
    case C::kDateTime: return 8;
    case C::kGuid: return 16;
    case C::kNumeric: return 17;
    default: return 0;
    }
}

// Types that get a slot in the variable-offset table rather than a fixed offset. Memo and OLE are
// long values among them, and layOutTable gives them the slots after all the others.
bool isVariable(std::uint8_t type) {
    return type == C::kText || type == C::kMemo || type == C::kOle || type == C::kBinary;
}

// Characters are counted as UTF-16 units after conversion, so an empty name is refused and a name
// of up to kMaxNameChars units passes.
void checkName(const std::string& what, const std::string& name) {
    const auto chars = fromUtf8(name).size();
    if (chars == 0 || chars > kMaxNameChars)
        throw WriteRefused(what + " \"" + name + "\" must have 1 to " + std::to_string(kMaxNameChars) + " characters");
}

// Appends values to a growing byte buffer; the append helpers decide the byte layout, and name()
// writes a name with its count as the definition stores it.
struct Out {
    std::vector<std::uint8_t> bytes;
    void u8(std::uint8_t v) { bytes.push_back(v); }
    void u16(std::uint16_t v) { appendU16(bytes, v); }
    void u32(std::uint32_t v) { appendU32(bytes, v); }
    void zeros(std::size_t n) { bytes.insert(bytes.end(), n, 0); }
    void name(const std::string& s) { appendCountedName(bytes, s); }
};

}  // namespace

// Two rows for the table's own maps, one per index and two per Memo or OLE column. A table with
// one index and one Memo column needs 2 + 1 + 2 = 5 rows, and TablePlacement::maps must hold
// exactly that many.
std::size_t mapRowsNeeded(const NewTable& newTable) {
    std::size_t longValues = 0;
    for (const auto& c : newTable.columns) longValues += (c.type == C::kMemo || c.type == C::kOle);
    return kTableMapRows + newTable.indexes.size() + 2 * longValues;
}

TableDef layOutTable(const NewTable& newTable, const TablePlacement& placement) {
    checkName("The table name", newTable.name);
    if (newTable.columns.empty() || newTable.columns.size() > T::kMaxColumns) throw WriteRefused("A table needs 1 to 255 columns");
    // A placement sized for another table would hand out the wrong map rows below, so this is an
    // internal Error rather than a refusal of the user's description.
    if (placement.maps.size() != mapRowsNeeded(newTable) || placement.indexRoots.size() != newTable.indexes.size())
        throw Error("internal: table placement does not match the table");
    TableDef t;
    t.name = newTable.name;
    t.definitionPage = placement.definitionPage;
    // The definition is encoded to fit one page, so the page list holds only the first.
    t.definitionPages = {placement.definitionPage};
    t.tableType = newTable.system ? T::kSystemTable : T::kUserTable;
    t.ownedPages = placement.maps[0];
    t.freeSpacePages = placement.maps[1];

    // Short variable columns (Text, Binary) are counted first because long-value columns take the
    // slots after all of them, wherever they stand among the columns.
    std::uint16_t fixedOffset = 0, shortVars = 0, longVars = 0;
    for (const auto& c : newTable.columns)
        if (isVariable(c.type) && c.type != C::kMemo && c.type != C::kOle) ++shortVars;
    // Long-value map rows follow the table's two rows and the index rows, taken in column order.
    std::size_t nextMap = kTableMapRows + newTable.indexes.size();
    for (std::size_t i = 0; i < newTable.columns.size(); ++i) {
        const NewColumn& s = newTable.columns[i];
        checkName("The column name", s.name);
        // Names are compared without letter case, as findColumn compares them, so names differing
        // only in case would let an index's column name match more than one column.
        for (std::size_t j = 0; j < i; ++j)
            if (equalIgnoringCase(newTable.columns[j].name, s.name)) throw WriteRefused("Column \"" + s.name + "\" is named twice");
        Column c;
        c.name = s.name;
        c.type = s.type;
        // Column numbers and descriptor positions follow the order given, starting at 0.
        c.number = static_cast<std::uint16_t>(i);
        c.descriptorIndex = i;
        c.flags = format::column_flag::kUpdatable;
        if (s.autoNumber) {
            if (s.type != C::kLong) throw WriteRefused("AutoNumber column \"" + s.name + "\" must be a Long Integer");
            c.flags |= format::column_flag::kAutoNumber;
        }
        if (s.type == C::kText) {
            if (s.textChars < 1 || s.textChars > T::kMaxTextChars) throw WriteRefused("Text column \"" + s.name + "\" must hold 1 to " + std::to_string(T::kMaxTextChars) + " characters");
            // The length counts two bytes per character: a Text column of 50 characters gets a
            // length of 100.
            c.length = static_cast<std::uint16_t>(2 * s.textChars);
        } else if (s.type == C::kBinary) {
            if (s.textChars < 1 || s.textChars > T::kMaxBinaryBytes) throw WriteRefused("Binary column \"" + s.name + "\" must hold 1 to 255 bytes");
            // For Binary, textChars holds the number of bytes and is used unchanged as the length.
            c.length = s.textChars;
        } else {
            c.length = fixedSize(s.type);
        }
        if (s.type == C::kText || s.type == C::kMemo) {
            c.extraFlags = format::column_extra_flag::kCompressedUnicode;
            c.collation = format::new_header::kGeneralSortOrder;
        }
        if (s.type == C::kNumeric) {
            if (s.precision < 1 || s.precision > T::kMaxNumericPrecision || s.scale > s.precision)
                throw WriteRefused("Decimal column \"" + s.name + "\" needs a precision of 1 to 28 and a scale within it");
            c.precision = s.precision;
            c.scale = s.scale;
        }
        if (isVariable(s.type)) {
            const bool longValue = s.type == C::kMemo || s.type == C::kOle;
            // Short variable columns take slots from 0 upward in column order, and long values
            // take the slots after them. For Text, Memo, Text the slots are 0, 2 and 1.
            c.varIndex = longValue ? static_cast<std::uint16_t>(shortVars + longVars++) : t.varColumnSlots;
            if (!longValue) ++t.varColumnSlots;
            if (longValue) {
                // Each long-value column takes the next two placement rows: owned pages, then free
                // pages.
                c.longValueOwnedPages = placement.maps[nextMap++];
                c.longValueFreePages = placement.maps[nextMap++];
            }
        } else if (fixedSize(s.type) == 0) {
            throw WriteRefused("Column \"" + s.name + "\" has a type this program does not create");
        } else {
            c.flags |= format::column_flag::kFixedLength;
            // A Yes/No column keeps fixedOffset 0 and does not advance the running offset, so it
            // takes no bytes of the fixed area. For Long, Yes/No, Double the offsets are 0, 0 and
            // 4.
            if (s.type != C::kBoolean) {
                c.fixedOffset = fixedOffset;
                fixedOffset = static_cast<std::uint16_t>(fixedOffset + c.length);
            }
        }
        t.columns.push_back(c);
    }
    // The long values are added to the slot count only after the loop; with Text, Memo, Text the
    // count ends at 3.
    t.varColumnSlots = static_cast<std::uint16_t>(t.varColumnSlots + longVars);
    t.maxColumns = static_cast<std::uint16_t>(t.columns.size());

    // Each described index gets one real index and one logical index with the same number, and the
    // logical index points at its real index by that position.
    for (std::size_t i = 0; i < newTable.indexes.size(); ++i) {
        const NewIndex& s = newTable.indexes[i];
        checkName("The index name", s.name);
        if (s.columns.empty() || s.columns.size() > T::kRealIndexMaxColumns) throw WriteRefused("Index \"" + s.name + "\" needs 1 to 10 columns");
        RealIndex r;
        r.number = static_cast<std::uint32_t>(i);
        for (const auto& name : s.columns) {
            // Column names are resolved against the columns built above, ignoring letter case, and
            // every index column is stored as ascending.
            const Column* c = t.findColumn(name);
            if (!c) throw WriteRefused("Index \"" + s.name + "\" names no column of the table: \"" + name + "\"");
            if (c->type == C::kOle) throw WriteRefused("OLE column \"" + name + "\" cannot be indexed");
            r.columns.push_back({c->number, true});
        }
        r.usageMap = placement.maps[kTableMapRows + i];
        r.rootPage = placement.indexRoots[i];
        r.flags = W::kRealIndexAlwaysSet;
        // A primary key is made unique and required whatever its unique flag says; the unique flag
        // alone adds only the unique bit.
        if (s.primaryKey) r.flags |= format::index_flag::kUnique | format::index_flag::kRequired;
        if (s.unique) r.flags |= format::index_flag::kUnique;
        if (s.ignoreNulls) r.flags |= format::index_flag::kIgnoreNulls;
        t.realIndexes.push_back(r);
        LogicalIndex l;
        l.name = s.name;
        l.number = static_cast<std::uint32_t>(i);
        l.realIndex = static_cast<std::uint32_t>(i);
        l.kind = s.primaryKey ? format::index_kind::kPrimaryKey : format::index_kind::kNormal;
        t.indexes.push_back(l);
    }
    // rowCount and lastAutoNumber are still 0 here, so the encoded definition describes an empty
    // table.
    t.definition = encodeTableDefinition(t);
    t.definitionLength = static_cast<std::uint32_t>(t.definition.size());
    return t;
}

std::vector<std::uint8_t> encodeTableDefinition(const TableDef& t) {
    // Sections follow in this order: header, per-real-index counts, column descriptors, column
    // names, real-index descriptors, logical-index descriptors, logical-index names, and the
    // long-value map list.
    Out o;
    o.u8(format::page_type::kTableDefinition);
    o.u8(format::page_type::kMarker);
    o.u16(0);  // free space, below
    o.u32(0);  // no continuation page
    o.u32(0);  // length, below
    o.u32(W::kDefinitionMagic);
    o.u32(t.rowCount);
    o.u32(t.lastAutoNumber);
    o.u8(1);  // autonumbers enabled
    // Pads from just after the autonumber byte up to kTableTypeOffset, so the table type and the
    // fields after it land at their offsets. This holds only while the autonumber byte sits at
    // kAutoNumberEnabledOffset.
    o.zeros(T::kTableTypeOffset - W::kAutoNumberEnabledOffset - 1);
    o.u8(t.tableType);
    o.u16(t.maxColumns);
    o.u16(t.varColumnSlots);
    o.u16(static_cast<std::uint16_t>(t.columns.size()));
    o.u32(static_cast<std::uint32_t>(t.indexes.size()));
    o.u32(static_cast<std::uint32_t>(t.realIndexes.size()));
    o.u32(t.ownedPages.toPointer());
    o.u32(t.freeSpacePages.toPointer());
    // Each real index gets three 4-byte fields, and only the unique entry count among them comes
    // from the TableDef.
    for (const auto& r : t.realIndexes) {
        o.u32(0);
        o.u32(r.uniqueEntryCount);
        o.u32(0);
    }
    for (const auto& c : t.columns) {
        o.u8(c.type);
        o.u32(W::kDefinitionMagic);
        o.u16(c.number);
        o.u16(c.varIndex);
        o.u16(c.number);
        // Numeric columns keep precision and scale in the four bytes that other types use for
        // collation and its version.
        if (c.type == format::column_type::kNumeric) {
            o.u8(c.precision), o.u8(c.scale), o.u16(0);
        } else {
            o.u16(c.collation), o.u8(0), o.u8(c.collationVersion);
        }
        o.u8(c.flags);
        o.u8(c.extraFlags);
        o.u32(0);
        o.u16(c.fixedOffset);
        o.u16(c.length);
    }
    for (const auto& c : t.columns) o.name(c.name);
    for (const auto& r : t.realIndexes) {
        o.u32(W::kRealIndexMagic);
        // Every real index takes kRealIndexMaxColumns column slots; slots past its own columns get
        // kRealIndexUnusedColumn and a zero order byte.
        for (std::size_t k = 0; k < T::kRealIndexMaxColumns; ++k) {
            if (k < r.columns.size()) {
                o.u16(r.columns[k].columnNumber);
                o.u8(r.columns[k].ascending ? T::kRealIndexAscending : 0);
            } else {
                o.u16(T::kRealIndexUnusedColumn);
                o.u8(0);
            }
        }
        o.u32(r.usageMap.toPointer());
        o.u32(r.rootPage);
        o.u32(0);
        o.u8(r.flags);
        o.zeros(5);
    }
    for (const auto& l : t.indexes) {
        o.u32(W::kDefinitionMagic);
        o.u32(l.number);
        o.u32(l.realIndex);
        o.u8(0);
        // Foreign-key role, other index, other table and cascade bytes are written as empty
        // whatever the LogicalIndex holds; only number, real index and kind are taken from it.
        o.u32(T::kNoForeignKeyIndex);
        o.u32(0);
        o.u8(0), o.u8(0);
        o.u8(l.kind);
        o.u32(0);
    }
    for (const auto& l : t.indexes) o.name(l.name);
    // Only columns for which isLongValue holds appear in this list, each as its number and its two
    // map pointers; kLongValueMapEnd closes the list even when it is empty.
    for (const auto& c : t.columns) {
        if (!c.isLongValue()) continue;
        o.u16(c.number);
        o.u32(c.longValueOwnedPages.toPointer());
        o.u32(c.longValueFreePages.toPointer());
    }
    o.u16(T::kLongValueMapEnd);
    // The definition must fit the first page, which is why the header names no continuation page.
    if (o.bytes.size() > format::kPageSize)
        throw WriteRefused("Table \"" + t.name + "\" has too many columns or indexes for one definition page");
    const auto length = static_cast<std::uint32_t>(o.bytes.size());
    // Length and free space are back-filled into the placeholders written at the start, now that
    // the size is known.
    writeU32(o.bytes.data() + T::kLengthOffset, length);
    // Free space counts kFirstPageFreeSpaceBase bytes beyond the definition as used. It clamps at
    // 0, rather than wrapping, once that total reaches the page size.
    const std::size_t taken = o.bytes.size() + W::kFirstPageFreeSpaceBase;
    const auto freeSpace = static_cast<std::uint16_t>(taken >= format::kPageSize ? 0 : format::kPageSize - taken);
    writeU16(o.bytes.data() + T::kFreeSpaceOffset, freeSpace);
    return o.bytes;
}

}  // namespace jet
