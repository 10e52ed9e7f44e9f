// Writers killed at every write point, and two writers at once on one file.

#include "jet/database_creator.h"
#include "jet/database_writer.h"
#include "jet/fault_injection.h"
#include "jet/journal.h"
#include "jet/lock_file.h"
#include "jet/database_locks.h"
#include "jet/write_transaction.h"
#include "jet/table_check.h"
#include "jet/text.h"

#include "tests/platform/jet/independent_readers.h"
#include "tests/platform/jet/ledger_rows.h"
#include "tests/platform/jet/named_values.h"
#include "tests/platform/jet/scratch_folder.h"
#include "tools/ledger_demo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <signal.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

using Snapshot = std::vector<std::pair<jet::RowAddress, std::vector<jet::Value>>>;

Snapshot snapshot(jet::Database& db) {
    Snapshot rows;
    for (auto& row : db.readAll(db.table("lodr"))) rows.emplace_back(row.address, std::move(row.values));
    return rows;
}

// Six transactions of every kind; `committed` is called after each.
void runSequence(const std::string& path, const std::function<void(int)>& committed) {
    jet::DatabaseWriter writer(path);
    auto& db = writer.database();
    const auto rowAt = [&](std::size_t i) { return db.readAll(db.table("lodr")).at(i); };
    int done = 0;
    writer.insertRow("lodr", testing_support::ledgerRow(100));
    committed(++done);
    writer.insertRow("lodr", testing_support::ledgerRow(101));
    committed(++done);
    auto row = rowAt(0);
    writer.updateRow("lodr", row.address, row.values,
                     {{"合同号", std::u16string(u"合同丁-99")}, {"产品名称", std::u16string(45, u'长')}});
    committed(++done);
    row = rowAt(1);
    writer.deleteRow("lodr", row.address, row.values);
    committed(++done);
    writer.insertRow("lodr", testing_support::ledgerRow(102));
    committed(++done);
    row = rowAt(2);
    writer.updateRow("lodr", row.address, row.values, {{"经手人", std::u16string(u"张三")}});
    committed(++done);
}

