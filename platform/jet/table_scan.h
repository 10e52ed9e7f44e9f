#pragma once

// Walks a table's live rows in physical order: the data pages of its
// owned-pages map, ascending, and on each page its slots in order, skipping
// deleted rows and following overflow pointers to where a moved row lives.
// A map that names a page past the end of the file, or a page that is not
// one of the table's data pages, makes the table damaged (a FormatError).

#include "jet/page_source.h"
#include "jet/row_address.h"
#include "jet/table_definition.h"

#include <functional>

namespace jet {

// `visit(address, bytes)` gets each live row: the address of its slot (the
// one that identifies the row) and the bytes of its data, wherever they are.
void scanTableRows(PageSource& pages, const TableDef& table,
                   const std::function<void(RowAddress, Bytes)>& visit);

// The data pages of the table: the pages of its map, each of which must be a
// data page it owns (a FormatError otherwise).
std::vector<std::uint32_t> tableDataPages(PageSource& pages, const TableDef& table);

// Follows overflow pointers from the row in `address` to the row holding the
// data; a FormatError when the chain is broken or loops.
Bytes resolveRow(PageSource& pages, const TableDef& table, RowAddress address, PageRef& keepAlive);

}  // namespace jet
