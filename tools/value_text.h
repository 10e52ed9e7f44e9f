#pragma once

// Values written as text in the CSV form of the expected dumps: the notation
// of the common export tool (dates as "YYYY-MM-DD HH:MM:SS", money with four
// decimals, binary as upper-case hex, floats with 8 or 16 significant digits).

#include "jet/table_definition.h"
#include "jet/value.h"

#include <ostream>
#include <string>
#include <vector>

namespace jettool {

std::string dateText(double days);
std::string decimalText(const jet::Decimal& value);
std::string currencyText(jet::Currency value);
std::string guidText(const jet::Guid& value);

// One CSV cell of a column; an empty cell stands for Null, and also for a
// zero-length Text or Binary value (the export tool's convention).
std::string csvCell(const jet::Column& column, const jet::Value& value);

void writeCsvHeader(std::ostream& out, const jet::TableDef& table);
void writeCsvRow(std::ostream& out, const jet::TableDef& table, const std::vector<jet::Value>& values);
// The same row appended to `out`: for dumps of many rows, which reuse one buffer.
void appendCsvRow(std::string& out, const jet::TableDef& table, const std::vector<jet::Value>& values);

}  // namespace jettool
