#pragma once

// The system catalog (MSysObjects): which tables the database holds and
// where their definitions start.

#include "jet/page_source.h"

#include <string>
#include <vector>

namespace jet {

struct CatalogTable {
    std::string name;  // UTF-8
    std::uint32_t definitionPage = 0;
    std::uint32_t flags = 0;
    bool isSystem() const;
};

// Every local table the catalog lists (system tables included), in the
// catalog's physical order.
std::vector<CatalogTable> readCatalog(PageSource& pages);

}  // namespace jet
