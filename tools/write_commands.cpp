// jettool's subcommands that create and change databases, and its check.

#include "tools/command.h"
#include "tools/ledger_demo.h"
#include "tools/value_parsing.h"

#include "jet/database_creator.h"
#include "jet/database_writer.h"
#include "jet/table_check.h"

#include <iostream>
#include <stdexcept>

namespace jettool {
namespace {

// Only PAGE:ROW with nothing after it is accepted: any trailing character fills extra, making the
// count 3; a row above 255 is refused as well.
jet::RowAddress parseAddress(const std::string& text) {
    unsigned page = 0, row = 0;
    char extra = 0;
    if (std::sscanf(text.c_str(), "%u:%u%c", &page, &row, &extra) != 2 || row > 255)
        throw std::runtime_error("'" + text + "' is not a row address (PAGE:ROW)");
    return {page, static_cast<std::uint16_t>(row)};
}

// COLUMN=VALUE arguments, each value read as its column's type.
jet::ColumnValues parseAssignments(const jet::TableDef& table, std::vector<std::string>::const_iterator from,
                                   std::vector<std::string>::const_iterator to) {
    // Splits at the first '=', so a value may itself contain '='; each name must be a column of
    // the table, and the pairs keep their command-line order, duplicates included.
    jet::ColumnValues values;
    for (auto it = from; it != to; ++it) {
        const auto eq = it->find('=');
        if (eq == std::string::npos) throw std::runtime_error("'" + *it + "' is not COLUMN=VALUE");
        const std::string name = it->substr(0, eq);
        const jet::Column* column = table.findColumn(name);
        if (!column) throw std::runtime_error("table " + table.name + " has no column " + name);
        values.emplace_back(name, parseValue(*column, it->substr(eq + 1)));
    }
    return values;
}

// Prints each problem that checkDatabase reports and returns 1, or prints ok and returns 0; a
// wrong argument count returns 2 without a message.
int check(const std::vector<std::string>& args) {
    if (args.size() != 1) return 2;
    auto db = jet::Database::open(args[0]);
    const auto problems = jet::checkDatabase(db);
    for (const auto& p : problems) std::cout << p << '\n';
    if (!problems.empty()) return 1;
    std::cout << "ok\n";
    return 0;
}

int insert(const std::vector<std::string>& args) {
    if (args.size() < 2) return 2;
    jet::DatabaseWriter writer(args[0]);
    const auto& table = writer.database().table(args[1]);
    // The new row's address is printed as PAGE:ROW, the form that update and delete take.
    const auto at = writer.insertRow(args[1], parseAssignments(table, args.begin() + 2, args.end()));
    std::cout << at.page << ':' << at.row << '\n';
    return 0;
}

int update(const std::vector<std::string>& args) {
    if (args.size() < 3) return 2;
    jet::DatabaseWriter writer(args[0]);
    const auto& table = writer.database().table(args[1]);
    const auto at = parseAddress(args[2]);
    const auto changes = parseAssignments(table, args.begin() + 3, args.end());
    // The row's current values are read first and passed in along with the changes, which list
    // only the columns named on the command line.
    writer.updateRow(args[1], at, writer.database().readRow(table, at), changes);
    return 0;
}

int remove(const std::vector<std::string>& args) {
    if (args.size() != 3) return 2;
    jet::DatabaseWriter writer(args[0]);
    const auto& table = writer.database().table(args[1]);
    const auto at = parseAddress(args[2]);
    writer.deleteRow(args[1], at, writer.database().readRow(table, at));
    return 0;
}

// create FILE [TABLE COLUMN:TYPE... [+index NAME:COL,COL[:primary|:unique]]...]...
// A word without ':' starts the next table.
int create(const std::vector<std::string>& args) {
    if (args.empty()) return 2;
    jet::DatabaseCreator creator(args[0]);
    std::vector<jet::NewTable> tables;
    // Words are read in order: +index attaches to the latest table, a word with ':' adds a column
    // to it, and any other word opens a new table; a column or index before any table returns 2.
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "+index") {
            if (tables.empty() || ++i >= args.size()) return 2;
            const std::string& indexArg = args[i];
            const auto c1 = indexArg.find(':');
            if (c1 == std::string::npos) return 2;
            jet::NewIndex index;
            index.name = indexArg.substr(0, c1);
            std::string rest = indexArg.substr(c1 + 1);
            const auto c2 = rest.find(':');
            // The kind is whatever follows a second ':'; a kind other than primary or unique sets
            // neither flag.
            const std::string kind = c2 == std::string::npos ? "" : rest.substr(c2 + 1);
            rest = rest.substr(0, c2);
            // Splits the column list on commas; an empty list or ",," yields empty names that are
            // passed on unchanged.
            for (std::size_t p = 0; p <= rest.size();) {
                const auto comma = rest.find(',', p);
                index.columns.push_back(rest.substr(p, comma - p));
                if (comma == std::string::npos) break;
                p = comma + 1;
            }
            index.primaryKey = kind == "primary";
            index.unique = kind == "unique";
            tables.back().indexes.push_back(index);
        } else if (const auto colon = a.find(':'); colon == std::string::npos) {
            tables.emplace_back().name = a;
        } else {
            if (tables.empty()) return 2;
            tables.back().columns.push_back(parseNewColumn(a.substr(0, colon), a.substr(colon + 1)));
        }
    }
    // Tables reach the creator only after every word has been parsed, so a malformed argument
    // returns 2 before any table is added.
    for (const auto& t : tables) creator.addTable(t);
    creator.commit();
    return 0;
}

int demo(const std::vector<std::string>& args) {
    if (args.size() != 1) return 2;
    createDemoDatabase(args[0]);
    return 0;
}

// Constructing the array's elements registers all six subcommands.
const RegisterCommand registered[] = {
    RegisterCommand({"check", "FILE", check}),
    RegisterCommand({"insert", "FILE TABLE [COLUMN=VALUE]...", insert}),
    RegisterCommand({"update", "FILE TABLE PAGE:ROW [COLUMN=VALUE]...", update}),
    RegisterCommand({"delete", "FILE TABLE PAGE:ROW", remove}),
    RegisterCommand({"create", "FILE [TABLE COLUMN:TYPE... [+index NAME:COL,...[:primary|:unique]]]...", create}),
    RegisterCommand({"demo", "FILE", demo}),
};

}  // namespace
}  // namespace jettool
