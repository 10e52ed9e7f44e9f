/*
 * Describes the four system tables of a new file as NewTable values, with their columns, types,
 * text sizes and indexes, and lists the catalog objects a database starts with. The col helper
 * fills one column description, and each table function builds a fresh NewTable on each call.
 * standardObjects builds its list once and hands out that same vector on every later call.
 */
#include "jet/system_tables.h"

#include "jet/format.h"

namespace jet::system_tables {
namespace {

namespace C = format::column_type;
namespace K = format::catalog;
// The root object's id, in the signed type that CatalogObject ids use.
constexpr auto kRoot = static_cast<std::int32_t>(K::kRootObjectId);

// Ids of the non-system containers run on from kFirstOtherContainerId: k = 0 gives that id itself,
// and k = 5 gives it plus 5.
std::int32_t otherContainer(std::uint32_t k) { return static_cast<std::int32_t>(K::kFirstOtherContainerId + k); }

// size lands in textChars whatever the type, Binary columns included; columns given no size get 0.
NewColumn col(const char* name, std::uint8_t type, std::uint16_t size = 0) {
    NewColumn c;
    c.name = name;
    c.type = type;
    c.textChars = size;
    return c;
}

}  // namespace

NewTable objects() {
    NewTable t;
    t.name = "MSysObjects";
    t.system = true;
    t.columns = {col("Id", C::kLong), col("ParentId", C::kLong), col("Name", C::kText, 255),
                 col("Type", C::kInteger), col("DateCreate", C::kDateTime), col("DateUpdate", C::kDateTime),
                 col("Owner", C::kBinary, 255), col("Flags", C::kLong), col("Database", C::kMemo),
                 col("Connect", C::kMemo), col("ForeignName", C::kText, 255), col("RmtInfoShort", C::kBinary, 255),
                 col("RmtInfoLong", C::kOle), col("Lv", C::kOle), col("LvProp", C::kOle), col("LvModule", C::kOle),
                 col("LvExtra", C::kOle)};
    NewIndex id;
    id.name = "Id";
    id.columns = {"Id"};
    id.primaryKey = true;
    // Unique on the pair, so two catalog objects under the same parent cannot share a name.
    NewIndex parentIdName;
    parentIdName.name = "ParentIdName";
    parentIdName.columns = {"ParentId", "Name"};
    parentIdName.unique = true;
    t.indexes = {id, parentIdName};
    return t;
}

NewTable accessControl() {
    NewTable t;
    t.name = "MSysACEs";
    t.system = true;
    t.columns = {col("ObjectId", C::kLong), col("SID", C::kBinary, 255), col("ACM", C::kLong),
                 col("FInheritable", C::kBoolean)};
    NewIndex byObject;
    byObject.name = "ObjectId";
    byObject.columns = {"ObjectId"};
    t.indexes = {byObject};
    return t;
}

NewTable queries() {
    NewTable t;
    t.name = "MSysQueries";
    t.system = true;
    t.columns = {col("ObjectId", C::kLong), col("Attribute", C::kByte), col("Order", C::kBinary, 255),
                 col("Name1", C::kText, 255), col("Name2", C::kText, 255), col("Expression", C::kMemo),
                 col("Flag", C::kInteger), col("LvExtra", C::kOle)};
    NewIndex key;
    key.name = "ObjectIdAttribute";
    // The key spans three columns, so one object may hold many rows as long as they differ in
    // Attribute or Order.
    key.columns = {"ObjectId", "Attribute", "Order"};
    key.primaryKey = true;
    t.indexes = {key};
    return t;
}

NewTable relationships() {
    NewTable t;
    t.name = "MSysRelationships";
    t.system = true;
    t.columns = {col("ccolumn", C::kLong), col("grbit", C::kLong), col("icolumn", C::kLong),
                 col("szColumn", C::kText, 64), col("szObject", C::kText, 64),
                 col("szReferencedColumn", C::kText, 64), col("szReferencedObject", C::kText, 64),
                 col("szRelationship", C::kText, 64)};
    // Built with no indexes at all.
    return t;
}

const std::vector<CatalogObject>& standardObjects() {
    // A function-local static, initialised once on first call. The first four entries carry
    // kSystemFlags; the six other containers carry no flags.
    static const std::vector<CatalogObject> objects = {
        {K::kTablesContainerId, kRoot, "Tables", K::kTypeContainer, kSystemFlags},
        {K::kDatabasesContainerId, kRoot, "Databases", K::kTypeContainer, kSystemFlags},
        {K::kRelationshipsContainerId, kRoot, "Relationships", K::kTypeContainer, kSystemFlags},
        {K::kDatabaseObjectId, K::kDatabasesContainerId, "MSysDb", K::kTypeDatabase, kSystemFlags},
        {otherContainer(0), kRoot, "DataAccessPages", K::kTypeContainer, 0},
        {otherContainer(1), kRoot, "Forms", K::kTypeContainer, 0},
        {otherContainer(2), kRoot, "Modules", K::kTypeContainer, 0},
        {otherContainer(3), kRoot, "Reports", K::kTypeContainer, 0},
        {otherContainer(4), kRoot, "Scripts", K::kTypeContainer, 0},
        {otherContainer(5), kRoot, "SysRel", K::kTypeContainer, 0},
    };
    return objects;
}

}  // namespace jet::system_tables