TEST(CrashTest, AWriterKilledAtAnyWritePointLosesOnlyItsUnfinishedTransaction) {
    const testing_support::NoDiskFlushes killsNotPowerLoss;  // flush points still count as write points
    testing_support::ScratchFolder folder;
    const auto initial = folder.file("initial.mdb");
    const auto path = folder.file("tarv.mdb");
    testing_support::createIndexedLedger(initial, 40);

    // The states after 0..6 committed transactions, and the number of write points.
    std::vector<Snapshot> states;
    std::filesystem::copy_file(initial, path);
    {
        auto db = jet::Database::open(path);
        states.push_back(snapshot(db));
    }
    jet::disarmFault();
    runSequence(path, [&](int) {
        auto db = jet::Database::open(path);
        states.push_back(snapshot(db));
    });
    const auto writePoints = jet::writePointsPassed();
    ASSERT_EQ(states.size(), 7u);
    ASSERT_GT(writePoints, 30u);

    std::set<std::size_t> statesSeen;
    for (std::uint64_t n = 1; n <= writePoints; ++n) {
        SCOPED_TRACE(testing::Message() << "killed at write point " << n);
        std::filesystem::remove(path);
        std::filesystem::copy_file(initial, path);
        int report[2];
        ASSERT_EQ(::pipe(report), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(report[0]);
            jet::armFault({n, jet::FaultAction::Abort});
            try {
                runSequence(path, [&](int done) {
                    const char c = static_cast<char>(done);
                    if (::write(report[1], &c, 1) != 1) ::_exit(3);
                });
            } catch (...) {
                ::_exit(2);
            }
            ::_exit(0);
        }
        ::close(report[1]);
        int committed = 0;
        for (char c; ::read(report[0], &c, 1) == 1;) committed = c;
        ::close(report[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

        // A reader sees a committed state at once, whatever the killed writer
        // left: it finishes the change from the journal itself.
        auto db = jet::Database::open(path);
        const auto now = snapshot(db);
        EXPECT_FALSE(std::filesystem::exists(jet::journalPathFor(path)));
        { jet::DatabaseWriter next(path); }
        // A kill between the commit point and the report may show one more.
        const bool asReported = now == states[committed];
        const bool oneMore = committed + 1 < int(states.size()) && now == states[committed + 1];
        EXPECT_TRUE(asReported || oneMore) << committed << " transactions reported";
        statesSeen.insert(asReported ? committed : committed + 1);
        db.refresh();
        EXPECT_EQ(jet::checkDatabase(db), std::vector<std::string>{});
        EXPECT_EQ(testing_support::mdbExportRowCount(path, "lodr"), int(now.size()));
        if (n % 10 == 0)
            EXPECT_NE(testing_support::mdbReaderDump(path).find("\"rowCount\":" + std::to_string(now.size()) + ","),
                      std::string::npos);
    }
    // Every transaction was killed somewhere (states 0..5), and the writer's
    // closing too, after its last commit (state 6).
    EXPECT_EQ(statesSeen.size(), 7u);
}

TEST(ConcurrencyTest, TwoProcessesWritingAtOnceKeepEveryRowAndAReaderSeesOnlyCommittedStates) {
    testing_support::ScratchFolder folder;
    const auto path = folder.file("tarv.mdb");
    testing_support::createIndexedLedger(path, 10);
    constexpr int kRowsEach = 2000;

    const testing_support::NoDiskFlushes lockingNotDurability;
    const auto writerProcess = [&](int process) {
        jet::DatabaseWriter writer(path);
        auto& db = writer.database();
        for (int i = 0; i < kRowsEach; ++i) {
            auto values = testing_support::ledgerRow(i);
            testing_support::valueOf(values, "凭证号") = jet::fromUtf8("P" + std::to_string(process) + "-" + std::to_string(i));
            const auto at = writer.insertRow("lodr", values);
            if (i % 4 == 0) writer.deleteRow("lodr", at, db.readRow(db.table("lodr"), at));
        }
    };
    std::vector<pid_t> children;
    for (int process = 0; process < 2; ++process) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            try {
                writerProcess(process);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "writer %d: %s\n", process, e.what());
                ::_exit(2);
            }
            ::_exit(0);
        }
        children.push_back(child);
    }
    // A reader checks the whole file over and over meanwhile: it must only
    // ever see committed states, never a mix of two moments.
    const auto stop = folder.file("stop");
    const pid_t reader = ::fork();
    ASSERT_GE(reader, 0);
    if (reader == 0) {
        int checks = 0, damaged = 0;
        while (!std::filesystem::exists(stop) || checks == 0) {
            try {
                auto db = jet::Database::open(path);
                const auto problems = jet::checkDatabase(db);
                if (!problems.empty() && damaged++ == 0) std::fprintf(stderr, "reader: %s\n", problems[0].c_str());
            } catch (const std::exception& e) {
                if (damaged++ == 0) std::fprintf(stderr, "reader: %s\n", e.what());
            }
            ++checks;
            ::usleep(100000);  // leave the writers room: they wait for each check
        }
        std::fprintf(stderr, "reader: %d checks, %d saw damage\n", checks, damaged);
        ::_exit(damaged == 0 ? 0 : 1);
    }
    for (pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
    testing_support::writeBytes(stop, {});
    int readerStatus = 0;
    ::waitpid(reader, &readerStatus, 0);
    EXPECT_TRUE(WIFEXITED(readerStatus) && WEXITSTATUS(readerStatus) == 0) << "the reader saw damage";

    auto db = jet::Database::open(path);
    std::multiset<std::string> vouchers;
    const auto& lodr = db.table("lodr");
    for (const auto& row : db.readAll(lodr))
        vouchers.insert(jet::toUtf8(std::get<std::u16string>(testing_support::valueOf(lodr, row.values, "凭证号"))));
    std::multiset<std::string> expected;
    for (int n = 0; n < 10; ++n) {
        auto values = testing_support::ledgerRow(n);
        expected.insert(jet::toUtf8(std::get<std::u16string>(testing_support::valueOf(values, "凭证号"))));
    }
    for (int process = 0; process < 2; ++process)
        for (int i = 0; i < kRowsEach; ++i)
            if (i % 4 != 0) expected.insert("P" + std::to_string(process) + "-" + std::to_string(i));
    EXPECT_EQ(vouchers, expected);
    EXPECT_EQ(jet::checkDatabase(db), std::vector<std::string>{});
    EXPECT_EQ(testing_support::mdbExportRowCount(path, "lodr"), int(expected.size()));
    EXPECT_NE(testing_support::mdbReaderDump(path).find("\"rowCount\":" + std::to_string(expected.size()) + ","), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(jet::lockFilePathFor(path)));  // the last one out removed it
}

