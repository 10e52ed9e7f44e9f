// Every table of every Jet 4.0 fixture reads equal to the dump an independent
// reader made of it, except where that reader is known to be wrong: there the
// right value is stated.

#include "tests/platform/jet/named_values.h"
#include "tests/support/shared_files.h"
#include "tools/value_text.h"

#include "jet/database.h"
#include "jet/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

using testing_support::fixture;
using testing_support::fixturesDir;
using testing_support::readFile;

// Writes the header, then one CSV row per row in scan order, the format the expected files are
// compared in.
std::string dump(jet::Database& db, const std::string& tableName) {
    const jet::TableDef& table = db.table(tableName);
    std::ostringstream out;
    jettool::writeCsvHeader(out, table);
    db.scan(table, [&](const jet::RowAddress&, const std::vector<jet::Value>& values) {
        jettool::writeCsvRow(out, table, values);
    });
    return out.str();
}

// Splits a dump into records (a quoted cell may hold line breaks) of cells.
std::vector<std::vector<std::string>> records(const std::string& csv) {
    // Starts with one empty record; each line break opens another, so input ending in a line break
    // leaves one empty record at the end.
    std::vector<std::vector<std::string>> rows(1);
    std::string cell;
    bool quoted = false;
    for (char c : csv) {
        // Quote marks stay in the cell; a doubled quote toggles twice, leaving the state
        // unchanged.
        if (c == '"') quoted = !quoted;
        if (!quoted && c == ',') {
            rows.back().push_back(cell);
            cell.clear();
        } else if (!quoted && c == '\n') {
            rows.back().push_back(cell);
            cell.clear();
            rows.emplace_back();
        } else {
            cell.push_back(c);
        }
    }
    rows.pop_back();  // after the last line break
    return rows;
}

// Undoes records: commas between cells and a line break after each record, so joined(records(x))
// equals x for text that ends in a line break.
std::string joined(const std::vector<std::vector<std::string>>& rows) {
    std::string out;
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) out += (i ? "," : "") + row[i];
        out += '\n';
    }
    return out;
}

// Cells where the reference dump is wrong, with the true value.
struct Correction {
    const char* file;
    const char* table;
    // Index 0 of records is the header, so the first data row is 1.
    std::size_t row;  // data row, from 1, in physical order
    const char* column;
    std::string value;
    const char* reason;
};

// A quoted cell holding one NUL character, which the reference prints as an empty cell.
const std::string kLoneNul = std::string("\"") + '\0' + "\"";

const Correction kCorrections[] = {
    {"ormtest", "TestMerge1", 3, "FieldBinary", "\"000102030004\"", "the reference cuts binary at the first zero byte"},
    {"ormtest", "TestMerge1", 3, "FieldEnumString", kLoneNul, "the reference drops a lone U+0000 (C string)"},
    {"ormtest", "TestMerge1", 4, "FieldBinary", "\"FFC864321400\"", "the reference loses a trailing zero byte"},
    {"ormtest", "TestMerge2", 2, "FieldBinary", "\"000102030004\"", "the reference cuts binary at the first zero byte"},
    {"ormtest", "TestMerge2", 2, "FieldEnumString", kLoneNul, "the reference drops a lone U+0000 (C string)"},
    {"ormtest", "TestMerge2", 4, "FieldBinary", "\"000102030004\"", "the reference cuts binary at the first zero byte"},
    {"ormtest", "TestMerge2", 4, "FieldEnumString", kLoneNul, "the reference drops a lone U+0000 (C string)"},
    {"ormtest", "TestMerge2", 1, "FieldBinary", "\"FFC864321400\"", "the reference loses a trailing zero byte"},
    {"ormtest", "TestMerge2", 3, "FieldBinary", "\"FFC864321400\"", "the reference loses a trailing zero byte"},
};

// A hand-corrected file replaces the reference dump whole; otherwise the matching corrections are
// patched into single cells.
std::string expectedDump(const std::string& file, const std::string& table) {
    const auto dir = fixturesDir() / "expected" / file;
    // The reference cannot print dates before 1899-12-30 or after 4637.
    if (std::filesystem::exists(dir / (table + ".corrected.csv"))) return readFile(dir / (table + ".corrected.csv"));
    auto rows = records(readFile(dir / (table + ".csv")));
    for (const auto& fix : kCorrections) {
        if (file != fix.file || table != fix.table) continue;
        const auto& header = rows.at(0);
        // A column missing from the header yields header.size(), and at() then throws, failing the
        // test instead of writing out of range.
        const auto column = std::find(header.begin(), header.end(), fix.column) - header.begin();
        rows.at(fix.row).at(column) = fix.value;
    }
    return joined(rows);
}

