/*
 * Checks a table's data page before a writer changes it. The page is parsed into slots, and each
 * slot that is not removed is checked. A plain row is split by the table's RowLayout and the
 * header of each stored long value is checked. A moved row's pointer must lead to an existing slot
 * on a data page in the file that the same table owns, and the row found there is checked too. Any
 * FormatError is thrown again with the page number and table name in front.
 */
#include "jet/data_page_check.h"

#include "jet/format.h"
#include "jet/long_value.h"
#include "jet/row_address.h"
#include "jet/row_layout.h"

#include <string>

namespace jet {
namespace {

namespace dp = format::data_page;
namespace L = format::long_value;

void checkLongValueHeader(Bytes stored) {
    const LongValueHeader header = readLongValueHeader(stored);
    if (header.kind == L::kInline) {
        // An inline value's bytes follow its header inside the stored slice, so its length may not
        // exceed the slice size minus the header size.
        if (stored.size() - L::kHeaderSize < header.length) throw FormatError("an inline long value is longer than its row");
    } else if (header.kind != L::kSingleRow && header.kind != L::kChain) {
        throw FormatError("a long value has an unknown storage kind");
    }
}

void checkRow(const TableDef& table, const RowLayout& layout, Bytes row, std::vector<ColumnSlice>& slices) {
    layout.split(row, slices);
    for (std::size_t i = 0; i < slices.size(); ++i)
        if (table.columns[i].isLongValue() && slices[i].state == ColumnSlice::State::Stored)
            checkLongValueHeader(slices[i].bytes);
}

// A moved row's pointer must lead to a row of the same table, as the reader
// follows it.
void checkMovedRow(WriteTransaction& tx, const TableDef& table, const RowLayout& layout, const DataSlot& slot,
                   std::vector<ColumnSlice>& slices) {
    if (slot.bytes.size() < format::kRowPointerSize) throw FormatError("a moved row's pointer is cut short");
    const RowAddress target = RowAddress::fromPointer(readU32(slot.bytes.data()));
    // Page 0 is never a data page, and a page at or past pageCount lies beyond the file.
    if (target.page == 0 || target.page >= tx.pageCount()) throw FormatError("a moved row points outside the file");
    const std::uint8_t* page = tx.page(target.page);
    if (page[0] != format::page_type::kData || readU32(page + dp::kOwnerOffset) != table.definitionPage)
        throw FormatError("a moved row points at a page of another table");
    const DataPageLayout targetPage = DataPageLayout::parse(page);
    if (target.row >= targetPage.slots.size()) throw FormatError("a moved row points at a row that does not exist");
    const DataSlot& data = targetPage.slots[target.row];
    // Only one hop is followed: a target that is itself marked moved has its bytes left unchecked
    // here.
    if (!(data.flags & dp::kOverflowFlag)) checkRow(table, layout, data.bytes, slices);
}

}  // namespace

DataPageLayout parseCheckedDataPage(WriteTransaction& tx, std::uint32_t number, const TableDef& table) {
    const RowLayout layout(table);
    // The slices vector is reused for every row of the page and of its moved rows.
    std::vector<ColumnSlice> slices;
    try {
        DataPageLayout parsed = DataPageLayout::parse(tx.page(number));
        for (const DataSlot& slot : parsed.slots) {
            // Both flags together mark a removed slot, which holds nothing to check.
            const bool deleted = (slot.flags & dp::kDeletedFlag) && (slot.flags & dp::kOverflowFlag);
            if (deleted) continue;
            if (slot.flags & dp::kOverflowFlag)
                checkMovedRow(tx, table, layout, slot, slices);
            else  // live rows, and the data of moved rows (deleted flag alone)
                checkRow(table, layout, slot.bytes, slices);
        }
        return parsed;
    } catch (const FormatError& e) {
        throw FormatError("page " + std::to_string(number) + " of table '" + table.name + "': " + e.what());
    }
}

}  // namespace jet
