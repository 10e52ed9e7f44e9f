/*
 * Exercises jet::DatabaseWriter on copies of fixture files. Rows of lodr and of every writable
 * fixture table are inserted, updated and deleted, and row counts, AutoNumbers and index entries
 * must stay exact. The file is then reopened and counted again by mdbtools as a second,
 * independent reader. Refused changes, files the writer will not open, and injected write or flush
 * failures must all leave the file byte for byte as it was, with no lock or journal file left
 * behind. For jet::checkTable and jet::checkDatabase, an empty problem list is the pass condition
 * throughout.
 */
#include "jet/database_writer.h"
#include "jet/fault_injection.h"
#include "jet/journal.h"
#include "jet/table_check.h"
#include "jet/text.h"

#include "tests/platform/jet/independent_readers.h"
#include "tests/platform/jet/ledger_rows.h"
#include "tests/platform/jet/named_values.h"
#include "tests/platform/jet/scratch_folder.h"
#include "tests/support/shared_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

using testing_support::ledgerRow;

// Opens the file afresh, so the check reads what reached the disk rather than a writer's in-memory
// tables.
std::vector<std::string> problemsAfterReopening(const std::string& file) {
    auto db = jet::Database::open(file);
    return jet::checkDatabase(db);
}

class RowWriterTest : public testing::Test {
protected:
    // Copies a fixture into the scratch folder and sets owner read and write on the copy, so the
    // writer can open it whatever mode the fixture file has.
    std::string copyOf(const std::string& fixture) {
        const std::string path = folder.file(fixture);
        std::filesystem::copy_file(testing_support::fixture(fixture), path);
        std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        return path;
    }
    testing_support::ScratchFolder folder;
};

TEST_F(RowWriterTest, InsertsManyRowsKeepingEveryIndexExact) {
    const auto path = copyOf("tarv_textidx.mdb");
    std::vector<jet::RowAddress> added;
    {
        jet::DatabaseWriter writer(path);
        // The fixture holds 300 rows, so 600 inserts give 900. AutoNumbers continue from 300,
        // which makes the last one 900.
        for (int n = 0; n < 600; ++n) added.push_back(writer.insertRow("lodr", ledgerRow(n)));
        auto& db = writer.database();
        const auto& lodr = db.table("lodr");
        EXPECT_EQ(lodr.rowCount, 900u);
        EXPECT_EQ(lodr.lastAutoNumber, 900u);
        const auto last = db.readRow(lodr, added.back());
        EXPECT_EQ(std::get<std::int32_t>(last[0]), 900);  // AutoNumber
        // The last row added came from ledgerRow(599), so its contract number and decimal are
        // those built for n = 599.
        EXPECT_EQ(std::get<std::u16string>(last[1]), testing_support::contractNumber(599));
        EXPECT_EQ(std::get<jet::Decimal>(last[12]).low, 60599u);
        // This check runs through the still-open writer; the checks after the block reopen the
        // file after the writer has gone.
        EXPECT_EQ(jet::checkTable(db, lodr), std::vector<std::string>{});
    }
    EXPECT_EQ(problemsAfterReopening(path), std::vector<std::string>{});
    EXPECT_EQ(testing_support::mdbExportRowCount(path, "lodr"), 900);
}

