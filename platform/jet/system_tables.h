#pragma once

// The system tables of a new Jet 4.0 file and the catalog objects every
// database holds (its containers and the database object).

#include "jet/table_layout.h"

#include <cstdint>
#include <string>
#include <vector>

namespace jet::system_tables {

NewTable objects();        // MSysObjects: the catalog, always at page 2
NewTable accessControl();  // MSysACEs
NewTable queries();        // MSysQueries
NewTable relationships();  // MSysRelationships

struct CatalogObject {
    std::int32_t id;
    std::int32_t parentId;
    const char* name;
    std::int16_t type;
    std::uint32_t flags;
};
// Containers and the database object, in the order Jet lists them.
const std::vector<CatalogObject>& standardObjects();

inline constexpr std::uint32_t kSystemFlags = 0x80000000;
inline constexpr std::uint8_t kOwner[2] = {0xA6, 0x33};  // the owner Jet records for new objects

}  // namespace jet::system_tables
