#include "jet/database_creator.h"
#include "jet/table_check.h"

#include "independent_readers.h"
#include "ledger_demo.h"
#include "ledger_rows.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using jettest::mdbExportRowCount;
using jettest::mdbReaderDump;

std::vector<std::string> checkFile(const std::string& path) {
    auto db = jet::Database::open(path);
    return jet::checkDatabase(db);
}

TEST(DatabaseCreator, TheDemoDatabaseReadsTheSameEverywhere) {
    jettest::ScratchFolder folder;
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

    const auto schema = jettest::runCommand("mdb-schema '" + path + "' 2>&1");
    for (const char* expected : {"[合同号]\t\t\tText (50)", "[卡号]\t\t\tText (10)", "[序号]\t\t\tText (5)",
                                 "[经手人]\t\t\tText (8)", "[日期]\t\t\tDateTime", "[数量1]\t\t\tLong Integer",
                                 "[收入]\t\t\tCurrency", "[汇率]\t\t\tNumeric (18, 4)", "[us]\t\t\tText (50)"})
        EXPECT_NE(schema.find(expected), std::string::npos) << expected << "\n" << schema;
    EXPECT_EQ(mdbExportRowCount(path, "lodr"), 20);
    EXPECT_EQ(jettest::runCommand("mdb-export '" + path + "' new"), "us,pw\n\"demo\",\"demo\"\n");

    const auto js = mdbReaderDump(path);
    EXPECT_NE(js.find(R"({"table":"lodr","rowCount":20,"rows":[{"合同号":"HT2003-001","凭证号":"记字第1000号")"),
              std::string::npos) << js.substr(0, 400);
    EXPECT_NE(js.find(R"("汇率":"8.2765")"), std::string::npos) << js.substr(0, 400);
    EXPECT_NE(js.find(R"({"table":"new","rowCount":1,"rows":[{"us":"demo","pw":"demo"}]})"), std::string::npos) << js;
}

TEST(DatabaseCreator, NeverReplacesAnExistingFile) {
    jettest::ScratchFolder folder;
    const auto path = folder.file("tarv.mdb");
    jettest::writeBytes(path, {1, 2, 3});
    EXPECT_THROW(jettool::createDemoDatabase(path), jet::WriteRefused);
    EXPECT_EQ(jettest::readBytes(path), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST(DatabaseCreator, AnUnfinishedCreationLeavesNoFile) {
    jettest::ScratchFolder folder;
    const auto path = folder.file("tarv.mdb");
    {
        jet::DatabaseCreator creator(path);
        creator.addTable(jettool::ledgerTable());
        EXPECT_THROW(creator.insertRow("lodr", {{"卡号", std::u16string(u"much too long")}}), jet::WriteRefused);
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

// Enough rows that the page maps outgrow their inline bitmaps and the index
// trees grow several levels.
TEST(DatabaseCreator, LargeTablesWithIndexesStayConsistent) {
    const jettest::NoDiskFlushes consistencyNotDurability;
    jettest::ScratchFolder folder;
    const auto path = folder.file("big.mdb");
    jettest::createIndexedLedger(path, 12000, {"合同号", "日期"});
    EXPECT_GT(std::filesystem::file_size(path), 512u * 4096u);
    EXPECT_EQ(checkFile(path), std::vector<std::string>{});
    EXPECT_EQ(mdbExportRowCount(path, "lodr"), 12000);
    {
        jet::DatabaseWriter writer(path);
        auto& db = writer.database();
        const auto rows = db.readAll(db.table("lodr"));
        for (std::size_t i = 0; i < rows.size(); i += 40) writer.deleteRow("lodr", rows[i].address, rows[i].values);
        writer.insertRow("lodr", jettest::ledgerRow(5));
    }
    EXPECT_EQ(checkFile(path), std::vector<std::string>{});
    EXPECT_EQ(mdbExportRowCount(path, "lodr"), 11701);
    EXPECT_NE(mdbReaderDump(path).find(R"({"table":"lodr","rowCount":11701,)"), std::string::npos);
}

}  // namespace