TEST_F(RowWriterTest, UpdatesInPlaceAndBehindOverflowPointers) {
    const auto path = copyOf("tarv_textidx.mdb");
    jet::DatabaseWriter writer(path);
    auto& db = writer.database();
    std::vector<jet::Row> rows = db.readAll(db.table("lodr"));
    // Grow every row so that pages overflow and rows move.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The product name becomes 40 characters, cycling through 50 consecutive code points from
        // 甲, so rows grow past the room they had.
        const std::u16string longer(40, char16_t(u'甲' + i % 50));
        // updateRow takes the address, the values read earlier (which must still match the stored
        // row) and only the columns to change.
        writer.updateRow("lodr", rows[i].address, rows[i].values,
                         {{"产品名称", longer}, {"合同号", testing_support::contractNumber(int(i) + 7)}});
    }
    const auto& lodr = db.table("lodr");
    const auto after = db.readAll(lodr);
    ASSERT_EQ(after.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Each original address must still reach its row after rows have moved, through the
        // overflow pointer left behind.
        const auto now = db.readRow(lodr, rows[i].address);
        const auto column = [&](const std::vector<jet::Value>& row, const char* name) {
            return testing_support::valueOf(lodr, row, name);
        };
        EXPECT_EQ(std::get<std::u16string>(column(now, "产品名称")).size(), 40u);
        // ID and 收入 were not in the change list, so they must be exactly as before.
        EXPECT_EQ(column(now, "ID"), column(rows[i].values, "ID"));  // the row kept its address and key
        EXPECT_EQ(column(now, "收入"), column(rows[i].values, "收入"));
    }
    EXPECT_EQ(jet::checkTable(db, lodr), std::vector<std::string>{});
    // mdbtools still counts 300 rows, so moving rows neither duplicated nor lost any.
    EXPECT_EQ(testing_support::mdbExportRowCount(path, "lodr"), 300);
}

TEST_F(RowWriterTest, DeletesRowsAndTheirIndexEntries) {
    const auto path = copyOf("tarv_textidx.mdb");
    {
        jet::DatabaseWriter writer(path);
        auto& db = writer.database();
        const auto rows = db.readAll(db.table("lodr"));
        // Every other row of 300 is deleted, leaving 150. rows is read once before the loop, which
        // relies on a delete not changing the addresses of other rows.
        for (std::size_t i = 0; i < rows.size(); i += 2) writer.deleteRow("lodr", rows[i].address, rows[i].values);
        EXPECT_EQ(db.table("lodr").rowCount, 150u);
        EXPECT_EQ(db.readAll(db.table("lodr")).size(), 150u);
        EXPECT_EQ(jet::checkTable(db, db.table("lodr")), std::vector<std::string>{});
        // Deleting them all empties the index pages down to empty roots.
        for (const auto& row : db.readAll(db.table("lodr"))) writer.deleteRow("lodr", row.address, row.values);
        EXPECT_EQ(db.table("lodr").rowCount, 0u);
        // An insert into the emptied table shows that the empty index roots still accept keys.
        writer.insertRow("lodr", ledgerRow(1));
    }
    EXPECT_EQ(problemsAfterReopening(path), std::vector<std::string>{});
    // After the insert, exactly one row must remain.
    EXPECT_EQ(testing_support::mdbExportRowCount(path, "lodr"), 1);
}

TEST_F(RowWriterTest, RefusedChangesLeaveTheFileAsItWas) {
    const auto path = copyOf("tarv_textidx.mdb");
    jet::DatabaseWriter writer(path);
    auto& db = writer.database();
    const auto rows = db.readAll(db.table("lodr"));
    // The whole file is saved before any refused change, and every case below must leave it
    // identical.
    const auto before = testing_support::readBytes(path);
    // A copy of row 3 with one value altered stands for what a caller would hold if another
    // program had changed the row after it was read.
    auto stale = rows[3].values;
    stale[4] = std::u16string(u"changed meanwhile");
    auto badRate = ledgerRow(1);
    // A scale of 6 is more places than the 汇率 column allows, so the insert must be refused rather
    // than rounded.
    jet::Decimal tooPrecise;
    tooPrecise.scale = 6;
    tooPrecise.low = 1234567;
    badRate.push_back({"汇率", tooPrecise});

    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"update of a row changed by another program",
         [&] { writer.updateRow("lodr", rows[3].address, stale, {{"数量1", std::int32_t(1)}}); }},
        {"delete of a row changed by another program", [&] { writer.deleteRow("lodr", rows[3].address, stale); }},
        {"delete at an address holding no row", [&] { writer.deleteRow("lodr", {rows[3].address.page, 250}, stale); }},
        {"repeated primary key",
         [&] { writer.updateRow("lodr", rows[3].address, rows[3].values, {}), writer.insertRow("lodr", {{"ID", std::int32_t(5)}}); }},
        {"text longer than its column", [&] { writer.insertRow("lodr", {{"卡号", std::u16string(11, u'x')}}); }},
        {"value of another kind", [&] { writer.insertRow("lodr", {{"数量1", std::u16string(u"12")}}); }},
        {"decimal with more places than its column", [&] { writer.insertRow("lodr", badRate); }},
        {"unknown column", [&] { writer.insertRow("lodr", {{"nope", std::int32_t(1)}}); }},
        {"changing an AutoNumber", [&] { writer.updateRow("lodr", rows[3].address, rows[3].values, {{"ID", std::int32_t(9999)}}); }},
    };
    // Each case must throw WriteRefused and leave every byte unchanged, so every check has to pass
    // before anything is written.
    for (const auto& c : cases) {
        EXPECT_THROW(c.change(), jet::WriteRefused) << c.name;
        EXPECT_EQ(testing_support::readBytes(path), before) << c.name;
    }
}

