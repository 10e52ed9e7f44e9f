#pragma once

#include "data/database_port.h"
#include "data/field.h"

namespace data {

// The data layer's name of a field kind, as type-mismatch messages give it.
QString fieldKindName(FieldKind kind);

// Whether a persistent field of `kind` may show a column of `type`.
bool fieldAcceptsColumn(FieldKind kind, ColumnType type);

// The kind of field made for a column when a dataset has no persistent fields.
FieldKind fieldKindForColumn(ColumnType type);

// A column's value as a field of `kind` holds it (a floating-point column
// behind a decimal field becomes four-decimal fixed point, for one).
Value toFieldValue(FieldKind kind, const Value& columnValue);

// Whether a stored value equals a sought one by the database's equality for
// its kind: text ignoring letter case, numbers by value. Throws Error when
// the sought value cannot be compared with the column's kind.
bool valuesMatch(FieldKind kind, const Value& stored, const Value& sought, bool partialKey);

}  // namespace data
