#pragma once

// A row's values by column name rather than by position, for rows the engine
// reads (in its table's column order) and rows given to the writer.

#include "jet/database_writer.h"
#include "jet/table_definition.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

inline const jet::Value& valueOf(const jet::TableDef& table, const std::vector<jet::Value>& row,
                                 std::string_view column) {
    const jet::Column* found = table.findColumn(column);
    if (!found) throw std::invalid_argument("no column " + std::string(column) + " in " + table.name);
    return row.at(std::size_t(found - table.columns.data()));
}

inline jet::Value& valueOf(jet::ColumnValues& values, std::string_view column) {
    for (auto& [name, value] : values)
        if (name == column) return value;
    throw std::invalid_argument("no value for column " + std::string(column));
}

}  // namespace testing_support
