/*
 * Applies inserts, updates and deletes to one table's data pages and indexes inside a write
 * transaction. Inserts pack rows into a decoded copy of one insert page, which is written back
 * only when another page is needed, before any update or removal, and in finish. The row count,
 * the AutoNumber counter and the unique-key count of each index live in members, and only finish
 * writes them to the definition page, so finish must be the last call. Index trees open on first
 * use. Each tree asks rowMayLive whether an entry's row can exist, and rowMayLive answers from a
 * per-page cache that noteRead sharpens for pages this write has parsed.
 */
#include "jet/table_writer.h"

#include "jet/bytes.h"
#include "jet/data_page_check.h"
#include "jet/data_page_layout.h"
#include "jet/format.h"
#include "jet/index_page.h"
#include "jet/index_page_check.h"
#include "jet/row_encoder.h"
#include "jet/row_index_keys.h"
#include "jet/row_layout.h"
#include "jet/write_error.h"

#include <cstring>
#include <random>

namespace jet {
namespace {

namespace dp = format::data_page;
namespace T = format::tdef;
// A deleted slot gets both the deleted and the overflow flag; deleteSlot writes it with its bytes
// emptied.
constexpr std::uint16_t kDeletedSlot = dp::kDeletedFlag | dp::kOverflowFlag;

// Packs an address into the four-byte pointer that a moved row's header slot holds; locate reads
// it back with RowAddress::fromPointer.
std::vector<std::uint8_t> pointerBytes(RowAddress at) {
    std::vector<std::uint8_t> out;
    appendU32(out, at.toPointer());
    return out;
}

// Fills the GUID eight bytes at a time from one generator, seeded once per process from
// std::random_device. It then sets the version and variant bits of a random UUID.
Guid randomGuid() {
    static std::random_device device;
    static std::mt19937_64 random(device());
    Guid g;
    for (std::size_t i = 0; i < g.bytes.size(); i += 8) {
        writeLE<std::uint64_t>(g.bytes.data() + i, random());
    }
    g.bytes[7] = static_cast<std::uint8_t>((g.bytes[7] & 0x0F) | 0x40);  // version 4
    // The top two bits of byte 8 become 10, the standard UUID variant; for example 0xFF becomes
    // 0xBF.
    g.bytes[8] = static_cast<std::uint8_t>((g.bytes[8] & 0x3F) | 0x80);
    return g;
}

// New long values: kept in the row when short, else on long-value pages.
class NewLongValues : public LongValueSink {
public:
    explicit NewLongValues(LongValueStore& store) : store_(store) {}
    // The column position is ignored: each long value of a new row is written afresh, and the
    // store returns the bytes the row itself holds for it.
    std::vector<std::uint8_t> store(const Column& column, std::size_t, const Value& value) override {
        return store_.store(column, longValueData(column, value));
    }

private:
    LongValueStore& store_;
};

// An updated row keeps the stored form of the long values it does not change.
class KeptLongValues : public NewLongValues {
public:
    KeptLongValues(LongValueStore& store, const std::vector<Value>& stored, const std::vector<ColumnSlice>& slices)
        : NewLongValues(store), stored_(stored), slices_(slices) {}
    // The old slice's bytes are reused only when the value is unchanged and the old row held it as
    // Stored. Anything else is written anew, and its position is recorded so that update can
    // release the old long value later.
    std::vector<std::uint8_t> store(const Column& column, std::size_t position, const Value& value) override {
        const ColumnSlice& old = slices_[position];
        if (value == stored_[position] && old.state == ColumnSlice::State::Stored)
            return {old.bytes.begin(), old.bytes.end()};
        replaced.push_back(position);
        return NewLongValues::store(column, position, value);
    }
    // Positions whose value was written anew; update releases their old stored long values only
    // after the new row is in place.
    std::vector<std::size_t> replaced;

private:
    const std::vector<Value>& stored_;
    const std::vector<ColumnSlice>& slices_;
};

}  // namespace

TableWriter::TableWriter(WriteTransaction& tx, PageAllocator& allocator, const TableDef& table)
    : tx_(tx), allocator_(allocator), table_(table), longValues_(tx, allocator), trees_(table.realIndexes.size()),
      rowCount_(table.rowCount), lastAutoNumber_(table.lastAutoNumber) {
    // uniqueCounts_ is indexed like realIndexes and trees_, and it starts from each index's stored
    // count.
    for (const auto& index : table.realIndexes) uniqueCounts_.push_back(index.uniqueEntryCount);
    // A table whose maps name pages the file does not hold is damaged (a
    // copy cut short at a page boundary): the reader refuses it, and a
    // write would build on the lost pages.
    requireUsageMapInsideFile(tx, table.ownedPages);
    requireUsageMapInsideFile(tx, table.freeSpacePages);
}

// Opens the tree on first use. The callback lets the tree ask whether an entry's row may still
// exist, and rowMayLive answers it.
IndexTree& TableWriter::tree(std::size_t index) {
    if (!trees_[index]) {
        const RealIndex& ri = table_.realIndexes[index];
        trees_[index] = std::make_unique<IndexTree>(tx_, allocator_, ri.rootPage, ri.usageMap, table_.definitionPage,
                                                    [this](RowAddress at) { return rowMayLive(at); });
    }
    return *trees_[index];
}

// An index entry's row: on a data page this write reads anyway, it must be a
// live row there; elsewhere its page must be one of the table's. Reading
// every page a leaf points at would cost each write tens of page reads.
bool TableWriter::rowMayLive(RowAddress at) {
    // Asked for every entry of every leaf opened: one lookup by page number.
    if (at.page >= pageKinds_.size()) pageKinds_.resize(std::max<std::size_t>(tx_.pageCount(), at.page + 1), kUnknown);
    // kind is a reference, so the result of the map lookup is cached for later entries on the same
    // page. The vector grows to the whole file at once, so most lookups need no further resize.
    std::uint8_t& kind = pageKinds_[at.page];
    if (kind == kUnknown) kind = usageMapContains(tx_, table_.ownedPages, at.page) ? kOwned : kForeign;
    // A page this write parsed gives an exact answer from its slots. An owned but unread page only
    // needs the row number below dp::kMaxRowsPerPage, and a foreign page always fails.
    if (kind == kRead) return isLiveRowOf(tx_.page(at.page), table_.definitionPage, at.row);
    return kind == kOwned && at.row < dp::kMaxRowsPerPage;
}

// Marks a page as parsed by this write, so that entries pointing at it are checked against its
// live rows rather than only against the owned-pages map.
void TableWriter::noteRead(std::uint32_t page) {
    if (page >= pageKinds_.size()) pageKinds_.resize(std::max<std::size_t>(tx_.pageCount(), page + 1), kUnknown);
    pageKinds_[page] = kRead;
}

// skip is set only in an index that ignores nulls when every key column is null. No key is built
// then, and the row gets no entry.
TableWriter::IndexKeys TableWriter::keyFor(std::size_t index, const std::vector<Value>& values) const {
    const RealIndex& ri = table_.realIndexes[index];
    IndexKeys k;
    k.skip = ri.ignoresNulls() && allKeyColumnsNull(table_, ri, values);
    if (!k.skip) k.key = indexKey(table_, ri, values);
    return k;
}

// The reported name defaults to "#" plus the real index number. It is replaced by the name of the
// last logical index that maps to this real index.
void TableWriter::checkKey(std::size_t index, const IndexKeys& k, const std::vector<Value>& values) {
    if (k.skip) return;
    const RealIndex& ri = table_.realIndexes[index];
    const bool primary = isPrimaryKeyIndex(table_, index);
    std::string name = "#" + std::to_string(index);
    for (const auto& li : table_.indexes)
        if (li.realIndex == index) name = li.name;
    // Primary and required indexes refuse a row in which any key column is null.
    if ((primary || ri.isRequired()) && anyKeyColumnNull(table_, ri, values))
        throw WriteRefused(ErrorKind::KeyValueMissing,
                           "Index \"" + name + "\" of table \"" + table_.name + "\" needs a value in each of its columns",
                           {tx_.path(), table_.name, name});
    // Uniqueness is checked only when some key column has a value, so several all-null keys may
    // share a unique index. The lookup may open the tree.
    if ((primary || ri.isUnique()) && !allKeyColumnsNull(table_, ri, values) && tree(index).containsKey(k.key))
        throw WriteRefused(ErrorKind::DuplicateKey,
                           "The change would repeat a value of the unique index \"" + name + "\" of table \"" +
                               table_.name + "\"",
                           {tx_.path(), table_.name, name});
}

// GUID AutoNumbers take a fresh random GUID when null. A long AutoNumber takes the counter plus
// one when null; a given value must be positive and raises the counter if it is higher. Example:
// with the counter at 7, a given 12 sets it to 12, and the next null gets 13.
void TableWriter::assignAutoNumbers(std::vector<Value>& values) {
    for (std::size_t i = 0; i < table_.columns.size(); ++i) {
        const Column& c = table_.columns[i];
        if (c.flags & format::column_flag::kGuidAutoNumber) {
            if (isNull(values[i])) values[i] = randomGuid();
        } else if ((c.flags & format::column_flag::kAutoNumber) && c.type == format::column_type::kLong) {
            if (isNull(values[i])) {
                // Stops at INT32_MAX so that the incremented value still fits the signed column.
                if (lastAutoNumber_ >= static_cast<std::uint32_t>(INT32_MAX))
                    throw WriteRefused("Table \"" + table_.name + "\" has used up its AutoNumber values");
                values[i] = static_cast<std::int32_t>(++lastAutoNumber_);
            } else {
                // A non-null long AutoNumber must hold the int32 alternative; std::get throws
                // std::bad_variant_access otherwise.
                const std::int32_t given = std::get<std::int32_t>(values[i]);
                if (given <= 0)
                    throw WriteRefused("The AutoNumber column \"" + c.name + "\" takes only numbers above 0");
                lastAutoNumber_ = std::max<std::uint32_t>(lastAutoNumber_, static_cast<std::uint32_t>(given));
            }
        }
    }
}

// Allocates a page, writes an empty data page owned by this table into it, and lists the page in
// both the owned and the free-space maps, so later inserts can find it as a page with room.
std::uint32_t TableWriter::newDataPage() {
    const std::uint32_t page = allocator_.allocate();
    DataPageLayout::empty(table_.definitionPage).encode(tx_.pageForWrite(page));
    addToUsageMap(tx_, allocator_, table_.ownedPages, page);
    addToUsageMap(tx_, allocator_, table_.freeSpacePages, page);
    return page;
}

// Writes the cached insert layout back to its page and drops it. Update and remove call this
// first, so that their direct reads and rewrites see and keep the pending rows.
void TableWriter::flushInsertPage() {
    if (insertLayout_) insertLayout_->encode(tx_.pageForWrite(insertPage_));
    insertLayout_.reset();
}

// The slot number comes from append on the current insert page, and that page may change here if
// the row does not fit.
RowAddress TableWriter::placeRow(std::vector<std::uint8_t> bytes, std::uint16_t flags) {
    takePageWithRoom(bytes.size());
    const std::uint16_t slot = insertLayout_->append(std::move(bytes), flags);
    return RowAddress{insertPage_, slot};
}

// Keeps the cached page when the row fits. Otherwise it flushes that page and tries only the last
// page of the free-space map; if that page is too full, it leaves the map. When no listed page has
// room, a new page is made.
void TableWriter::takePageWithRoom(std::size_t rowSize) {
    // The pages with room are pages of the table's own: anything else there
    // means a damaged map, which the reader refuses too.
    const auto requireOwnDataPage = [&](std::uint32_t page) {
        const std::uint8_t* p = tx_.page(page);
        if (p[0] != format::page_type::kData || readU32(p + dp::kOwnerOffset) != table_.definitionPage)
            throw FormatError("page " + std::to_string(page) + " of the free-space map of table '" + table_.name +
                              "' does not belong to the table");
    };
    if (!insertLayout_ || !insertLayout_->fits(rowSize)) {
        flushInsertPage();
        std::uint32_t page = 0;
        // The highest page with room, as Jet's own writers choose.
        const auto withRoom = usageMapPages(tx_, table_.freeSpacePages);
        if (!withRoom.empty()) {
            requireOwnDataPage(withRoom.back());
            auto layout = parseCheckedDataPage(tx_, withRoom.back(), table_);
            // Recorded as parsed, so index entries that point at this page are checked against its
            // real rows.
            noteRead(withRoom.back());
            if (layout.fits(rowSize)) {
                page = withRoom.back();
                insertLayout_ = std::move(layout);
            } else {
                // A full page drops out of the free-space map, so the next search does not try it
                // again. Only one candidate is tried per call.
                removeFromUsageMap(tx_, table_.freeSpacePages, withRoom.back());
            }
        }
        // page is still 0 only when no listed page had room.
        if (page == 0) {
            page = newDataPage();
            insertLayout_ = DataPageLayout::empty(table_.definitionPage);
        }
        insertPage_ = page;
    }
}

// Checks first, so a page already listed is not set again.
void TableWriter::noteRoom(std::uint32_t page) {
    if (!usageMapContains(tx_, table_.freeSpacePages, page))
        addToUsageMap(tx_, allocator_, table_.freeSpacePages, page);
}

// Parses the page with checks, marks the slot deleted with no bytes, rewrites the page and lists
// it as having room. slots.at throws std::out_of_range for a row past the slot table.
void TableWriter::deleteSlot(RowAddress at) {
    DataPageLayout layout = parseCheckedDataPage(tx_, at.page, table_);
    DataSlot& slot = layout.slots.at(at.row);
    slot.flags = kDeletedSlot;
    slot.bytes.clear();
    layout.encode(tx_.pageForWrite(at.page));
    noteRoom(at.page);
}

namespace {

// A row's header page, decoded, plus the address its data moved to when the slot holds an overflow
// pointer.
struct RowLocation {
    DataPageLayout header;
    bool moved = false;
    RowAddress target;
};

// Confirms that the address is still a row of this table and follows a moved row's pointer. A page
// past the end, a page of another owner, a missing slot or a deleted slot is reported as
// RowChanged.
RowLocation locate(WriteTransaction& tx, const TableDef& table, RowAddress at) {
    const auto gone = [&] {
        return WriteRefused(ErrorKind::RowChanged, "The row to change is no longer in table \"" + table.name + "\"",
                            {.file = tx.path(), .table = table.name});
    };
    if (at.page >= tx.pageCount()) throw gone();
    const std::uint8_t* page = tx.page(at.page);
    if (page[0] != format::page_type::kData || readU32(page + dp::kOwnerOffset) != table.definitionPage)
        throw gone();
    RowLocation loc{parseCheckedDataPage(tx, at.page, table), false, {}};
    if (at.row >= loc.header.slots.size() || (loc.header.slots[at.row].flags & dp::kDeletedFlag))
        throw WriteRefused(ErrorKind::RowChanged,
                           "The row to change has been deleted from table \"" + table.name + "\" by another program",
                           {.file = tx.path(), .table = table.name});
    const DataSlot& slot = loc.header.slots[at.row];
    if (slot.flags & dp::kOverflowFlag) {
        // A moved slot must hold at least the four pointer bytes.
        if (slot.bytes.size() < 4) throw FormatError("a moved row's pointer is cut short");
        loc.moved = true;
        loc.target = RowAddress::fromPointer(readU32(slot.bytes.data()));
    }
    return loc;
}

// The bytes of the row's data, behind its overflow pointer if it moved.
std::vector<std::uint8_t> storedRowBytes(WriteTransaction& tx_, const TableDef& table, const RowLocation& loc,
                                         RowAddress at) {
    // A bad target is reported as a damaged file, not as a changed row: it must be a data page of
    // this table that has that slot.
    if (!loc.moved) return loc.header.slots[at.row].bytes;
    if (loc.target.page >= tx_.pageCount()) throw FormatError("a moved row points past the end of the file");
    const std::uint8_t* page = tx_.page(loc.target.page);
    if (page[0] != format::page_type::kData || readU32(page + dp::kOwnerOffset) != table.definitionPage)
        throw FormatError("a moved row points at a page of another table");
    const DataPageLayout target = parseCheckedDataPage(tx_, loc.target.page, table);
    if (loc.target.row >= target.slots.size()) throw FormatError("a moved row points at a row that does not exist");
    return target.slots[loc.target.row].bytes;
}

}  // namespace

// The order matters. AutoNumbers come first so that keys include them, and all keys are checked
// before the row is placed, so a refused key places no row. Entries are added only after the row
// has its address.
RowAddress TableWriter::insert(std::vector<Value> values) {
    assignAutoNumbers(values);
    NewLongValues longValues(longValues_);
    auto bytes = encodeRow(table_, values, &longValues);
    // The page the row goes to is read before the indexes are: their entries
    // that point at it are checked against its rows.
    takePageWithRoom(bytes.size());
    std::vector<IndexKeys> keys;
    for (std::size_t i = 0; i < table_.realIndexes.size(); ++i) {
        keys.push_back(keyFor(i, values));
        checkKey(i, keys.back(), values);
    }
    const RowAddress at = placeRow(std::move(bytes), 0);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i].skip) continue;
        // The unique count grows only for a key not already in the tree; for example, a second row
        // with key 5 leaves the count unchanged.
        if (!tree(i).containsKey(keys[i].key)) ++uniqueCounts_[i];
        tree(i).insert(leafEntry(keys[i].key, at.page, static_cast<std::uint8_t>(at.row)));
    }
    ++rowCount_;
    return at;
}

