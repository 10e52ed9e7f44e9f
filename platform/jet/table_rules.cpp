/*
 * Reads the Required and allow-zero-length rules of a table's columns from its property blob in
 * the catalog, finds an enforced relationship involving the table, and checks rows against the
 * column rules. readTableRules scans the catalog's objects table for the table's row and the
 * relationship table for the first enforced relationship naming it. Both scans go through
 * scanTableRows, with decoders limited to the columns they need. checkColumnRules takes the
 * TableRules that readTableRules returns and matches rules to values by column position.
 */
#include "jet/table_rules.h"

#include "jet/format.h"
#include "jet/property_blob.h"
#include "jet/row_decoder.h"
#include "jet/table_scan.h"
#include "jet/text.h"
#include "jet/write_error.h"

namespace jet {
namespace {

namespace K = format::catalog;
namespace R = format::relationship;

// Marks the given columns in a mask by their position in table.columns. Each non-null pointer must
// point into that vector; null pointers are skipped, so columns that may be absent can be passed
// as found.
std::vector<bool> only(const TableDef& table, std::initializer_list<const Column*> columns) {
    std::vector<bool> wanted(table.columns.size(), false);
    for (const Column* c : columns)
        if (c) wanted[static_cast<std::size_t>(c - table.columns.data())] = true;
    return wanted;
}

std::size_t positionOf(const TableDef& table, const Column* c) {
    return static_cast<std::size_t>(c - table.columns.data());
}

// Yields null when the column is absent or its value holds another alternative, such as Null, so
// callers test the result before use.
template <class T> const T* as(const std::vector<Value>& row, const TableDef& table, const Column* c) {
    return c ? std::get_if<T>(&row[positionOf(table, c)]) : nullptr;
}

// The table's own property blob: in its catalog row, whose Id is its
// definition page.
std::vector<std::uint8_t> propertyBlobOf(Database& db, const TableDef& table) {
    const TableDef& objects = db.table(K::kObjectsTable);
    const Column* id = objects.findColumn("Id");
    const Column* type = objects.findColumn("Type");
    const Column* properties = objects.findColumn(K::kPropertiesColumn);
    if (!id || !type || !properties) return {};
    // Two decoders let each row's Id and Type be checked first, so the property blob is decoded
    // only for the matching row.
    RowDecoder keys(objects, db.pages(), only(objects, {id, type}));
    RowDecoder blob(objects, db.pages(), only(objects, {properties}));
    std::vector<Value> values;
    std::vector<std::uint8_t> found;
    scanTableRows(db.pages(), objects, [&](RowAddress, Bytes row) {
        keys.decode(row, values);
        const auto* objectId = as<std::int32_t>(values, objects, id);
        const auto* objectType = as<std::int16_t>(values, objects, type);
        if (!objectId || !objectType || *objectType != K::kTypeTable ||
            (std::uint32_t(*objectId) & K::kObjectIdPageMask) != table.definitionPage)
            return;
        blob.decode(row, values);
        // A later matching row replaces an earlier one. With no match, or with a catalog lacking
        // any of the three columns, the result is empty.
        if (const auto* bytes = as<Binary>(values, objects, properties)) found = *bytes;
    });
    return found;
}

std::string enforcedRelationshipOf(Database& db, const TableDef& table) {
    if (!db.hasTable(R::kTable)) return {};
    const TableDef& relationships = db.table(R::kTable);
    const Column* name = relationships.findColumn(R::kName);
    const Column* attributes = relationships.findColumn(R::kAttributes);
    const Column* referencing = relationships.findColumn(R::kReferencingTable);
    const Column* referenced = relationships.findColumn(R::kReferencedTable);
    // The name column is optional; without any of the other three, the table counts as being in no
    // enforced relationship.
    if (!attributes || !referencing || !referenced) return {};
    RowDecoder decoder(relationships, db.pages(), only(relationships, {name, attributes, referencing, referenced}));
    std::vector<Value> values;
    std::string found;
    const std::u16string wanted = fromUtf8(table.name);
    scanTableRows(db.pages(), relationships, [&](RowAddress, Bytes row) {
        decoder.decode(row, values);
        const auto* grbit = as<std::int32_t>(values, relationships, attributes);
        // Once a match is found, later rows are ignored, and rows with the not-enforced bit are
        // skipped.
        if (!found.empty() || !grbit || (*grbit & R::kNotEnforced)) return;
        const auto* from = as<std::u16string>(values, relationships, referencing);
        const auto* to = as<std::u16string>(values, relationships, referenced);
        // Either side naming the table counts, compared without letter case. A relationship with
        // no name is reported as "?", so a match always gives a non-empty result.
        if ((from && equalIgnoringCase(*from, wanted)) || (to && equalIgnoringCase(*to, wanted))) {
            const auto* relationName = as<std::u16string>(values, relationships, name);
            found = relationName && !relationName->empty() ? toUtf8(*relationName) : "?";
        }
    });
    return found;
}

}  // namespace

TableRules readTableRules(Database& db, const TableDef& table) {
    TableRules rules;
    rules.columns.resize(table.columns.size());
    for (const PropertyGroup& group : parsePropertyBlob(propertyBlobOf(db, table))) {
        // Groups without a column name hold table-level properties, and groups naming a column the
        // table lacks are skipped.
        if (group.column.empty()) continue;
        const Column* c = table.findColumn(group.column);
        if (!c) continue;
        ColumnRule& rule = rules.columns[positionOf(table, c)];
        // A property absent from the group leaves the default: not required, and zero-length
        // allowed.
        rule.required = group.flag(format::property_blob::kRequired, rule.required);
        rule.allowsZeroLength = group.flag(format::property_blob::kAllowZeroLength, rule.allowsZeroLength);
    }
    rules.enforcedRelationship = enforcedRelationshipOf(db, table);
    // Jet keeps an index for each side of an enforced relationship.
    if (rules.enforcedRelationship.empty())
        for (const LogicalIndex& index : table.indexes)
            if (index.foreignKeyOtherTable != 0 || index.kind == format::index_kind::kForeignKey) {
                // With no match in the relationships table, a foreign-key index marks the table,
                // and that index's name is reported.
                rules.enforcedRelationship = index.name;
                break;
            }
    return rules;
}

void checkColumnRules(const TableDef& table, const TableRules& rules, const std::vector<Value>& row,
                      const std::string& file) {
    // The loop stops at the shortest of the three vectors, so a row with fewer values than columns
    // is checked only as far as it goes.
    for (std::size_t i = 0; i < table.columns.size() && i < rules.columns.size() && i < row.size(); ++i) {
        const Column& c = table.columns[i];
        if (c.isAutoNumber() || c.type == format::column_type::kBoolean) continue;
        // Required is checked before zero length, so a Null in a Required column reports
        // RequiredValueMissing.
        if (rules.columns[i].required && isNull(row[i]))
            throw WriteRefused(ErrorKind::RequiredValueMissing,
                               "Column \"" + c.name + "\" of table \"" + table.name + "\" is Required: it needs a value",
                               {.file = file, .table = table.name, .name = c.name});
        // Only text values can be zero-length; a Null passes this check, so a Null in a text
        // column that is not Required is allowed.
        const auto* text = std::get_if<std::u16string>(&row[i]);
        if (!rules.columns[i].allowsZeroLength && text && text->empty())
            throw WriteRefused(ErrorKind::ZeroLengthText,
                               "Column \"" + c.name + "\" of table \"" + table.name +
                                   "\" does not allow a zero-length text",
                               {.file = file, .table = table.name, .name = c.name});
    }
}

}  // namespace jet