// A writer keeps what it read between its own transactions; whatever another
// writer commits meanwhile must still be seen, whether that writer is still
// there or has closed (and so removed the journal) before the next write.
TEST(ConcurrencyTest, AWriterSeesWhatAnotherCommittedBetweenItsOwnTransactions) {
    for (const bool otherCloses : {false, true}) {
        SCOPED_TRACE(otherCloses ? "the other writer closed" : "the other writer stays open");
        testing_support::ScratchFolder folder;
        const auto path = folder.file("tarv.mdb");
        testing_support::createIndexedLedger(path, 5);
        jet::DatabaseWriter first(path);
        first.insertRow("lodr", testing_support::ledgerRow(100));
        auto second = std::make_unique<jet::DatabaseWriter>(path);
        for (int i = 0; i < 40; ++i) second->insertRow("lodr", testing_support::ledgerRow(200 + i));
        if (otherCloses) second.reset();
        first.insertRow("lodr", testing_support::ledgerRow(101));
        auto& db = first.database();
        EXPECT_EQ(db.readAll(db.table("lodr")).size(), 5u + 1 + 40 + 1);
        EXPECT_EQ(jet::checkDatabase(db), std::vector<std::string>{});
        second.reset();
        auto reread = jet::Database::open(path);
        EXPECT_EQ(reread.readAll(reread.table("lodr")).size(), 5u + 1 + 40 + 1);
        EXPECT_EQ(jet::checkDatabase(reread), std::vector<std::string>{});
    }
}

// A writer that died while it wrote a committed change into the file: the
// change is in the journal, the file holds part of it.
TEST(ReaderTest, NeverSeesAChangeAWriterLeftHalfWritten) {
    testing_support::ScratchFolder folder;
    const auto path = folder.file("tarv.mdb");
    testing_support::createIndexedLedger(path, 40);
    const auto before = testing_support::readBytes(path);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        jet::DatabaseWriter writer(path);
        writer.insertRow("lodr", testing_support::ledgerRow(500));
        ::_exit(0);  // dies without closing: the journal stays
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(jet::journalExists(jet::journalPathFor(path)));
    auto halfDone = testing_support::readBytes(path);
    const auto committed = halfDone;
    std::size_t firstChanged = 0;
    while (std::equal(before.begin() + firstChanged * 4096, before.begin() + (firstChanged + 1) * 4096,
                      halfDone.begin() + firstChanged * 4096))
        ++firstChanged;
    std::copy_n(before.begin() + firstChanged * 4096, 4096, halfDone.begin() + firstChanged * 4096);
    testing_support::writeBytes(path, halfDone);

    // While a writer has the file open, the reader reads through the journal.
    const int writerSide = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    {
        const jet::RangeLock alive = jet::locks::writerAlive(writerSide, path);
        auto db = jet::Database::open(path);
        EXPECT_EQ(db.readAll(db.table("lodr")).size(), 41u);
        EXPECT_EQ(jet::checkDatabase(db), std::vector<std::string>{});
        EXPECT_EQ(testing_support::readBytes(path), halfDone);  // not the reader's to finish
    }
    ::close(writerSide);

    // With no writer left, the reader finishes the change itself.
    auto db = jet::Database::open(path);
    EXPECT_EQ(db.readAll(db.table("lodr")).size(), 41u);
    EXPECT_EQ(testing_support::readBytes(path), committed);
    EXPECT_FALSE(jet::journalExists(jet::journalPathFor(path)));
    EXPECT_EQ(testing_support::mdbExportRowCount(path, "lodr"), 41);
}

// The program keeps its writer open for a whole session.
TEST(WriterTest, AFileMovedOrRemovedWhileOpenIsNotWrittenAndSaysSo) {
    for (const bool remove : {false, true}) {
        SCOPED_TRACE(remove ? "removed" : "moved");
        testing_support::ScratchFolder folder;
        const auto path = folder.file("tarv.mdb");
        const auto moved = folder.file("moved.mdb");
        testing_support::createIndexedLedger(path, 5);
        {
            jet::DatabaseWriter writer(path);
            writer.insertRow("lodr", testing_support::ledgerRow(100));
            if (remove) std::filesystem::remove(path);
            else std::filesystem::rename(path, moved);
            try {
                writer.insertRow("lodr", testing_support::ledgerRow(101));
                ADD_FAILURE() << "an insert into a file that is gone was reported as done";
            } catch (const jet::DatabaseFileReplaced& e) {
                EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
            }
        }
        // Nothing is left behind to stand in the way of a new file at the old name.
        EXPECT_FALSE(jet::journalExists(jet::journalPathFor(path)));
        if (!remove) {
            auto db = jet::Database::open(moved);
            EXPECT_EQ(db.readAll(db.table("lodr")).size(), 6u);
        }
    }
}

}  // namespace
