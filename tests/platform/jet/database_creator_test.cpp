/*
 * Checks that databases written by jet::DatabaseCreator and jet::DatabaseWriter read back the same
 * through this engine, through jet::checkDatabase and through independent external readers run as
 * shell commands. Each test works in its own ScratchFolder, so the files it makes are its own.
 * Creation is also checked for what it leaves behind when it fails: an existing file keeps its
 * bytes, and a creator dropped without commit leaves nothing. Two larger tests push tables past
 * their small layouts, with thousands of indexed rows and long values up to chains of pages, then
 * delete rows and check that the file stays consistent.
 */
#include "jet/database_creator.h"
#include "jet/table_check.h"

#include "tests/platform/jet/independent_readers.h"
#include "tools/ledger_demo.h"
#include "tools/value_parsing.h"
#include "jet/text.h"
#include "tests/platform/jet/ledger_rows.h"
#include "tests/platform/jet/scratch_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using testing_support::mdbExportRowCount;
using testing_support::mdbReaderDump;

// Opens the file afresh, so the check sees only what reached the file; an empty list of problems
// means it is consistent.
std::vector<std::string> checkFile(const std::string& path) {
    auto db = jet::Database::open(path);
    return jet::checkDatabase(db);
}

TEST(DatabaseCreator, TheDemoDatabaseReadsTheSameEverywhere) {
    testing_support::ScratchFolder folder;
    const auto path = folder.file("tarv.mdb");
    jettool::createDemoDatabase(path);

    auto db = jet::Database::open(path);
    EXPECT_EQ(db.tableNames(), (std::vector<std::string>{"lodr", "new"}));
    const auto& lodr = db.table("lodr");
    ASSERT_EQ(db.readAll(lodr).size(), 20u);
    const auto first = db.readAll(lodr).front().values;
    EXPECT_EQ(first[0], jet::Value(std::u16string(u"HT2003-001")));
    EXPECT_EQ(std::get<jet::Decimal>(first[11]).scale, 4);
    EXPECT_EQ(jet::checkDatabase(db), std::vector<std::string>{});

    // Standard error is captured too, so a failing tool's message shows in the assertion output.
    const auto schema = testing_support::runCommand("mdb-schema '" + path + "' 2>&1");
    // Each line is a column name, three tabs and the type as the external tool prints it; only a
    // substring match is needed.
    for (const char* expected : {"[合同号]\t\t\tText (50)", "[卡号]\t\t\tText (10)", "[序号]\t\t\tText (5)",
                                 "[经手人]\t\t\tText (8)", "[日期]\t\t\tDateTime", "[数量1]\t\t\tLong Integer",
                                 "[收入]\t\t\tCurrency", "[汇率]\t\t\tNumeric (18, 4)", "[us]\t\t\tText (50)"})
        EXPECT_NE(schema.find(expected), std::string::npos) << expected << "\n" << schema;
    EXPECT_EQ(mdbExportRowCount(path, "lodr"), 20);
    // The whole export of the second table: a header line and one row with both cells quoted.
    EXPECT_EQ(testing_support::runCommand("mdb-export '" + path + "' new"), "us,pw\n\"demo\",\"demo\"\n");

    // The reader's JSON is searched for fragments, so key order beyond these fragments is not
    // fixed by the test.
    const auto js = mdbReaderDump(path);
    EXPECT_NE(js.find(R"({"table":"lodr","rowCount":20,"rows":[{"合同号":"HT2003-001","凭证号":"记字第1000号")"),
              std::string::npos) << js.substr(0, 400);
    EXPECT_NE(js.find(R"("汇率":"8.2765")"), std::string::npos) << js.substr(0, 400);
    EXPECT_NE(js.find(R"({"table":"new","rowCount":1,"rows":[{"us":"demo","pw":"demo"}]})"), std::string::npos) << js;
}