TEST_F(RowWriterTest, TablesWithIndexesOfAnotherSortOrderAreReadOnly) {
    const auto path = copyOf("tarv_prc.mdb");
    const auto before = testing_support::readBytes(path);
    jet::DatabaseWriter writer(path);
    // whyNotWritable returns a reason text when a table cannot be written; here the text names the
    // General sort order.
    ASSERT_TRUE(writer.whyNotWritable("lodr").has_value());
    EXPECT_NE(writer.whyNotWritable("lodr")->find("General"), std::string::npos);
    try {
        writer.insertRow("lodr", ledgerRow(1));
        FAIL() << "insert was not refused";
    } catch (const jet::WriteRefused& e) {
        EXPECT_NE(std::string(e.what()).find("lodr"), std::string::npos) << e.what();
    }
    EXPECT_EQ(testing_support::readBytes(path), before);
    // The refusal applies to one table only: the table new in the same file has no reason against
    // it.
    EXPECT_FALSE(writer.whyNotWritable("new").has_value());  // other tables stay writable
    // A table that refuses writes can still be read.
    EXPECT_NO_THROW(writer.database().readAll(writer.database().table("lodr")));
}

TEST_F(RowWriterTest, TablesWithoutIndexesAndNullsRoundTrip) {
    const auto path = copyOf("tarv_plain.mdb");
    jet::DatabaseWriter writer(path);
    // Only two columns are given; 凭证号 and 汇率 are expected to read back as null.
    const auto at = writer.insertRow("lodr", {{"合同号", std::u16string(u"abc")}, {"数量2", std::int16_t(-3)}});
    auto& db = writer.database();
    const auto& lodr = db.table("lodr");
    const auto row = db.readRow(lodr, at);
    using testing_support::valueOf;
    EXPECT_EQ(valueOf(lodr, row, "合同号"), jet::Value(std::u16string(u"abc")));  // compressed, read back the same
    // An int16 given for 数量2 reads back as int32, so the column's stored type decides the value's
    // kind.
    EXPECT_EQ(valueOf(lodr, row, "数量2"), jet::Value(std::int32_t(-3)));
    EXPECT_TRUE(jet::isNull(valueOf(lodr, row, "凭证号")));
    EXPECT_TRUE(jet::isNull(valueOf(lodr, row, "汇率")));
    EXPECT_EQ(jet::checkTable(db, db.table("lodr")), std::vector<std::string>{});
}

TEST(FixtureIndexes, OurKeysEqualEveryStoredEntryOfEveryFixture) {
    const char* fixtures[] = {"alltypes.mdb", "compidx.mdb", "dates.mdb", "delcol.mdb", "idxprops.mdb",
                              "idxtypes.mdb", "index2000.mdb", "numeric.mdb", "ormtest.mdb", "overflow.mdb",
                              "tarv_pk.mdb", "tarv_plain.mdb", "tarv_prc.mdb", "tarv_textidx.mdb",
                              "types2003.mdb", "unicode.mdb", "wide.mdb"};
    // Every fixture, including tarv_prc which refuses writes, must have stored index entries equal
    // to the keys this code builds.
    for (const char* name : fixtures) {
        auto db = jet::Database::open(testing_support::fixture(name));
        for (const auto& problem : jet::checkDatabase(db)) {
            // Jet leaves a stale row count in a file closed uncleanly; only ours must be exact.
            if (problem.find("the definition counts") != std::string::npos) continue;
            ADD_FAILURE() << name << ": " << problem;
        }
    }
}

}  // namespace

