// Table definitions as stored: columns (numbers, offsets, sizes, precision,
// sort order) and indexes (columns, direction, flags, kinds), checked against
// what other readers report for the fixture files.

#include "tests/support/shared_files.h"

#include "jet/database.h"
#include "jet/format.h"

#include <gtest/gtest.h>

namespace {

// "name PK UNIQUE IGNORENULLS REQUIRED FK (col, col DESC)" for each index, in
// the order the definition stores them.
std::string describeIndexes(const jet::TableDef& t) {
    // Logical indexes carry the name, the primary-key mark and the kind, while uniqueness, null
    // handling, required and column order come from the real index they point at through
    // realIndex, so one line mixes both sources.
    std::string out;
    for (const auto& index : t.indexes) {
        const jet::RealIndex& real = t.realIndexes[index.realIndex];
        out += index.name;
        if (index.isPrimaryKey()) out += " PK";
        if (real.isUnique()) out += " UNIQUE";
        if (real.ignoresNulls()) out += " IGNORENULLS";
        if (real.isRequired()) out += " REQUIRED";
        if (index.kind == jet::format::index_kind::kForeignKey) out += " FK";
        out += " (";
        for (std::size_t i = 0; i < real.columns.size(); ++i) {
            // Columns are matched by stored number rather than by position, because numbers can
            // have gaps (delcol keeps 0, 2, 3, 5). The ", " prefix depends on the position i in
            // the real index, so the first column gets none.
            for (const auto& c : t.columns)
                if (c.number == real.columns[i].columnNumber) out += (i ? ", " : "") + c.name;
            if (!real.columns[i].ascending) out += " DESC";
        }
        out += "); ";
    }
    return out;
}

// Each case opens its fixture afresh and compares the whole string, so a wrong order, flag or
// column fails the case. An empty string means the table stores no index, as for t_alltypes.
TEST(JetTableDefinition, IndexesAsOtherReadersReportThem) {
    struct Case {
        const char* file;
        const char* table;
        const char* indexes;
    };
    const Case cases[] = {
        {"compidx", "Table1", "CD_AGENTE (CD_AGENTE DESC); "},
        {"idxprops", "TableIgnoreNulls2",
         "DataIndex IGNORENULLS (data1, data2); PrimaryKey PK UNIQUE REQUIRED (row); "},
        {"idxprops", "TableUnique2_temp", "DataIndex UNIQUE (data1, data2); PrimaryKey PK UNIQUE REQUIRED (row); "},
        {"index2000", "Table1",
         "id (id); PrimaryKey PK UNIQUE REQUIRED (id); Table2Table1 FK (otherfk1); Table3Table1 FK (otherfk2); "},
        {"index2000", "Table2", ".rC UNIQUE REQUIRED FK (id); id (id); PrimaryKey PK UNIQUE REQUIRED (id); "},
        {"delcol", "Table1", "id (id); id2 (id2); "},
        {"alltypes", "t_alltypes", ""},
    };
    for (const auto& c : cases) {
        jet::Database db = jet::Database::open(testing_support::fixture(std::string(c.file) + ".mdb"));
        EXPECT_EQ(describeIndexes(db.table(c.table)), c.indexes) << c.file << "/" << c.table;
    }
}

TEST(JetTableDefinition, ColumnsKeepTheirStoredPlaces) {
    jet::Database db = jet::Database::open(testing_support::fixture("delcol.mdb"));
    const jet::TableDef& t = db.table("Table1");
    ASSERT_EQ(t.columns.size(), 4u);
    std::vector<int> numbers;
    for (const auto& c : t.columns) numbers.push_back(c.number);
    EXPECT_EQ(numbers, (std::vector<int>{0, 2, 3, 5}));  // gaps left by deleted columns
    EXPECT_EQ(t.varColumnSlots, 3);
}

TEST(JetTableDefinition, LedgerColumnsTypesAndSortOrder) {
    jet::Database db = jet::Database::open(testing_support::fixture("tarv_prc.mdb"));
    const jet::TableDef& lodr = db.table("lodr");
    namespace C = jet::format::column_type;
    const jet::Column* contract = lodr.findColumn("合同号");
    ASSERT_NE(contract, nullptr);
    EXPECT_EQ(contract->type, C::kText);
    // The length is counted in bytes, two per stored character, so 50 characters give 100.
    EXPECT_EQ(contract->length, 100);       // 50 characters
    EXPECT_EQ(contract->collation, 2052);   // Chinese (PRC) sort order
    const jet::Column* rate = lodr.findColumn("汇率");
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(rate->type, C::kNumeric);
    // Numeric columns carry their own precision and scale: here 18 digits, 4 of them after the
    // point.
    EXPECT_EQ(rate->precision, 18);
    EXPECT_EQ(rate->scale, 4);
    EXPECT_TRUE(lodr.findColumn("ID")->isAutoNumber());
    EXPECT_EQ(lodr.findColumn("收入")->type, C::kCurrency);
    EXPECT_EQ(lodr.findColumn("日期")->type, C::kDateTime);
    // The owned-pages address must differ from a default RowAddress, that is, the definition
    // filled it in.
    EXPECT_NE(lodr.ownedPages, jet::RowAddress{});
}

}  // namespace

namespace {

// refresh() must update loaded definitions in place. The TableDef reference and Column pointer
// taken before it still point at the same objects afterwards, and reading through them still
// yields all 300 rows.
TEST(JetTableDefinition, DefinitionsStayValidAcrossARefresh) {
    jet::Database db = jet::Database::open(testing_support::fixture("tarv_pk.mdb"));
    const jet::TableDef& lodr = db.table("lodr");
    const jet::Column* contract = lodr.findColumn("合同号");
    const std::uint32_t rows = lodr.rowCount;
    db.refresh();
    EXPECT_EQ(&db.table("lodr"), &lodr);
    EXPECT_EQ(lodr.findColumn("合同号"), contract);
    EXPECT_EQ(contract->name, "合同号");
    EXPECT_EQ(lodr.rowCount, rows);
    EXPECT_EQ(db.readAll(lodr).size(), 300u);
}

}  // namespace
