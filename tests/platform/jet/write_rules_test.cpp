// What the writer refuses beyond a value's type: damaged pages, Jet's column
// rules and enforced relationships; and what writers leave behind when they
// fail or are killed.

#include "jet/database_creator.h"
#include "jet/database_writer.h"
#include "jet/lock_file.h"
#include "jet/journal.h"
#include "jet/table_check.h"
#include "jet/table_rules.h"
#include "jet/table_scan.h"
#include "jet/text.h"

#include "tests/platform/jet/engine_failure.h"
#include "tests/platform/jet/independent_readers.h"
#include "tests/platform/jet/ledger_rows.h"
#include "tests/platform/jet/scratch_folder.h"
#include "tests/support/shared_files.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using testing_support::failureOf;
using testing_support::ledgerRow;

class WriteRulesTest : public testing::Test {
protected:
    // copy_file gives the copy the fixture's permissions, so they are set to owner read and write
    // here. Only the copy is ever written, never the shared fixture.
    std::string copyOf(const std::string& fixture) {
        const std::string path = folder.file(fixture);
        fs::copy_file(testing_support::fixture(fixture), path);
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
        return path;
    }
    testing_support::ScratchFolder folder;
};

// Only a jet::Error thrown while opening or reading every row counts as a refusal. Any other
// exception propagates and fails the test.
bool readerRefuses(const std::string& path, const std::string& table) {
    try {
        auto db = jet::Database::open(path);
        db.readAll(db.table(table));
    } catch (const jet::Error&) {
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// A page the reader calls damaged is never written.

struct PageDamage {
    const char* what;
    std::size_t slot;           // which row-table entry
    std::size_t byteInEntry;    // 0: low byte of the offset, 1: high byte (flags)
    std::uint8_t change;        // added to the byte
};

class DamagedPageTest : public WriteRulesTest, public testing::WithParamInterface<PageDamage> {};

// A first insert finds the page inserts go to, and one entry of that page's row table is then
// altered. The reader must refuse the result, which proves the change is real damage. The writer
// must then refuse the next insert with Damaged and leave every byte of the file as it was.
TEST_P(DamagedPageTest, TheWriterRefusesWhatTheReaderRefuses) {
    const auto path = copyOf("tarv_textidx.mdb");
    std::uint32_t page = 0;
    std::vector<jet::Value> rowOnPage;
    jet::RowAddress at;
    {
        // The page inserts go to, and a row on it.
        jet::DatabaseWriter writer(path);
        at = writer.insertRow("lodr", ledgerRow(1));
        page = at.page;
    }
    auto bytes = testing_support::readBytes(path);
    // Row-table entries are two bytes each and start 14 bytes into the 4096-byte page. For
    // example, slot 3, low byte, on page 5 is byte 5 * 4096 + 14 + 6 = 20500 of the file.
    const std::size_t entry = std::size_t(page) * 4096 + 14 + 2 * GetParam().slot + GetParam().byteInEntry;
    bytes[entry] = static_cast<std::uint8_t>(bytes[entry] + GetParam().change);
    testing_support::writeBytes(path, bytes);
    ASSERT_TRUE(readerRefuses(path, "lodr")) << GetParam().what;

    {
        jet::DatabaseWriter writer(path);
        EXPECT_EQ(failureOf([&] { writer.insertRow("lodr", ledgerRow(2)); }), jet::ErrorKind::Damaged)
            << GetParam().what;
    }
    EXPECT_EQ(testing_support::readBytes(path), bytes) << "a refused write changed the file";
}

// Adding 0xFF to a byte subtracts one modulo 256. Adding 0x40 to the high byte changes the flag
// bits of an entry whose row is live.
INSTANTIATE_TEST_SUITE_P(
    RowOffsetTable, DamagedPageTest,
    testing::Values(PageDamage{"an offset moved three bytes on", 3, 0, 3},
                    PageDamage{"an offset moved one byte back", 5, 0, 0xFF},
                    PageDamage{"a live row marked as moved", 2, 1, 0x40}));

TEST_F(WriteRulesTest, AChangeOfARowOnADamagedPageIsRefused) {
    const auto path = copyOf("tarv_textidx.mdb");
    jet::RowAddress first;
    std::vector<jet::Value> stored;
    {
        jet::DatabaseWriter writer(path);
        auto& db = writer.database();
        const auto& lodr = db.table("lodr");
        first = db.readAll(lodr).front().address;
        stored = db.readRow(lodr, first);
    }
    auto bytes = testing_support::readBytes(path);
    // The altered entry lies four slots past the first row's own, so that row's entry stays intact
    // and only its page is damaged; update and delete must still be refused.
    const std::size_t entry = std::size_t(first.page) * 4096 + 14 + 2 * (first.row + 4);
    bytes[entry] = static_cast<std::uint8_t>(bytes[entry] + 3);
    testing_support::writeBytes(path, bytes);
    ASSERT_TRUE(readerRefuses(path, "lodr"));

    jet::DatabaseWriter writer(path);
    EXPECT_EQ(failureOf([&] { writer.updateRow("lodr", first, stored, {{"数量1", std::int32_t(7)}}); }),
              jet::ErrorKind::Damaged);
    EXPECT_EQ(failureOf([&] { writer.deleteRow("lodr", first, stored); }), jet::ErrorKind::Damaged);
    EXPECT_EQ(testing_support::readBytes(path), bytes);
}

// ---------------------------------------------------------------------------
// Required and AllowZeroLength, as Jet keeps them in the property blob.

jet::NewTable ruledTable() {
    // Nr is an AutoNumber, so no row below gives it. Name and Anzahl are Required, and Ort refuses
    // zero-length text. Notiz keeps the defaults, which the rule tests show to be not required and
    // allowing "".
    jet::NewTable t;
    t.name = "Kunden";
    jet::NewColumn id{"Nr", jet::format::column_type::kLong};
    id.autoNumber = true;
    jet::NewColumn name{"Name", jet::format::column_type::kText, 40};
    name.required = true;
    jet::NewColumn city{"Ort", jet::format::column_type::kText, 40};
    city.allowZeroLength = false;
    jet::NewColumn note{"Notiz", jet::format::column_type::kMemo};
    jet::NewColumn count{"Anzahl", jet::format::column_type::kLong};
    count.required = true;
    t.columns = {id, name, city, note, count};
    return t;
}

std::string createRuledDatabase(const std::string& path) {
    jet::DatabaseCreator creator(path);
    creator.addTable(ruledTable());
    creator.commit();
    return path;
}

TEST_F(WriteRulesTest, TheCreatorStoresColumnRulesThatOtherReadersAccept) {
    // The rules are read back from stored property data, with columns in the order of ruledTable:
    // index 1 is Name, 2 Ort, 3 Notiz and 4 Anzahl. checkDatabase must report no problem, and an
    // independent reader must find catalog rows.
    const auto path = createRuledDatabase(folder.file("rules.mdb"));
    auto db = jet::Database::open(path);
    const auto& table = db.table("Kunden");
    const jet::TableRules rules = jet::readTableRules(db, table);
    ASSERT_EQ(rules.columns.size(), 5u);
    EXPECT_EQ(rules.columns[1].required, true);
    EXPECT_EQ(rules.columns[2].allowsZeroLength, false);
    EXPECT_EQ(rules.columns[3].required, false);
    EXPECT_EQ(rules.columns[3].allowsZeroLength, true);
    EXPECT_EQ(rules.columns[4].required, true);
    EXPECT_EQ(rules.enforcedRelationship, "");
    EXPECT_EQ(jet::checkDatabase(db), std::vector<std::string>{});
    EXPECT_EQ(testing_support::mdbExportRowCount(path, "MSysObjects") > 0, true);
}

// An empty refusal means the insert must go through.
struct RowCase {
    const char* what;
    jet::ColumnValues values;
    std::optional<jet::ErrorKind> refusal;
};

TEST_F(WriteRulesTest, RowsBreakingAColumnRuleAreRefused) {
    const auto path = createRuledDatabase(folder.file("rules.mdb"));
    // A column left out is Null. Required refuses Null but not "", and AllowZeroLength refuses ""
    // but not Null; the last three cases show the two rules are checked apart.
    const std::vector<RowCase> cases{
        {"every rule kept", {{"Name", std::u16string(u"Ada")}, {"Ort", std::u16string(u"Bonn")}, {"Anzahl", 1}}, {}},
        {"Null in a Required text", {{"Ort", std::u16string(u"Bonn")}, {"Anzahl", 1}},
         jet::ErrorKind::RequiredValueMissing},
        {"Null in a Required number", {{"Name", std::u16string(u"Ada")}}, jet::ErrorKind::RequiredValueMissing},
        {"\"\" where it is not allowed", {{"Name", std::u16string(u"Ada")}, {"Ort", std::u16string()}, {"Anzahl", 1}},
         jet::ErrorKind::ZeroLengthText},
        {"\"\" in a Required column that allows it", {{"Name", std::u16string()}, {"Anzahl", 1}}, {}},
        {"Null where \"\" is not allowed", {{"Name", std::u16string(u"Ada")}, {"Anzahl", 1}}, {}},
        {"\"\" in a memo without rules", {{"Name", std::u16string(u"Ada")}, {"Notiz", std::u16string()}, {"Anzahl", 1}},
         {}},
    };
    jet::DatabaseWriter writer(path);
    // All cases share one writer, so accepted rows stay in the table, and a refused insert must
    // not stop the inserts after it.
    for (const auto& c : cases)
        EXPECT_EQ(failureOf([&] { writer.insertRow("Kunden", c.values); }), c.refusal) << c.what;
}

TEST_F(WriteRulesTest, AnUpdateCannotEmptyARequiredColumn) {
    const auto path = createRuledDatabase(folder.file("rules.mdb"));
    jet::DatabaseWriter writer(path);
    // Name "Ada" and Anzahl 1 satisfy both Required columns. Ort stays Null, which its rule
    // allows.
    const auto at = writer.insertRow("Kunden", {{"Name", std::u16string(u"Ada")}, {"Anzahl", 1}});
    const auto& table = writer.database().table("Kunden");
    const auto stored = writer.database().readRow(table, at);
    // updateRow takes the row as stored plus the columns to change, and std::monostate stands for
    // Null. The third update starts from the same stored row, whose Name is set, and goes through.
    EXPECT_EQ(failureOf([&] { writer.updateRow("Kunden", at, stored, {{"Name", std::monostate{}}}); }),
              jet::ErrorKind::RequiredValueMissing);
    EXPECT_EQ(failureOf([&] { writer.updateRow("Kunden", at, stored, {{"Ort", std::u16string()}}); }),
              jet::ErrorKind::ZeroLengthText);
    EXPECT_EQ(failureOf([&] { writer.updateRow("Kunden", at, stored, {{"Anzahl", 2}}); }), std::nullopt);
}

// ---------------------------------------------------------------------------
// Relationships that enforce referential integrity.

TEST_F(WriteRulesTest, TablesInAnEnforcedRelationshipAreReadButNotWritten) {
    // index2000 has foreign-key indexes between its three tables. Every table in those
    // relationships, whether referencing or referenced, refuses inserts with EnforcedRelationship.
    // Reading still works, and the file keeps every byte.
    const auto path = copyOf("index2000.mdb");
    const auto before = testing_support::readBytes(path);
    jet::DatabaseWriter writer(path);
    for (const char* table : {"Table1", "Table2", "Table3"}) {
        EXPECT_EQ(failureOf([&] { writer.insertRow(table, {}); }), jet::ErrorKind::EnforcedRelationship) << table;
        auto& db = writer.database();
        EXPECT_FALSE(db.readAll(db.table(table)).empty()) << table;
    }
    EXPECT_EQ(testing_support::readBytes(path), before);
}

TEST_F(WriteRulesTest, OnlyEnforcedRelationshipsStopWrites) {
    struct Case {
        std::int32_t attributes;
        bool writable;
    };
    // Cascading updates, deletes and none: enforced; "do not enforce": not.
    for (const Case c : {Case{0, false}, Case{256, false}, Case{4096, false}, Case{2, true}, Case{2 | 256, true}}) {
        const auto path = folder.file("rel" + std::to_string(c.attributes) + ".mdb");
        {
            jet::DatabaseCreator creator(path);
            for (const char* name : {"Parent", "Child"}) {
                jet::NewTable t;
                t.name = name;
                t.columns = {{"Id", jet::format::column_type::kLong}};
                creator.addTable(t);
            }
            creator.insertRow("MSysRelationships", {{"szRelationship", std::u16string(u"ParentChild")},
                                                    {"grbit", c.attributes},
                                                    {"ccolumn", 1},
                                                    {"icolumn", 0},
                                                    {"szObject", std::u16string(u"Child")},
                                                    {"szColumn", std::u16string(u"Id")},
                                                    {"szReferencedObject", std::u16string(u"Parent")},
                                                    {"szReferencedColumn", std::u16string(u"Id")}});
            creator.commit();
        }
        jet::DatabaseWriter writer(path);
        const auto expected = c.writable ? std::optional<jet::ErrorKind>{} : jet::ErrorKind::EnforcedRelationship;
        // Both ends are checked: the parent table is refused just as the child is.
        for (const char* table : {"Parent", "Child"})
            EXPECT_EQ(failureOf([&] { writer.insertRow(table, {{"Id", 1}}); }), expected)
                << table << " with attributes " << c.attributes;
    }
}

// ---------------------------------------------------------------------------
// An address with no row is no damage.

TEST_F(WriteRulesTest, AnAddressWithNoRowIsReportedAsSuch) {
    // Each address is wrong in a different way, and each must give NoSuchRow rather than Damaged,
    // so a bad address is not taken for a damaged file.
    auto db = jet::Database::open(testing_support::fixture("tarv_textidx.mdb"));
    const auto& lodr = db.table("lodr");
    const auto& users = db.table("new");
    // The first data page of each table is used, so the last two cases point at pages that belong
    // to lodr and to table new respectively.
    const std::uint32_t lodrPage = jet::tableDataPages(db.pages(), lodr).front();
    const std::uint32_t usersPage = jet::tableDataPages(db.pages(), users).front();
    const struct {
        const char* what;
        jet::RowAddress at;
    } cases[] = {
        {"past the end of the file", {db.pages().pageCount() + 5, 0}},
        {"on a page that holds no rows", {lodr.definitionPage, 0}},
        {"on another table's page", {usersPage, 0}},
        {"past the last slot of the page", {lodrPage, 250}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failureOf([&] { db.readRow(lodr, c.at); }), jet::ErrorKind::NoSuchRow) << c.what;
}

// ---------------------------------------------------------------------------
// Nothing left behind.

TEST_F(WriteRulesTest, AKilledCreationIsClearedAwayByTheNextOne) {
    // The child dies by SIGKILL while its creator is open, so no destructor removes its working
    // file <path>.creating-<pid>. A journal is then written next to that file as well.
    const auto path = folder.file("new.mdb");
    const pid_t child = ::fork();
    if (child == 0) {
        jet::DatabaseCreator creator(path);
        ::raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const std::string stale = path + ".creating-" + std::to_string(child);
    ASSERT_TRUE(fs::exists(stale));
    std::ofstream(jet::journalPathFor(stale)) << "left by the killed creator";
    // A creator that still runs keeps its file.
    const std::string running = path + ".creating-" + std::to_string(::getppid());
    // getppid() gives the parent of the test process, which is still alive, so a working file
    // named with its pid stands for a creator still at work and must survive.
    std::ofstream(running) << "another creator at work";

    // The next creator of the same path must remove the dead creator's file and journal, keep the
    // live one's file, and produce the database.
    jet::DatabaseCreator creator(path);
    creator.commit();
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_FALSE(fs::exists(jet::journalPathFor(stale)));
    EXPECT_TRUE(fs::exists(running));
    EXPECT_TRUE(fs::exists(path));
}

TEST_F(WriteRulesTest, ALockFileThatCannotBeWrittenIsNotLeftBehind) {
    const auto path = copyOf("tarv_textidx.mdb");
    const pid_t child = ::fork();
    if (child == 0) {
        // A disk that takes no more bytes.
        ::signal(SIGXFSZ, SIG_IGN);
        // SIGXFSZ is ignored so that a write past the limit fails with an error instead of killing
        // the child. With a file-size limit of 0, no byte can be written.
        const rlimit none{0, 0};
        ::setrlimit(RLIMIT_FSIZE, &none);
        // Exit code 2 means the lock was taken despite the limit, and 0 means LockFile threw. The
        // parent then checks that the failed attempt left no lock file.
        try {
            jet::LockFile lock(path);
            ::_exit(2);
        } catch (const jet::Error&) {
            ::_exit(0);
        }
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the lock file was written despite the limit";
    EXPECT_FALSE(fs::exists(jet::lockFilePathFor(path)));
}

}  // namespace
