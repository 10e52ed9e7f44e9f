#pragma once

// Invariant checks of what the writer keeps: each index B-tree (page types,
// owners, entry order, parent entries, tail children, sibling links, its page
// map) against the entries a table scan calls for; the table's data pages
// (free-space fields, owners, maps) and its row count. Each returns every
// broken rule it finds, in words; empty means sound.

#include "jet/database.h"

#include <string>
#include <vector>

namespace jet {

std::vector<std::string> checkTable(Database& db, const TableDef& table);
// Every table of the catalog, system tables included.
std::vector<std::string> checkDatabase(Database& db);

}  // namespace jet
