// The reading subcommands: tables, schema, dump.

#include "tools/command.h"
#include "tools/value_text.h"

#include "jet/database.h"
#include "jet/format.h"

#include <cstdio>
#include <iostream>
#include <sstream>
#include <stdexcept>

namespace jettool {
namespace {

// Prints the subcommand's own usage line and returns 2, the same exit code main gives for an
// unknown command.
int wrongArguments(const char* name, const char* expected) {
    std::cerr << "usage: jettool " << name << ' ' << expected << '\n';
    return 2;
}

int tables(const std::vector<std::string>& args) {
    if (args.size() != 1) return wrongArguments("tables", "FILE");
    jet::Database db = jet::Database::open(args[0]);
    for (const auto& name : db.tableNames()) std::cout << name << '\n';
    return 0;
}

// Text is sized in characters, its byte length halved because each character takes two bytes, so a
// length of 100 shows (50); Binary is sized in bytes and Numeric as (precision,scale).
std::string typeWithSize(const jet::Column& c) {
    namespace C = jet::format::column_type;
    std::ostringstream text;
    text << jet::columnTypeName(c.type);
    if (c.type == C::kText) text << '(' << c.length / 2 << ')';  // stored as UCS-2
    if (c.type == C::kBinary) text << '(' << c.length << ')';
    if (c.type == C::kNumeric) text << '(' << int(c.precision) << ',' << int(c.scale) << ')';
    return text.str();
}

// Prints the table line, then each column with its number, type and storage, then each index; the
// unique, ignore nulls and required flags come from the real index that the logical index points
// to.
int schema(const std::vector<std::string>& args) {
    if (args.size() != 2) return wrongArguments("schema", "FILE TABLE");
    jet::Database db = jet::Database::open(args[0]);
    const jet::TableDef& t = db.table(args[1]);
    std::cout << "table " << t.name << ": definition page " << t.definitionPage << ", " << t.rowCount
              << " rows, last autonumber " << t.lastAutoNumber << '\n';
    for (const auto& c : t.columns) {
        std::cout << "  column " << c.number << ' ' << c.name << ' ' << typeWithSize(c);
        if (c.isAutoNumber()) std::cout << " autonumber";
        std::cout << (c.isFixed() ? " fixed" : " variable") << '\n';
    }
    for (const auto& index : t.indexes) {
        const jet::RealIndex& real = t.realIndexes[index.realIndex];
        std::cout << "  index " << index.name;
        if (index.isPrimaryKey()) std::cout << " primary key";
        if (real.isUnique()) std::cout << " unique";
        if (real.ignoresNulls()) std::cout << " ignore nulls";
        if (real.isRequired()) std::cout << " required";
        if (index.kind == jet::format::index_kind::kForeignKey) std::cout << " foreign key";
        std::cout << " (";
        for (std::size_t i = 0; i < real.columns.size(); ++i) {
            const std::uint16_t number = real.columns[i].columnNumber;
            // Linear search by column number; if none matches, column stays null and the index
            // column prints in the # form below.
            const jet::Column* column = nullptr;
            for (const auto& c : t.columns)
                if (c.number == number) column = &c;
            std::cout << (i ? ", " : "");
            if (column)
                std::cout << column->name;
            else
                std::cout << '#' << number;  // a column the definition does not list
            std::cout << (real.columns[i].ascending ? "" : " desc");
        }
        std::cout << ")\n";
    }
    return 0;
}

// Writes the whole table as CSV to standard output; the header goes through std::cout and is
// flushed before rows go out through fwrite, so the two streams cannot interleave out of order.
int dump(const std::vector<std::string>& args) {
    if (args.size() != 2) return wrongArguments("dump", "FILE TABLE");
    jet::Database db = jet::Database::open(args[0]);
    const jet::TableDef& table = db.table(args[1]);
    // A scan reads each page once: a few cached pages, reused, are enough
    // (fresh memory for every page costs more than reading it).
    constexpr std::size_t kScanCachePages = 64;
    db.pages().setCacheCapacity(kScanCachePages);
    writeCsvHeader(std::cout, table);
    std::cout.flush();
    // Rows go out in large blocks, straight to the file descriptor's stream.
    constexpr std::size_t kBlock = 1 << 20;
    std::string block;
    // The extra 4096 bytes of room let the row that crosses kBlock usually fit without growing the
    // buffer before emit empties it.
    block.reserve(kBlock + 4096);
    const auto emit = [&] {
        if (std::fwrite(block.data(), 1, block.size(), stdout) != block.size())
            throw std::runtime_error("cannot write the dump");
        block.clear();
    };
    // Rows accumulate in block and are written whenever it reaches 1 MiB; the last partial block
    // is written after the scan, and a failed write or final flush throws, which main turns into
    // exit code 1.
    db.scan(table, [&](const jet::RowAddress&, const std::vector<jet::Value>& values) {
        appendCsvRow(block, table, values);
        if (block.size() >= kBlock) emit();
    });
    emit();
    if (std::fflush(stdout) != 0) throw std::runtime_error("cannot write the dump");
    return 0;
}

// Constructing these objects adds the three subcommands to the registry that main searches.
const RegisterCommand registerTables({"tables", "FILE", tables});
const RegisterCommand registerSchema({"schema", "FILE TABLE", schema});
const RegisterCommand registerDump({"dump", "FILE TABLE", dump});

}  // namespace
}  // namespace jettool