struct DumpCase {
    std::string file, table;
};

// Each folder under expected is a fixture name and each .csv file in it is a table; .corrected.
// files are skipped because expectedDump reads them in place of the plain dump.
std::vector<DumpCase> jet4Dumps() {
    std::vector<DumpCase> cases;
    for (const auto& dir : std::filesystem::directory_iterator(fixturesDir() / "expected")) {
        const std::string file = dir.path().filename().string();
        if (file == "nwind97" || file == "gbk97") continue;  // Jet 3: refused, see below
        for (const auto& csv : std::filesystem::directory_iterator(dir.path())) {
            const std::string name = csv.path().filename().string();
            if (csv.path().extension() != ".csv" || name.find(".corrected.") != std::string::npos) continue;
            cases.push_back({file, csv.path().stem().string()});
        }
    }
    // Sorting by file and table joined together keeps the order of cases fixed across runs.
    std::sort(cases.begin(), cases.end(), [](auto& a, auto& b) { return a.file + a.table < b.file + b.table; });
    return cases;
}

TEST(JetFixtureDump, EveryTableEqualsTheReferenceDump) {
    const auto cases = jet4Dumps();
    // A lower bound, so a missing or emptied fixture folder fails the test instead of passing with
    // nothing compared.
    ASSERT_GE(cases.size(), 35u);
    // Each fixture is opened once and kept open for all of its tables.
    std::map<std::string, jet::Database> open;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file + "/" + c.table);
        auto it = open.find(c.file);
        if (it == open.end()) it = open.emplace(c.file, jet::Database::open(fixture(std::string(c.file) + ".mdb"))).first;
        const std::string actual = dump(it->second, c.table);
        std::string expected = expectedDump(c.file, c.table);
        if (c.file == "overflow") {
            // We follow moved rows to their data and so keep the rows' own
            // order; the reference lists moved rows where their copies lie.
            auto sorted = [](std::string text) {
                auto rows = records(text);
                // The header record stays first; only data rows are sorted, so row order is
                // ignored but every cell still must match.
                std::sort(rows.begin() + 1, rows.end());
                return joined(rows);
            };
            EXPECT_EQ(sorted(actual), sorted(expected));
            continue;
        }
        EXPECT_EQ(actual, expected);
    }
}

TEST(JetFixtureDump, MovedRowsKeepTheirPlace) {
    jet::Database db = jet::Database::open(fixture("overflow.mdb"));
    const auto rows = db.readAll(db.table("Table1"));
    ASSERT_EQ(rows.size(), 7u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        std::string any;
        // The last text value of the row is kept; its first four characters must be "row" plus the
        // row's number from 1.
        for (const auto& v : rows[i].values)
            if (auto* text = std::get_if<std::u16string>(&v)) any = jet::toUtf8(*text);
        EXPECT_EQ(any.substr(0, 4), "row" + std::to_string(i + 1)) << "row " << i;
    }
}

TEST(JetFixtureDump, ZeroLengthTextIsNotNull) {
    jet::Database db = jet::Database::open(fixture("tarv_plain.mdb"));
    const auto& users = db.table("new");
    const auto rows = db.readAll(users);
    ASSERT_EQ(rows.size(), 4u);
    const auto column = [&](std::size_t row, const char* name) { return testing_support::valueOf(users, rows[row].values, name); };
    // An empty string and Null are told apart.
    EXPECT_EQ(column(1, "pw"), jet::Value(std::u16string()));  // Guest: ""
    EXPECT_TRUE(jet::isNull(column(3, "pw")));                 // nopass: Null
    EXPECT_EQ(column(2, "us"), jet::Value(u"张三"));
}

}  // namespace

namespace {

// The RowSet from readRows must hold the same addresses and values, in the same order, as readAll
// for every table of these fixtures.
TEST(JetFixtureDump, RowSetHoldsTheSameValues) {
    for (const char* file : {"alltypes", "ormtest", "wide", "numeric", "types2003", "overflow", "delcol"}) {
        jet::Database db = jet::Database::open(fixture(std::string(file) + ".mdb"));
        for (const auto& name : db.tableNames()) {
            SCOPED_TRACE(std::string(file) + "/" + name);
            const jet::TableDef& table = db.table(name);
            const auto expected = db.readAll(table);
            const jet::RowSet rows = db.readRows(table);
            ASSERT_EQ(rows.size(), expected.size());
            for (std::size_t i = 0; i < rows.size(); ++i) {
                EXPECT_EQ(rows.address(i), expected[i].address);
                EXPECT_EQ(rows.values(i), expected[i].values) << "row " << i;
            }
        }
    }
}

}  // namespace