void TableWriter::update(RowAddress at, const std::vector<Value>& stored, std::vector<Value> values) {
    // Flushes the insert page, because the row's pages are parsed and rewritten directly below.
    flushInsertPage();
    // AutoNumber values must be passed back unchanged.
    for (std::size_t i = 0; i < table_.columns.size(); ++i)
        if (table_.columns[i].isAutoNumber() && !(values[i] == stored[i]))
            throw WriteRefused("The AutoNumber column \"" + table_.columns[i].name + "\" cannot be changed");
    RowLocation loc = locate(tx_, table_, at);
    noteRead(at.page);
    if (loc.moved) noteRead(loc.target.page);
    // The old row is split into column slices, so that KeptLongValues can reuse unchanged
    // long-value bytes and replaced ones can be released afterwards.
    const auto raw = storedRowBytes(tx_, table_, loc, at);
    std::vector<ColumnSlice> slices;
    RowLayout(table_).split(raw, slices);
    KeptLongValues longValues(longValues_, stored, slices);
    auto bytes = encodeRow(table_, values, &longValues);

    // Holds the old and new keys of each index. An index whose key and skip state are both
    // unchanged is neither checked nor touched, so a row never clashes with its own entry.
    std::vector<std::pair<IndexKeys, IndexKeys>> changed(table_.realIndexes.size());
    for (std::size_t i = 0; i < table_.realIndexes.size(); ++i) {
        changed[i] = {keyFor(i, stored), keyFor(i, values)};
        const auto& [before, after] = changed[i];
        if (before.skip == after.skip && before.key == after.key) continue;
        checkKey(i, after, values);
    }

    DataSlot& header = loc.header.slots[at.row];
    // There are three placements. The bytes may fit in the header slot, and any moved copy is then
    // deleted. They may fit in place of the moved copy. Otherwise they go to a new slot, and the
    // header becomes a pointer to it.
    if (loc.header.fitsResized(at.row, bytes.size())) {
        header.bytes = std::move(bytes);
        header.flags = 0;
        loc.header.encode(tx_.pageForWrite(at.page));
        if (loc.moved) deleteSlot(loc.target);
    } else {
        bool placed = false;
        if (loc.moved) {
            DataPageLayout targetPage = parseCheckedDataPage(tx_, loc.target.page, table_);
            if (loc.target.row < targetPage.slots.size() && targetPage.fitsResized(loc.target.row, bytes.size())) {
                // Only the bytes change; the target slot keeps its flags.
                targetPage.slots[loc.target.row].bytes = bytes;
                targetPage.encode(tx_.pageForWrite(loc.target.page));
                placed = true;
            }
        }
        if (!placed) {
            // The new copy is placed with the deleted flag and flushed at once, because the header
            // page is parsed again below and may be the insert page itself.
            const RowAddress target = placeRow(std::move(bytes), dp::kDeletedFlag);
            flushInsertPage();
            if (loc.moved) deleteSlot(loc.target);
            DataPageLayout headerPage = parseCheckedDataPage(tx_, at.page, table_);
            headerPage.slots[at.row].bytes = pointerBytes(target);
            headerPage.slots[at.row].flags = dp::kOverflowFlag;
            // Refuses when not even a four-byte pointer fits in the header slot's place.
            if (!headerPage.fitsResized(at.row, 4)) throw WriteRefused("The row cannot be moved: its page is full");
            headerPage.encode(tx_.pageForWrite(at.page));
        }
    }

    // Old long values are released only after the new row is written, and only those that were
    // Stored.
    for (std::size_t position : longValues.replaced)
        if (slices[position].state == ColumnSlice::State::Stored)
            longValues_.release(table_.columns[position], slices[position].bytes);

    // Index entries keep the header address, which stays the same even when the data moves, so
    // only changed keys are swapped.
    for (std::size_t i = 0; i < changed.size(); ++i) {
        const auto& [before, after] = changed[i];
        if (before.skip == after.skip && before.key == after.key) continue;
        const auto row = static_cast<std::uint8_t>(at.row);
        if (!before.skip) tree(i).remove(leafEntry(before.key, at.page, row));
        if (!after.skip) {
            if (!tree(i).containsKey(after.key)) ++uniqueCounts_[i];
            tree(i).insert(leafEntry(after.key, at.page, row));
        }
    }
}

