#pragma once

// Values typed on jettool's command line, read as the column's type wants:
// numbers and money exactly (no binary rounding), dates as
// YYYY-MM-DD[ HH:MM:SS], "@null" for Null.

#include "jet/table_definition.h"
#include "jet/table_layout.h"
#include "jet/value.h"

#include <string>

namespace jettool {

jet::Value parseValue(const jet::Column& column, const std::string& text);

// "text(50)", "long", "autonumber", "currency", "decimal(18,4)", "datetime", "memo", "ole", ...
jet::NewColumn parseNewColumn(const std::string& name, const std::string& type);

// YYYY-MM-DD[ HH:MM:SS] as a Jet day number.
double parseJetDate(const std::string& text);

}  // namespace jettool
