// jettool's reading commands as the scripts and benchmarks call them.

#include "tests/platform/jet/jettool_process.h"
#include "tests/support/shared_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using testing_support::jettool;
using testing_support::Outcome;
using testing_support::quoted;

// The dump must match the reference CSV exactly, byte for byte, including line ends.
TEST(Jettool, DumpsTablesAsTheReferenceDumps) {
    const auto dump = jettool("dump " + quoted(testing_support::fixture("tarv_plain.mdb")) + " lodr");
    EXPECT_EQ(dump.status, 0);
    EXPECT_EQ(dump.output, testing_support::readFile(testing_support::fixturesDir() / "expected/tarv_plain/lodr.csv"));
}

// Table names are listed one per line; the schema output is checked only for these two substrings,
// so other lines may change freely.
TEST(Jettool, ListsTablesAndTheirSchema) {
    const auto tables = jettool("tables " + quoted(testing_support::fixture("tarv_pk.mdb")));
    EXPECT_EQ(tables.status, 0);
    EXPECT_EQ(tables.output, "lodr\nnew\n");
    const auto schema = jettool("schema " + quoted(testing_support::fixture("tarv_pk.mdb")) + " lodr");
    EXPECT_EQ(schema.status, 0);
    EXPECT_NE(schema.output.find("column 12 汇率 Decimal(18,4)"), std::string::npos) << schema.output;
    EXPECT_NE(schema.output.find("index PrimaryKey primary key unique required (ID)"), std::string::npos);
}

// Status 1 means a readable request that failed, such as a Jet 3 file or a missing table, with a
// message naming it; status 2 means a bad command line, such as an unknown command or a missing
// argument.
TEST(Jettool, ReportsFailuresWithAMessageAndAStatus) {
    const auto jet3 = jettool("tables " + quoted(testing_support::fixture("nwind97.mdb")));
    EXPECT_EQ(jet3.status, 1);
    EXPECT_NE(jet3.output.find("Jet 3"), std::string::npos) << jet3.output;
    const auto noTable = jettool("dump " + quoted(testing_support::fixture("tarv_pk.mdb")) + " nosuch");
    EXPECT_EQ(noTable.status, 1);
    EXPECT_NE(noTable.output.find("nosuch"), std::string::npos);
    EXPECT_EQ(jettool("frobnicate").status, 2);
    EXPECT_EQ(jettool("dump onlyonearg").status, 2);
}