TEST(DatabaseCreator, NeverReplacesAnExistingFile) {
    testing_support::ScratchFolder folder;
    const auto path = folder.file("tarv.mdb");
    testing_support::writeBytes(path, {1, 2, 3});
    EXPECT_THROW(jettool::createDemoDatabase(path), jet::WriteRefused);
    EXPECT_EQ(testing_support::readBytes(path), (std::vector<std::uint8_t>{1, 2, 3}));
    // A single entry in the folder means no side file was left next to the original.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST(DatabaseCreator, AnUnfinishedCreationLeavesNoFile) {
    testing_support::ScratchFolder folder;
    const auto path = folder.file("tarv.mdb");
    {
        jet::DatabaseCreator creator(path);
        creator.addTable(jettool::ledgerTable());
        // The Text (10) column is given 13 characters, so the insert is refused while the creator
        // is still open.
        EXPECT_THROW(creator.insertRow("lodr", {{"卡号", std::u16string(u"much too long")}}), jet::WriteRefused);
    }
    // Leaving the scope without commit removes the half-made file, so the folder is empty.
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

// Enough rows that the page maps outgrow their inline bitmaps and the index
// trees grow several levels.
TEST(DatabaseCreator, LargeTablesWithIndexesStayConsistent) {
    const testing_support::NoDiskFlushes consistencyNotDurability;
    testing_support::ScratchFolder folder;
    const auto path = folder.file("big.mdb");
    testing_support::createIndexedLedger(path, 12000, {"合同号", "日期"});
    // More than 512 pages of 4096 bytes, over 2 MiB.
    EXPECT_GT(std::filesystem::file_size(path), 512u * 4096u);
    EXPECT_EQ(checkFile(path), std::vector<std::string>{});
    EXPECT_EQ(mdbExportRowCount(path, "lodr"), 12000);
    {
        jet::DatabaseWriter writer(path);
        auto& db = writer.database();
        const auto rows = db.readAll(db.table("lodr"));
        // Deletes every 40th row, indices 0, 40, …, 11960, which is 300 rows; the insert below
        // adds one, giving 12000 − 300 + 1 = 11701. Each deletion passes the row's values along
        // with its address.
        for (std::size_t i = 0; i < rows.size(); i += 40) writer.deleteRow("lodr", rows[i].address, rows[i].values);
        writer.insertRow("lodr", testing_support::ledgerRow(5));
    }
    EXPECT_EQ(checkFile(path), std::vector<std::string>{});
    EXPECT_EQ(mdbExportRowCount(path, "lodr"), 11701);
    EXPECT_NE(mdbReaderDump(path).find(R"({"table":"lodr","rowCount":11701,)"), std::string::npos);
}

}  // namespace

namespace {

// Memo and OLE values of every size: in the row, in one long-value row, and
// in chains of them; replaced and deleted values give their rows back.
TEST(LongValues, EverySizeReadsBackEverywhere) {
    testing_support::ScratchFolder folder;
    const auto path = folder.file("notes.mdb");
    jet::NewTable newTable;
    newTable.name = "notes";
    newTable.columns = {jettool::parseNewColumn("id", "long"), jettool::parseNewColumn("note", "memo"),
                    jettool::parseNewColumn("code", "text(5)"), jettool::parseNewColumn("picture", "ole")};
    {
        jet::DatabaseCreator creator(path);
        creator.addTable(newTable);
        // The table is created empty and committed; rows are added afterwards through a separate
        // writer.
        creator.commit();
    }
    // Builds n characters cycling through 20 code points from first; for 'a' that is a…t repeated.
    const auto text = [](std::size_t n, char16_t first) {
        std::u16string s;
        for (std::size_t i = 0; i < n; ++i) s += static_cast<char16_t>(first + i % 20);
        return s;
    };
    const std::size_t sizes[] = {10, 60, 200, 3000, 9000, 20000};
    jet::DatabaseWriter writer(path);
    auto& db = writer.database();
    std::vector<jet::RowAddress> rows;
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        jet::Binary picture(sizes[i]);
        for (std::size_t k = 0; k < picture.size(); ++k) picture[k] = static_cast<std::uint8_t>(k * 7 + i);
        // Latin text is stored compressed up to 1024 characters; CJK text never is.
        const std::u16string note = text(sizes[i], i % 2 ? u'a' : u'甲');
        rows.push_back(writer.insertRow("notes", {{"id", std::int32_t(i)}, {"note", note}, {"picture", picture}}));
        // Each row is read back by the address the insert returned, straight after the insert.
        const auto back = db.readRow(db.table("notes"), rows.back());
        EXPECT_EQ(back[1], jet::Value(note)) << sizes[i];
        EXPECT_EQ(back[3], jet::Value(picture)) << sizes[i];
    }
    const auto exported = testing_support::runCommand("mdb-export '" + path + "' notes");
    EXPECT_NE(exported.find(jet::toUtf8(text(9000, u'甲'))), std::string::npos);
    EXPECT_NE(exported.find(jet::toUtf8(text(20000, u'a'))), std::string::npos);
    EXPECT_NE(testing_support::mdbReaderDump(path).find(jet::toUtf8(text(3000, u'a'))), std::string::npos);

    const auto pagesBefore = std::filesystem::file_size(path);
    // Three rounds over six rows; each round's note is one character longer, so the last round
    // writes 5002 characters.
    for (int round = 0; round < 3; ++round) {  // replaced values free their rows for the next ones
        for (const auto& at : rows)
            writer.updateRow("notes", at, db.readRow(db.table("notes"), at),
                             {{"note", text(5000 + round, u'乙')}});
    }
    EXPECT_EQ(db.readRow(db.table("notes"), rows[4])[1], jet::Value(text(5002, u'乙')));
    EXPECT_EQ(db.readRow(db.table("notes"), rows[4])[3].index(), std::size_t(10));  // the picture was kept
    // At most 20 more pages, 81920 bytes, for all three rounds.
    EXPECT_LE(std::filesystem::file_size(path), pagesBefore + 4096 * 20);  // one round's worth
    // Deleting every row must leave the file consistent and its export empty.
    for (const auto& at : rows) writer.deleteRow("notes", at, db.readRow(db.table("notes"), at));
    EXPECT_EQ(jet::checkDatabase(db), std::vector<std::string>{});
    EXPECT_EQ(testing_support::mdbExportRowCount(path, "notes"), 0);
}

}  // namespace