namespace {

TEST(TableCheck, FindsADamagedIndexAndAWrongRowCount) {
    testing_support::ScratchFolder folder;
    const auto path = folder.file("damaged.mdb");
    auto bytes = testing_support::readBytes(testing_support::fixture("tarv_textidx.mdb"));
    // The root page of index 1 and the definition page are found on a clean open before any byte
    // is altered.
    std::uint32_t root = 0, definition = 0;
    {
        auto db = jet::Database::open(testing_support::fixture("tarv_textidx.mdb"));
        root = db.table("lodr").realIndexes.at(1).rootPage;
        definition = db.table("lodr").definitionPage;
    }
    // Page n starts n times 4096 bytes into the file, so both edits land inside the pages found
    // above.
    bytes[root * 4096 + 0x1E0 + 3] ^= 0x01;   // a key byte of the first entry
    bytes[definition * 4096 + 0x10] += 1;     // the row count
    testing_support::writeBytes(path, bytes);
    auto db = jet::Database::open(path);
    const auto problems = jet::checkTable(db, db.table("lodr"));
    // The fixture holds 300 rows while the definition now counts 301. Both problems must be
    // reported, the row count first and index #1 second.
    ASSERT_EQ(problems.size(), 2u) << testing::PrintToString(problems);
    EXPECT_NE(problems[0].find("counts 301 rows"), std::string::npos) << problems[0];
    EXPECT_NE(problems[1].find("index #1"), std::string::npos) << problems[1];
}

}  // namespace

namespace {

TEST(DatabaseWriter, FilesItCannotWriteAreRefusedUntouched) {
    testing_support::ScratchFolder folder;
    auto truncated = testing_support::readBytes(testing_support::fixture("tarv_plain.mdb"));
    // The file keeps its first half and a little more, so it is cut short.
    truncated.resize(truncated.size() / 2 + 100);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"Jet 3", testing_support::readBytes(testing_support::fixture("gbk97.mdb"))},
        {"cut short", truncated},
        {"not a database", std::vector<std::uint8_t>(8192, 'x')},
        {"empty", {}},
    };
    for (const auto& c : cases) {
        const auto path = folder.file(std::string(c.name) + ".mdb");
        testing_support::writeBytes(path, c.bytes);
        // The braces build a temporary, so EXPECT_THROW sees the constructor itself refuse.
        EXPECT_THROW(jet::DatabaseWriter{path}, jet::WriteRefused) << c.name;
        EXPECT_EQ(testing_support::readBytes(path), c.bytes) << c.name;
        // A refused file must be neither altered nor left with a lock file beside it.
        EXPECT_FALSE(std::filesystem::exists(jet::lockFilePathFor(path))) << c.name;
    }
    // A missing file is also reported as WriteRefused.
    EXPECT_THROW(jet::DatabaseWriter{folder.file("missing.mdb")}, jet::WriteRefused);
}

