#pragma once

// A small statement runner over one database. It runs these shapes, and
// nothing else:
//   select * from T
//   select * from T where C = :p        (the value only as a parameter)
//   delete * from T                     (also "delete from T")
//   select sum(C) as A from T group by G
// Names may be written in brackets ([Order Details]); keywords and names
// ignore letter case. Anything else is refused with a StatementError, whose
// reason lets the layer above word the refusal for its users.

#include "jet/database.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace jet {

// Parameter values by name (without the colon), UTF-8.
using StatementParameters = std::vector<std::pair<std::string, Value>>;

struct ParsedStatement {
    enum class Kind { SelectAll, SelectWhereEquals, DeleteAll, SelectGroupSum };
    Kind kind = Kind::SelectAll;
    std::string table;
    std::string column;     // where: the compared column; group sum: the summed column
    std::string parameter;  // where: the parameter's name
    std::string alias;      // group sum: the result column's name
    std::string groupBy;    // group sum
};

// Throws Error for a statement of any other shape.
ParsedStatement parseStatement(std::string_view sql);

struct ResultColumn {
    std::string name;
    const Column* source = nullptr;  // the table's column, or nullptr for a computed one
};

struct QueryResult {
    std::vector<ResultColumn> columns;
    std::vector<Row> rows;  // computed results carry no address
    std::string baseTable;  // the table rows can be written back to, or empty
};

// Runs a row-returning statement over the whole table.
QueryResult runQuery(Database& db, std::string_view sql, const StatementParameters& parameters);

// For "delete * from T": the table and every row it would delete, as read;
// the writer deletes them.
QueryResult rowsToDelete(Database& db, std::string_view sql, const StatementParameters& parameters);

// Equality as a where clause tests it: Null equals nothing, text ignores
// letter case, numbers compare by value whatever their type.
bool statementValuesEqual(const Value& stored, const Value& wanted);

// A statement refused. As the database does, a name that is no column of the
// table is taken for a parameter, and then reported as one without a value.
class StatementError : public Error {
public:
    enum class Reason {
        Unsupported,       // subject: the statement
        MissingParameter,  // subject: the parameter's (or unknown column's) name
        TableNotFound,     // subject: the table's name
    };
    StatementError(Reason reason, std::string subject);

    Reason reason() const { return reason_; }
    const std::string& subject() const { return subject_; }

private:
    Reason reason_;
    std::string subject_;
};

}  // namespace jet
