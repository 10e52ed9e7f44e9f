// The statements the ledger issues, run over a real ledger file.

#include "fixture_paths.h"

#include "jet/statement.h"

#include <gtest/gtest.h>

namespace {

using Kind = jet::ParsedStatement::Kind;

struct ParseCase {
    const char* sql;
    Kind kind;
    const char* table;
    const char* column;
};

TEST(JetStatement, ParsesTheProgramsShapes) {
    const ParseCase cases[] = {
        {"select * from lodr", Kind::SelectAll, "lodr", ""},
        {"  SELECT * FROM [lodr];", Kind::SelectAll, "lodr", ""},
        {"select * from lodr where 合同号 = :p", Kind::SelectWhereEquals, "lodr", "合同号"},
        {"select * from [lodr] where [合同号]=:合同", Kind::SelectWhereEquals, "lodr", "合同号"},
        {"select * from [Order Details]", Kind::SelectAll, "Order Details", ""},
        {"delete * from lodr", Kind::DeleteAll, "lodr", ""},
        {"Delete From lodr", Kind::DeleteAll, "lodr", ""},
        {"select sum(数量1) as 合计1 from lodr group by n", Kind::SelectGroupSum, "lodr", "数量1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        const auto parsed = jet::parseStatement(c.sql);
        EXPECT_EQ(parsed.kind, c.kind);
        EXPECT_EQ(parsed.table, c.table);
        EXPECT_EQ(parsed.column, c.column);
    }
}

TEST(JetStatement, RefusesOtherShapes) {
    for (const char* sql : {"", "select 合同号 from lodr", "select * from lodr where 合同号 = 'x'",
                            "select * from lodr where a = :p or 1=1", "drop table lodr",
                            "select * from lodr; delete * from lodr", "select * from [lodr",
                            "select * from lodr order by 日期"}) {
        SCOPED_TRACE(sql);
        try {
            jet::parseStatement(sql);
            ADD_FAILURE() << "accepted";
        } catch (const jet::Error& e) {
            EXPECT_NE(std::string(e.what()).find(jet::statement_message::kUnsupported), std::string::npos);
        }
    }
}

class JetStatementRun : public ::testing::Test {
protected:
    jet::Database db = jet::Database::open(jet_test::fixture("tarv_plain"));

    std::string failure(const char* sql, const jet::StatementParameters& parameters = {}) {
        try {
            jet::runQuery(db, sql, parameters);
        } catch (const jet::Error& e) {
            return e.what();
        }
        return "(ran)";
    }
};

TEST_F(JetStatementRun, WhereComparesTextIgnoringCase) {
    const auto result = jet::runQuery(db, "select * from [new] where us = :name", {{"NAME", std::u16string(u"ADMIN")}});
    ASSERT_EQ(result.rows.size(), 1u);
    EXPECT_EQ(result.rows[0].values[1], jet::Value(std::u16string(u"secret")));
    EXPECT_EQ(result.baseTable, "new");
}

TEST_F(JetStatementRun, WhereFindsEveryRowOfAContract) {
    const auto all = jet::runQuery(db, "select * from lodr", {});
    ASSERT_EQ(all.rows.size(), 60u);
    const jet::Value contract = all.rows[0].values[0];
    std::size_t expected = 0;
    for (const auto& row : all.rows) expected += row.values[0] == contract;
    const auto some = jet::runQuery(db, "select * from lodr where 合同号 = :p", {{"p", contract}});
    EXPECT_EQ(some.rows.size(), expected);
    EXPECT_GT(expected, 1u);
    for (const auto& row : some.rows) EXPECT_EQ(row.values[0], contract);
    // A value never becomes part of the statement: quotes in it are just text.
    EXPECT_TRUE(jet::runQuery(db, "select * from lodr where 合同号 = :p", {{"p", std::u16string(u"x' or '1'='1")}}).rows.empty());
}

TEST_F(JetStatementRun, FailsAsTheDatabaseWould) {
    EXPECT_EQ(failure("select sum(数量1) as 合计1 from lodr group by n"), jet::statement_message::kMissingParameter);
    EXPECT_EQ(failure("select * from lodr where 合同号 = :p"), jet::statement_message::kMissingParameter);
    EXPECT_EQ(failure("select * from lodr where nosuch = :p", {{"p", std::int32_t(1)}}),
              jet::statement_message::kMissingParameter);
    EXPECT_EQ(failure("select * from nosuch"), jet::statement_message::tableNotFound("nosuch"));
}

TEST_F(JetStatementRun, DeleteListsEveryRowWithItsAddress) {
    const auto rows = jet::rowsToDelete(db, "delete * from lodr", {});
    EXPECT_EQ(rows.baseTable, "lodr");
    ASSERT_EQ(rows.rows.size(), 60u);
    EXPECT_NE(rows.rows[0].address, rows.rows[1].address);
}

}  // namespace

namespace {

TEST(JetReadRow, ReadsByAddressAndRefusesAMissingRow) {
    jet::Database db = jet::Database::open(jet_test::fixture("tarv_plain"));
    const jet::TableDef& users = db.table("new");
    const auto rows = db.readAll(users);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(db.readRow(users, rows.back().address), rows.back().values);
    jet::RowAddress beyond = rows.back().address;
    beyond.row = 200;
    EXPECT_THROW(db.readRow(users, beyond), jet::Error);
}

}  // namespace