// A copy of alltypes.mdb in a folder of its own.
class JettoolWrites : public testing::Test {
protected:
    // mkdtemp replaces the XXXXXX in the buffer itself, so it is given pattern.data(). The copy is
    // then made owner-readable and owner-writable, whatever mode the fixture has, so write
    // commands can run on it.
    JettoolWrites() {
        std::string pattern = (std::filesystem::temp_directory_path() / "jettool-XXXXXX").string();
        folder_ = ::mkdtemp(pattern.data());
        file_ = (folder_ / "alltypes.mdb").string();
        std::filesystem::copy_file(testing_support::fixture("alltypes.mdb"), file_);
        std::filesystem::permissions(file_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
    // remove_all deletes the folder and everything in it, including files a test adds there, such
    // as demo.mdb.
    ~JettoolWrites() override { std::filesystem::remove_all(folder_); }
    // The assignment is wrapped in single quotes so the shell passes it as one argument.
    Outcome insert(const std::string& assignment) {
        return jettool("insert " + ("'" + file_ + "'") + " t_alltypes " + "'" + assignment + "'");
    }
    std::filesystem::path folder_;
    std::string file_;
};

// Each assignment is its own insert into the same copy: a taken value must exit 0, and a refused
// one must exit 1 with "is not" in its message. The Currency limits are the 64-bit integer range
// divided by 10^4, and dates run from 0100-01-01 to 9999-12-31.
TEST_F(JettoolWrites, TakesEveryValueItsColumnCanHoldAndRefusesTheRest) {
    const struct {
        const char* assignment;
        bool taken;
    } cases[] = {
        {"m=-922337203685477.5808", true},  // the smallest Currency
        {"m=922337203685477.5807", true},
        {"m=-922337203685477.5809", false},
        {"m=922337203685477.5808", false},
        {"dt=2024-02-29", true},
        {"dt=2024-02-30", false},  // no such day: never rolled into March
        {"dt=2023-02-29", false},
        {"dt=2024-04-31", false},
        {"dt=2024-13-01", false},
        {"dt=2024-01-01 23:59:59", true},
        {"dt=2024-01-01 25:00:00", false},
        {"dt=2024-01-01 12:60:00", false},
        {"dt=0100-01-01", true},
        {"dt=9999-12-31 23:59:59", true},
        {"dt=0099-12-31", false},
        {"dt=10000-01-01", false},
        {"d=1.5e300", true},
        {"d=inf", false},
        {"d=-inf", false},
        {"d=nan", false},
        {"d=1e999", false},
        {"f=nan", false},
    };
    for (const auto& c : cases) {
        const auto outcome = insert(c.assignment);
        EXPECT_EQ(outcome.status, c.taken ? 0 : 1) << c.assignment << ": " << outcome.output;
        if (!c.taken) EXPECT_NE(outcome.output.find("is not"), std::string::npos) << outcome.output;
    }
    // The smallest Currency inserted above must print back with all four decimals.
    const auto dump = jettool("dump " + ("'" + file_ + "'") + " t_alltypes");
    EXPECT_NE(dump.output.find("-922337203685477.5808"), std::string::npos) << dump.output;
}

// Each page:row address here points at no row, so the delete must fail with status 1 and "has no
// row at page", and the message must never call the file damaged.
TEST_F(JettoolWrites, AnAddressWithNoRowIsNotCalledDamage) {
    for (const char* address : {"9999:0", "1:0", "50:0"}) {
        const auto outcome = jettool("delete " + ("'" + file_ + "'") + " t_alltypes " + address);
        EXPECT_EQ(outcome.status, 1) << address;
        EXPECT_NE(outcome.output.find("has no row at page"), std::string::npos) << outcome.output;
        EXPECT_EQ(outcome.output.find("damaged"), std::string::npos) << outcome.output;
    }
}

}  // namespace

// A copy cut short at a page boundary (an interrupted copy, a full disk)
// loses the page that holds the demo's ledger rows: every command says the
// file is damaged, and nothing writes to it.
TEST_F(JettoolWrites, ALedgerCutShortAtAPageBoundaryIsDamagedAndNeverWritten) {
    // The demo file goes in the fixture's folder so the destructor removes it.
    const std::string demo = "'" + (folder_ / "demo.mdb").string() + "'";
    ASSERT_EQ(jettool("demo " + demo).status, 0);
    const auto path = folder_ / "demo.mdb";
    const auto size = std::filesystem::file_size(path);
    // The size must be a whole number of 4096-byte pages, so removing 4096 bytes drops exactly the
    // last page.
    ASSERT_EQ(size % 4096, 0u);
    std::filesystem::resize_file(path, size - 4096);
    // A snapshot taken before any command, to show afterwards that refused commands wrote nothing.
    const std::string before = testing_support::readFile(path);

    const auto check = jettool("check " + demo);
    EXPECT_EQ(check.status, 1);
    EXPECT_NE(check.output.find("past the end of the file"), std::string::npos) << check.output;
    // Both a read and a write of the cut table must be refused as damaged.
    for (const std::string& command : {"dump " + demo + " lodr", "insert " + demo + " lodr '合同号=DMG'"}) {
        const auto outcome = jettool(command);
        EXPECT_EQ(outcome.status, 1) << command << ": " << outcome.output;
        EXPECT_NE(outcome.output.find("is damaged"), std::string::npos) << command << ": " << outcome.output;
    }
    EXPECT_EQ(testing_support::readFile(path), before) << "a refused write changed the file";
    // The table whose pages survive the cut must still dump.
    EXPECT_EQ(jettool("dump " + demo + " new").status, 0) << "the other table stays readable";
}
