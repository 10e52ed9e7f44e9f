#pragma once

// Between the file engine's values and the data layer's. Only the Jet
// provider includes this (and through it the engine's headers).

#include "data/database_port.h"
#include "jet/table_definition.h"
#include "jet/value.h"

namespace data {

ColumnInfo columnInfoOf(const jet::Column& column);

// A stored value as the data layer holds it: whole numbers of up to 32 bits
// as int32, currency and decimals as four-decimal Bcd (a decimal with more
// places is rounded half away from zero; one too large becomes a double),
// text as QString, GUIDs as their "{...}" text.
Value fromJet(const jet::Value& value);

// A value for a column, in the engine's type for it. Throws Error when the
// value does not suit the column or lies outside its range.
jet::Value toJet(const Value& value, const jet::Column& column);

// A parameter's value where no column says its type.
jet::Value parameterToJet(const Value& value);

}  // namespace data
