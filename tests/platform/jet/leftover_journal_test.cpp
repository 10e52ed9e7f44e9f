// Journals that writers killed at the end of their last transaction left
// beside the ledger, then damaged, cut short, or outlived by a backup copied
// over the database: the next program never takes a committed row back, and
// says why it will not go on. Run as a user would: jettool, with the writers
// ended by a preloaded library where they would remove their journal.

#include "jet/journal.h"

#include "tests/platform/jet/independent_readers.h"
#include "tests/platform/jet/jettool_process.h"
#include "tests/platform/jet/scratch_folder.h"
#include "tests/support/shared_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>

namespace {

using testing_support::Outcome;
using testing_support::quoted;
using testing_support::readBytes;
using testing_support::writeBytes;

constexpr int kEndedAtJournalRemoval = 9;  // the preloaded library's exit status

Outcome jettool(const std::string& arguments, bool endAtJournalRemoval = false) {
    // The sanitizers' runtime must otherwise come first among the libraries.
    return testing_support::jettool(arguments, endAtJournalRemoval
                                                   ? std::string("LD_PRELOAD='") + EXIT_AT_JOURNAL_REMOVAL +
                                                         "' ASAN_OPTIONS=\"$ASAN_OPTIONS:verify_asan_link_order=0\" "
                                                   : "");
}

// The contract numbers mdb-export finds among `wanted`.
std::vector<std::string> exported(const std::string& db, const std::vector<std::string>& wanted) {
    const std::string csv = testing_support::runCommand("mdb-export " + quoted(db) + " lodr");
    std::vector<std::string> found;
    for (const auto& contract : wanted)
        if (csv.find("\"" + contract + "\"") != std::string::npos) found.push_back(contract);
    return found;
}

// Where each record of the journal starts (records follow its 4 KiB header).
std::vector<std::size_t> recordOffsets(const std::vector<std::uint8_t>& journal) {
    constexpr std::size_t kHeadFixed = 40, kEntry = 24, kHeadChecksum = 8, kPage = 4096;
    std::vector<std::size_t> offsets;
    for (std::size_t at = 4096; at + kHeadFixed <= journal.size() && std::memcmp(&journal[at], "HTXN", 4) == 0;) {
        offsets.push_back(at);
        std::uint32_t count;
        std::memcpy(&count, &journal[at + 4], sizeof count);
        at += kHeadFixed + count * kEntry + kHeadChecksum + count * kPage;
    }
    return offsets;
}

class LeftoverJournal : public testing::Test {
protected:
    void SetUp() override { std::filesystem::copy_file(testing_support::fixture("tarv_textidx.mdb"), db); }

    // Inserts each contract number with a writer that ends where it would
    // remove its journal.
    void insertEndingAtJournalRemoval(const std::vector<std::string>& contracts) {
        for (const auto& k : contracts) {
            const Outcome run = jettool("insert " + quoted(db) + " lodr 合同号=" + k, true);
            ASSERT_EQ(run.status, kEndedAtJournalRemoval) << run.output;
        }
        ASSERT_TRUE(std::filesystem::exists(journal));
    }

    void expectRefusalNamingBoth(const Outcome& run) {
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find(db), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(journal), std::string::npos) << run.output;
    }

    testing_support::ScratchFolder folder;
    const std::string db = folder.file("db.mdb");
    const std::string journal = jet::journalPathFor(db);
};

TEST_F(LeftoverJournal, ADamagedOrCutJournalTakesNoCommittedRowBack) {
    const std::vector<std::string> committed = {"K1", "K2", "K3"};
    insertEndingAtJournalRemoval(committed);
    ASSERT_EQ(exported(db, committed), committed);
    const auto dbBytes = readBytes(db);
    const auto intact = readBytes(journal);
    const auto records = recordOffsets(intact);
    ASSERT_EQ(records.size(), 3u);

    struct Damage {
        const char* name;
        std::function<void(std::vector<std::uint8_t>&)> apply;
        bool refused;  // else the next program goes on: the file already holds every change
    };
    const Damage damages[] = {
        {"a byte of the second record's head changed", [&](auto& bytes) { bytes[records[1]] ^= 0x5A; }, true},
        {"cut inside the second record's head", [&](auto& bytes) { bytes.resize(records[1] + 20); }, true},
        {"cut inside the last record", [&](auto& bytes) { bytes.resize(records[2] + 9000); }, false},
    };
    for (const Damage& damage : damages) {
        // The next program a reader, then a writer.
        for (const std::string& next :
             {"dump " + quoted(db) + " lodr", "insert " + quoted(db) + " lodr 合同号=NEXT"}) {
            SCOPED_TRACE(std::string(damage.name) + ", then " + next);
            auto damaged = intact;
            damage.apply(damaged);
            writeBytes(db, dbBytes);  // in place: the journal names the file by its inode
            writeBytes(journal, damaged);

            const Outcome run = jettool(next);
            EXPECT_EQ(exported(db, committed), committed);
            if (damage.refused) {
                expectRefusalNamingBoth(run);
                EXPECT_EQ(readBytes(db), dbBytes);
                EXPECT_EQ(readBytes(journal), damaged);
            } else {
                EXPECT_EQ(run.status, 0) << run.output;
                const Outcome check = jettool("check " + quoted(db));
                EXPECT_EQ(check.status, 0) << check.output;
            }
        }
    }
}

TEST_F(LeftoverJournal, ABackupCopiedOverTheDatabaseIsNotWrittenOverByTheJournal) {
    const auto backup = readBytes(db);
    ASSERT_EQ(jettool("update " + quoted(db) + " lodr 32:0 合同号=ZZ-CHANGED").status, 0);
    insertEndingAtJournalRemoval({"K1", "K2"});
    writeBytes(db, backup);  // the clerk copies yesterday's file over it: same inode, same size

    expectRefusalNamingBoth(jettool("insert " + quoted(db) + " lodr 合同号=AFTER"));
    EXPECT_EQ(readBytes(db), backup);

    // Done as the message says: the journal removed, the restored file is
    // written on and stays sound for every reader.
    std::filesystem::remove(journal);
    ASSERT_EQ(jettool("insert " + quoted(db) + " lodr 合同号=AFTER").status, 0);
    const Outcome check = jettool("check " + quoted(db));
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_EQ(exported(db, {"K1", "K2", "ZZ-CHANGED", "AFTER"}), std::vector<std::string>{"AFTER"});
    const int rows = testing_support::mdbExportRowCount(db, "lodr");
    EXPECT_NE(testing_support::mdbReaderDump(db).find("\"table\":\"lodr\",\"rowCount\":" + std::to_string(rows) + ","),
              std::string::npos);
}

}  // namespace
