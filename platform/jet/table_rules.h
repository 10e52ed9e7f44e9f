#pragma once

// The rules a table's rows must keep beyond their columns' types, as Jet
// keeps them: a column marked Required takes no Null, a text column that
// does not allow a zero-length string takes no "" (both from the table's
// property blob), and a table in a relationship that enforces referential
// integrity is written only by an engine that checks and cascades as Jet
// does, which this one does not: such a table is read, never written.

#include "jet/database.h"
#include "jet/value.h"

#include <string>
#include <vector>

namespace jet {

struct ColumnRule {
    bool required = false;
    bool allowsZeroLength = true;  // Jet's default when the property is absent
};

struct TableRules {
    std::vector<ColumnRule> columns;  // by position in TableDef::columns
    std::string enforcedRelationship;  // a relationship that keeps the table from being written; empty: none
};

// Reads the rules of `table` from the catalog's property blob and from the
// relationships. FormatError when either is damaged.
TableRules readTableRules(Database& db, const TableDef& table);

// WriteRefused (RequiredValueMissing or ZeroLengthText) when `row` (one value
// per column) breaks a column rule. AutoNumber and Yes/No columns always get
// a value and are not checked.
void checkColumnRules(const TableDef& table, const TableRules& rules, const std::vector<Value>& row,
                      const std::string& file);

}  // namespace jet
