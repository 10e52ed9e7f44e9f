/*
 * Lists the database's tables by reading the catalog table, whose definition sits at a fixed page.
 * It finds five catalog columns by name and decodes only those from each catalog row. It then
 * finds the container object under the root whose name matches the tables container, and returns
 * each table-typed object whose parent is that container. A missing column or container throws
 * FormatError; a field holding another type or null falls back to zero or an empty name.
 */
#include "jet/catalog.h"

#include "jet/row_decoder.h"
#include "jet/table_definition.h"
#include "jet/table_scan.h"
#include "jet/text.h"

namespace jet {

namespace K = format::catalog;

// True when any bit of kSystemObjectFlags is set in the object's catalog flags.
bool CatalogTable::isSystem() const { return flags & K::kSystemObjectFlags; }

namespace {

struct CatalogColumns {
    std::size_t id, parentId, name, type, flags;
};

std::size_t columnPosition(const TableDef& objects, const char* name) {
    for (std::size_t i = 0; i < objects.columns.size(); ++i)
        if (objects.columns[i].name == name) return i;
    // Without one of these five columns the catalog cannot be read, so no position is guessed.
    throw FormatError(std::string("the catalog has no column ") + name);
}

template <class T>
T valueOr(const Value& value, T fallback) {
    // A value holding another alternative, such as a null, yields the fallback instead of
    // throwing.
    if (const auto* held = std::get_if<T>(&value)) return *held;
    return fallback;
}

}  // namespace

std::vector<CatalogTable> readCatalog(PageSource& pages) {
    TableDef objects = readTableDefinition(pages, K::kCatalogDefinitionPage);
    objects.name = "MSysObjects";
    const CatalogColumns at{columnPosition(objects, "Id"), columnPosition(objects, "ParentId"),
                            columnPosition(objects, "Name"), columnPosition(objects, "Type"),
                            columnPosition(objects, "Flags")};
    std::vector<bool> wanted(objects.columns.size(), false);
    for (std::size_t i : {at.id, at.parentId, at.name, at.type, at.flags}) wanted[i] = true;

    struct Object {
        std::int32_t id, parentId;
        std::u16string name;
        std::int16_t type;
        std::int32_t flags;
    };
    std::vector<Object> found;
    RowDecoder decoder(objects, pages, wanted);
    std::vector<Value> values;
    scanTableRows(pages, objects, [&](RowAddress, Bytes row) {
        decoder.decode(row, values);
        const auto* name = std::get_if<std::u16string>(&values[at.name]);
        found.push_back({valueOr<std::int32_t>(values[at.id], 0), valueOr<std::int32_t>(values[at.parentId], 0),
                         name ? *name : std::u16string(), valueOr<std::int16_t>(values[at.type], 0),
                         valueOr<std::int32_t>(values[at.flags], 0)});
    });

    std::int32_t tablesContainer = -1;
    for (const auto& object : found)
        if (object.type == K::kTypeContainer && std::uint32_t(object.parentId) == K::kRootObjectId &&
            toUtf8(object.name) == K::kTablesContainer)
            tablesContainer = object.id;
    // When several objects match, the last one in catalog order wins.
    if (tablesContainer == -1) throw FormatError("the catalog has no 'Tables' container");

    std::vector<CatalogTable> tables;
    for (const auto& object : found)
        if (object.type == K::kTypeTable && object.parentId == tablesContainer)
            tables.push_back({toUtf8(object.name), std::uint32_t(object.id) & K::kObjectIdPageMask,
                              std::uint32_t(object.flags)});
    return tables;
}

}  // namespace jet