void TableWriter::remove(RowAddress at, const std::vector<Value>& stored) {
    // The steps run in order: flush, locate, release the long values, remove the index entries,
    // and delete the slots last.
    flushInsertPage();
    RowLocation loc = locate(tx_, table_, at);
    noteRead(at.page);
    if (loc.moved) noteRead(loc.target.page);
    const auto raw = storedRowBytes(tx_, table_, loc, at);
    std::vector<ColumnSlice> slices;
    RowLayout(table_).split(raw, slices);
    for (std::size_t i = 0; i < table_.columns.size(); ++i)
        if (table_.columns[i].isLongValue() && slices[i].state == ColumnSlice::State::Stored)
            longValues_.release(table_.columns[i], slices[i].bytes);
    // The index entries go first: the index pages are checked against the
    // table's live rows as they are opened, this one still among them.
    for (std::size_t i = 0; i < table_.realIndexes.size(); ++i) {
        const IndexKeys k = keyFor(i, stored);
        if (!k.skip) tree(i).remove(leafEntry(k.key, at.page, static_cast<std::uint8_t>(at.row)));
    }
    // The moved copy is deleted before the header slot.
    if (loc.moved) deleteSlot(loc.target);
    deleteSlot(at);
    // The count stays at 0 rather than wrapping.
    if (rowCount_ > 0) --rowCount_;
}

// Pending rows in the insert layout reach the transaction only here, followed by each opened
// tree's flush and the counters at fixed offsets in the definition page.
void TableWriter::finish() {
    flushInsertPage();
    for (auto& t : trees_)
        if (t) t->flush();
    std::uint8_t* def = tx_.pageForWrite(table_.definitionPage);
    writeU32(def + T::kRowCountOffset, rowCount_);
    writeU32(def + T::kAutoNumberOffset, lastAutoNumber_);
    // Each real index's unique count lies in its own block after the fixed header: block i starts
    // at i times the block size.
    for (std::size_t i = 0; i < uniqueCounts_.size(); ++i)
        writeU32(def + T::kFixedHeaderSize + i * T::kRealIndexCountBlockSize + T::kRealIndexUniqueCountOffset,
               uniqueCounts_[i]);
}

}  // namespace jet
