#include "jet/system_tables.h"

#include "jet/format.h"

namespace jet::system_tables {
namespace {

namespace C = format::column_type;

ColumnSpec col(const char* name, std::uint8_t type, std::uint16_t size = 0) {
    ColumnSpec c;
    c.name = name;
    c.type = type;
    c.textChars = size;
    return c;
}

}  // namespace

TableSpec objects() {
    TableSpec t;
    t.name = "MSysObjects";
    t.system = true;
    t.columns = {col("Id", C::kLong), col("ParentId", C::kLong), col("Name", C::kText, 255),
                 col("Type", C::kInteger), col("DateCreate", C::kDateTime), col("DateUpdate", C::kDateTime),
                 col("Owner", C::kBinary, 255), col("Flags", C::kLong), col("Database", C::kMemo),
                 col("Connect", C::kMemo), col("ForeignName", C::kText, 255), col("RmtInfoShort", C::kBinary, 255),
                 col("RmtInfoLong", C::kOle), col("Lv", C::kOle), col("LvProp", C::kOle), col("LvModule", C::kOle),
                 col("LvExtra", C::kOle)};
    IndexSpec id;
    id.name = "Id";
    id.columns = {"Id"};
    id.primaryKey = true;
    IndexSpec parentIdName;
    parentIdName.name = "ParentIdName";
    parentIdName.columns = {"ParentId", "Name"};
    parentIdName.unique = true;
    t.indexes = {id, parentIdName};
    return t;
}

TableSpec accessControl() {
    TableSpec t;
    t.name = "MSysACEs";
    t.system = true;
    t.columns = {col("ObjectId", C::kLong), col("SID", C::kBinary, 255), col("ACM", C::kLong),
                 col("FInheritable", C::kBoolean)};
    IndexSpec byObject;
    byObject.name = "ObjectId";
    byObject.columns = {"ObjectId"};
    t.indexes = {byObject};
    return t;
}

TableSpec queries() {
    TableSpec t;
    t.name = "MSysQueries";
    t.system = true;
    t.columns = {col("ObjectId", C::kLong), col("Attribute", C::kByte), col("Order", C::kBinary, 255),
                 col("Name1", C::kText, 255), col("Name2", C::kText, 255), col("Expression", C::kMemo),
                 col("Flag", C::kInteger), col("LvExtra", C::kOle)};
    IndexSpec key;
    key.name = "ObjectIdAttribute";
    key.columns = {"ObjectId", "Attribute", "Order"};
    key.primaryKey = true;
    t.indexes = {key};
    return t;
}

TableSpec relationships() {
    TableSpec t;
    t.name = "MSysRelationships";
    t.system = true;
    t.columns = {col("ccolumn", C::kLong), col("grbit", C::kLong), col("icolumn", C::kLong),
                 col("szColumn", C::kText, 64), col("szObject", C::kText, 64),
                 col("szReferencedColumn", C::kText, 64), col("szReferencedObject", C::kText, 64),
                 col("szRelationship", C::kText, 64)};
    return t;
}

const std::vector<CatalogObject>& standardObjects() {
    static const std::vector<CatalogObject> objects = {
        {0x0F000001, 0x0F000000, "Tables", 3, kSystemFlags},
        {0x0F000002, 0x0F000000, "Databases", 3, kSystemFlags},
        {0x0F000003, 0x0F000000, "Relationships", 3, kSystemFlags},
        {0x10000000, 0x0F000002, "MSysDb", 2, kSystemFlags},
        {std::int32_t(0x80000000), 0x0F000000, "DataAccessPages", 3, 0},
        {std::int32_t(0x80000001), 0x0F000000, "Forms", 3, 0},
        {std::int32_t(0x80000002), 0x0F000000, "Modules", 3, 0},
        {std::int32_t(0x80000003), 0x0F000000, "Reports", 3, 0},
        {std::int32_t(0x80000004), 0x0F000000, "Scripts", 3, 0},
        {std::int32_t(0x80000005), 0x0F000000, "SysRel", 3, 0},
    };
    return objects;
}

}  // namespace jet::system_tables
