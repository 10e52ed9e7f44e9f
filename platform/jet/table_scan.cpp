#include "jet/table_scan.h"

#include "jet/data_page.h"
#include "jet/usage_map.h"

#include <string>

namespace jet {

namespace {

// A moved row points at its new place; that place may have moved again, but
// never more often than this in a sound file.
constexpr int kMaxOverflowHops = 8;

// Every page of a table's map is one of its data pages, as other readers
// (mdb-reader) also insist: a page of another object there means the map or
// the page is damaged, and leaving it out would hide rows.
void requireDataPageOf(const PageRef& page, std::uint32_t number, const TableDef& table) {
    if (page[0] != format::page_type::kData ||
        readU32(page.data() + format::data_page::kOwnerOffset) != table.definitionPage)
        throw FormatError("page " + std::to_string(number) + " of the page map of table '" + table.name +
                          "' does not belong to the table");
}

}  // namespace

std::vector<std::uint32_t> tableDataPages(PageSource& pages, const TableDef& table) {
    std::vector<std::uint32_t> result;
    for (std::uint32_t number : readUsageMap(pages, table.ownedPages)) {
        requireDataPageOf(pages.page(number), number, table);
        result.push_back(number);
    }
    return result;
}

Bytes resolveRow(PageSource& pages, const TableDef& table, RowAddress address, PageRef& keepAlive) {
    for (int hop = 0; hop <= kMaxOverflowHops; ++hop) {
        DataPage page(pages.page(address.page), address.page);
        if (page.owner() != table.definitionPage)
            throw FormatError("row " + std::to_string(address.row) + " of page " + std::to_string(address.page) +
                              " does not belong to table '" + table.name + "'");
        keepAlive = page.page();
        const Bytes row = page.row(address.row);
        if (!page.isOverflow(address.row)) return row;
        if (row.size() < format::kRowPointerSize) throw FormatError("a moved row's pointer is cut short");
        address = RowAddress::fromPointer(readU32(row.data()));
    }
    throw FormatError("a moved row of table '" + table.name + "' points in a loop");
}

void scanTableRows(PageSource& pages, const TableDef& table, const std::function<void(RowAddress, Bytes)>& visit) {
    PageRef target;
    // Each page is read once: whether it is one of the table's data pages
    // is decided on the page the scan then walks.
    for (std::uint32_t number : readUsageMap(pages, table.ownedPages)) {
        const PageRef ref = pages.page(number);
        requireDataPageOf(ref, number, table);
        DataPage page(ref, number);
        for (std::uint16_t slot = 0; slot < page.rowCount(); ++slot) {
            const std::uint16_t entry = page.rowEntry(slot);
            if (entry & format::data_page::kDeletedFlag) continue;  // also the targets of moved rows
            const RowAddress address{number, slot};
            if (entry & format::data_page::kOverflowFlag)
                visit(address, resolveRow(pages, table, address, target));
            else
                visit(address, page.row(slot));
        }
    }
}

}  // namespace jet
