// The statements the ledger issues, run over a real ledger file.

#include "tests/platform/jet/named_values.h"
#include "tests/support/shared_files.h"

#include "jet/statement.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

namespace {

using Kind = jet::ParsedStatement::Kind;

// One accepted statement and what the parser must extract from it: the kind, the table named with
// brackets removed, and the column compared or summed, or empty when there is none.
struct ParseCase {
    const char* sql;
    Kind kind;
    const char* table;
    const char* column;
};

TEST(JetStatement, ParsesTheProgramsShapes) {
    // Letter case, spaces, a trailing semicolon, square brackets and parameter names such as :合同
    // may vary without changing the result.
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
    // SCOPED_TRACE names the failing statement, since the cases share one test.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        const auto parsed = jet::parseStatement(c.sql);
        EXPECT_EQ(parsed.kind, c.kind);
        EXPECT_EQ(parsed.table, c.table);
        EXPECT_EQ(parsed.column, c.column);
    }
}

TEST(JetStatement, RefusesOtherShapes) {
    // Each string falls outside the accepted shapes. It has a column list, a literal in place of a
    // parameter, an extra condition, another verb, two statements, an unclosed bracket or an
    // ordering. Each must fail as Unsupported with the whole text as subject.
    for (const char* sql : {"", "select 合同号 from lodr", "select * from lodr where 合同号 = 'x'",
                            "select * from lodr where a = :p or 1=1", "drop table lodr",
                            "select * from lodr; delete * from lodr", "select * from [lodr",
                            "select * from lodr order by 日期"}) {
        SCOPED_TRACE(sql);
        try {
            jet::parseStatement(sql);
            ADD_FAILURE() << "accepted";
        } catch (const jet::StatementError& e) {
            EXPECT_EQ(e.reason(), jet::StatementError::Reason::Unsupported);
            EXPECT_EQ(e.subject(), sql);
        }
    }
}

class JetStatementRun : public ::testing::Test {
protected:
    // Opened from the fixture for each test; the runs here only read.
    jet::Database db = jet::Database::open(testing_support::fixture("tarv_plain.mdb"));

    // The reason and subject of the refusal, or nothing when it ran.
    std::optional<std::pair<jet::StatementError::Reason, std::string>> failure(
        const char* sql, const jet::StatementParameters& parameters = {}) {
        // Returns the reason and subject of a StatementError, or nullopt when runQuery returned
        // normally. Any other exception reaches the test unchanged.
        try {
            jet::runQuery(db, sql, parameters);
        } catch (const jet::StatementError& e) {
            return std::pair(e.reason(), e.subject());
        }
        return std::nullopt;
    }
};

TEST_F(JetStatementRun, WhereComparesTextIgnoringCase) {
    // The parameter is given as NAME while the statement says :name, and the value ADMIN must find
    // the single row whose us column matches it when case is ignored.
    const auto result = jet::runQuery(db, "select * from [new] where us = :name", {{"NAME", std::u16string(u"ADMIN")}});
    ASSERT_EQ(result.rows.size(), 1u);
    EXPECT_EQ(testing_support::valueOf(db.table("new"), result.rows[0].values, "pw"), jet::Value(std::u16string(u"secret")));
    EXPECT_EQ(result.baseTable, "new");
}

TEST_F(JetStatementRun, WhereFindsEveryRowOfAContract) {
    const auto all = jet::runQuery(db, "select * from lodr", {});
    ASSERT_EQ(all.rows.size(), 60u);
    const auto contractOf = [&](const jet::Row& row) { return testing_support::valueOf(db.table("lodr"), row.values, "合同号"); };
    // The first row's contract is the value searched for.
    const jet::Value contract = contractOf(all.rows[0]);
    // The expected count comes from scanning all 60 rows with the same equality, so it does not
    // depend on how the fixture's contracts are spread. EXPECT_GT then makes sure the contract
    // appears more than once.
    std::size_t expected = 0;
    for (const auto& row : all.rows) expected += contractOf(row) == contract;
    const auto some = jet::runQuery(db, "select * from lodr where 合同号 = :p", {{"p", contract}});
    EXPECT_EQ(some.rows.size(), expected);
    EXPECT_GT(expected, 1u);
    for (const auto& row : some.rows) EXPECT_EQ(contractOf(row), contract);
    // A value never becomes part of the statement: quotes in it are just text.
    EXPECT_TRUE(jet::runQuery(db, "select * from lodr where 合同号 = :p", {{"p", std::u16string(u"x' or '1'='1")}}).rows.empty());
}

TEST_F(JetStatementRun, FailsAsTheDatabaseWould) {
    using Reason = jet::StatementError::Reason;
    using Failure = std::pair<Reason, std::string>;
    // An unbound word in group by, a parameter with no value and an unknown column all fail as a
    // missing parameter whose subject is that word.
    EXPECT_EQ(failure("select sum(数量1) as 合计1 from lodr group by n"), Failure(Reason::MissingParameter, "n"));
    EXPECT_EQ(failure("select * from lodr where 合同号 = :p"), Failure(Reason::MissingParameter, "p"));
    EXPECT_EQ(failure("select * from lodr where nosuch = :p", {{"p", std::int32_t(1)}}),
              Failure(Reason::MissingParameter, "nosuch"));
    EXPECT_EQ(failure("select * from nosuch"), Failure(Reason::TableNotFound, "nosuch"));
    // runQuery refuses a delete as Unsupported; the rows a delete would remove are listed by
    // rowsToDelete instead.
    EXPECT_EQ(failure("delete * from lodr"), Failure(Reason::Unsupported, "delete * from lodr"));
}

TEST_F(JetStatementRun, DeleteListsEveryRowWithItsAddress) {
    const auto rows = jet::rowsToDelete(db, "delete * from lodr", {});
    EXPECT_EQ(rows.baseTable, "lodr");
    ASSERT_EQ(rows.rows.size(), 60u);
    // Each listed row carries its own address, so a caller can delete the rows one by one.
    EXPECT_NE(rows.rows[0].address, rows.rows[1].address);
}

}  // namespace

namespace {

TEST(JetReadRow, ReadsByAddressAndRefusesAMissingRow) {
    jet::Database db = jet::Database::open(testing_support::fixture("tarv_plain.mdb"));
    const jet::TableDef& users = db.table("new");
    const auto rows = db.readAll(users);
    ASSERT_FALSE(rows.empty());
    // Reading by an address from readAll must give the same values that readAll returned.
    EXPECT_EQ(db.readRow(users, rows.back().address), rows.back().values);
    jet::RowAddress beyond = rows.back().address;
    // Row slot 200 on the last row's page must throw jet::Error rather than return a row.
    beyond.row = 200;
    EXPECT_THROW(db.readRow(users, beyond), jet::Error);
}

}  // namespace