// Every write point of a real insert, update and delete, failing in turn.
TEST(DatabaseWriter, AFailedWriteOrFlushAnywhereLeavesTheFileAsItWas) {
    testing_support::ScratchFolder folder;
    const auto path = folder.file("tarv.mdb");
    // Builds a fresh ledger of 30 rows with indexes.
    testing_support::createIndexedLedger(path, 30);
    const auto before = testing_support::readBytes(path);

    // Makes one change chosen by which: 0 inserts a row, 1 changes row 3's contract number, and
    // any other value deletes row 3.
    const auto changes = [&](jet::DatabaseWriter& writer, int which) {
        auto& db = writer.database();
        const auto row = db.readAll(db.table("lodr")).at(3);
        switch (which) {
        case 0: writer.insertRow("lodr", testing_support::ledgerRow(77)); break;
        case 1: writer.updateRow("lodr", row.address, row.values, {{"合同号", std::u16string(u"合同戊-1")}}); break;
        default: writer.deleteRow("lodr", row.address, row.values); break;
        }
    };
    for (int which = 0; which < 3; ++which) {
        // A clean run with no fault armed counts the write points the change passes, and that
        // count bounds the failing runs below.
        std::uint64_t points = 0;
        {
            jet::DatabaseWriter writer(path);
            jet::disarmFault();
            changes(writer, which);
            points = jet::writePointsPassed();
        }
        // The clean run changed the file, so the original bytes are put back once. Each failing
        // run must then leave them as they are.
        testing_support::writeBytes(path, before);
        for (std::uint64_t n = 1; n <= points; ++n) {
            SCOPED_TRACE(testing::Message() << "change " << which << ", failing write point " << n);
            {
                jet::DatabaseWriter writer(path);
                // Fails write point n, so n from 1 to points covers every write and flush of the
                // change.
                jet::armFault({n, jet::FaultAction::Fail});
                EXPECT_THROW(changes(writer, which), jet::IoError);
                jet::disarmFault();
                // The bytes are checked while the writer is still open and again after it closes,
                // so neither the failure nor the close may write anything.
                EXPECT_EQ(testing_support::readBytes(path), before);
            }
            // Closing the writer brings back nothing of the failed change.
            EXPECT_EQ(testing_support::readBytes(path), before);
            // No journal file may remain once the writer is closed.
            EXPECT_FALSE(std::filesystem::exists(jet::journalPathFor(path)));
        }
    }
}

}  // namespace

namespace {

// Every writable table of every fixture takes a changed copy of its first
// row, an update of its first row and the deletion of its last, and stays
// sound for us and for mdbtools.
TEST(FixtureWrites, EveryTableOfEveryFixtureStaysSound) {
    const char* fixtures[] = {"alltypes.mdb", "compidx.mdb", "dates.mdb", "delcol.mdb", "idxprops.mdb",
                              "idxtypes.mdb", "index2000.mdb", "numeric.mdb", "ormtest.mdb", "overflow.mdb",
                              "tarv_pk.mdb", "tarv_plain.mdb", "tarv_textidx.mdb", "types2003.mdb",
                              "unicode.mdb", "wide.mdb"};
    testing_support::ScratchFolder folder;
    for (const char* name : fixtures) {
        const auto path = folder.file(name);
        std::filesystem::copy_file(testing_support::fixture(name), path);
        jet::DatabaseWriter writer(path);
        auto& db = writer.database();
        for (const auto& tableName : db.tableNames()) {
            SCOPED_TRACE(std::string(name) + " / " + tableName);
            // Tables the writer refuses are skipped, and so are empty ones, since the steps below
            // need a first and a last row.
            if (writer.whyNotWritable(tableName)) continue;
            const auto rows = db.readAll(db.table(tableName));
            if (rows.empty()) continue;
            const auto& def = db.table(tableName);
            jet::ColumnValues copy;
            // AutoNumber columns are left out of the copy so the writer assigns them.
            for (std::size_t i = 0; i < def.columns.size(); ++i)
                if (!def.columns[i].isAutoNumber())
                    copy.emplace_back(def.columns[i].name, rows.front().values[i]);
            try {
                writer.insertRow(tableName, copy);  // may repeat a unique key: then refused
            } catch (const jet::WriteRefused& e) {
                // Any refusal other than one about a unique key fails the test.
                EXPECT_NE(std::string(e.what()).find("unique"), std::string::npos) << e.what();
            }
            // The rows are read again after the insert, since the list may have changed.
            const auto first = db.readAll(db.table(tableName)).front();
            // An update with no changed columns rewrites the first row with its own values.
            writer.updateRow(tableName, first.address, first.values, {});
            const auto last = db.readAll(db.table(tableName)).back();
            writer.deleteRow(tableName, last.address, last.values);
            EXPECT_EQ(jet::checkTable(db, db.table(tableName)), std::vector<std::string>{});
            // mdbtools must count the same number of rows as this code reads.
            EXPECT_EQ(testing_support::mdbExportRowCount(path, tableName), int(db.readAll(db.table(tableName)).size()));
        }
    }
}

}  // namespace
