#pragma once

// A table's data page taken apart for writing, checked as strictly as a
// reader of the table checks it: the row table, every row's layout (null
// mask, fixed and variable areas, long-value headers) and every moved row's
// pointer. A writer that changes a page the reader would call damaged would
// bury the damage under fresh rows; it refuses instead.

#include "jet/data_page_layout.h"
#include "jet/table_definition.h"
#include "jet/write_transaction.h"

namespace jet {

// Page `number` of `tx`, which must be a data page of `table`. FormatError,
// naming the page, when a row of the page is damaged.
DataPageLayout parseCheckedDataPage(WriteTransaction& tx, std::uint32_t number, const TableDef& table);

}  // namespace jet
