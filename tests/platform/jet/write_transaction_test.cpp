#include "jet/fault_injection.h"
#include "jet/journal.h"
#include "jet/write_error.h"
#include "jet/write_transaction.h"

#include "tests/platform/jet/scratch_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr std::size_t kPage = 4096;

// A file of `pages` pages, page n filled with the byte n.
std::vector<std::uint8_t> patternFile(std::uint32_t pages) {
    std::vector<std::uint8_t> bytes(pages * kPage);
    for (std::uint32_t p = 0; p < pages; ++p) std::fill_n(bytes.begin() + p * kPage, kPage, std::uint8_t(p));
    return bytes;
}

class WriteTransactionTest : public testing::Test {
protected:
    void SetUp() override {
        path = folder.file("db.mdb");
        before = patternFile(4);
        testing_support::writeBytes(path, before);
        fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(fd, 0);
    }
    void TearDown() override {
        jet::disarmFault();
        ::close(fd);
    }

    // Changes pages 1 and 3 and appends one page, then commits.
    void changeAndCommit() {
        jet::WriteTransaction tx(fd, path);
        tx.pageForWrite(1)[0] = 0xAA;
        tx.pageForWrite(3)[100] = 0xBB;
        const auto added = tx.appendPage();
        tx.pageForWrite(added)[0] = 0xCC;
        tx.commit();
    }

    std::vector<std::uint8_t> expectedAfter() const {
        auto after = before;
        after[1 * kPage] = 0xAA;
        after[3 * kPage + 100] = 0xBB;
        after.resize(5 * kPage, 0);
        after[4 * kPage] = 0xCC;
        return after;
    }

    testing_support::ScratchFolder folder;
    std::string path;
    std::vector<std::uint8_t> before;
    int fd = -1;
};

TEST_F(WriteTransactionTest, CommitWritesEveryChangeAndRemovesTheJournal) {
    changeAndCommit();
    EXPECT_EQ(testing_support::readBytes(path), expectedAfter());
    EXPECT_FALSE(jet::journalExists(jet::journalPathFor(path)));
}

TEST_F(WriteTransactionTest, WithoutCommitNothingIsWritten) {
    {
        jet::WriteTransaction tx(fd, path);
        tx.pageForWrite(2)[7] = 1;
        tx.appendPage();
    }
    EXPECT_EQ(testing_support::readBytes(path), before);
}

TEST_F(WriteTransactionTest, ReadsPastTheEndAreRefused) {
    jet::WriteTransaction tx(fd, path);
    EXPECT_THROW(tx.page(4), jet::IoError);
}

TEST_F(WriteTransactionTest, AFailureAtAnyWritePointLeavesTheFileAsItWas) {
    jet::disarmFault();
    changeAndCommit();
    const auto points = jet::writePointsPassed();
    ASSERT_GE(points, 5u);  // journal, its flushes, pages, flush, removal
    testing_support::writeBytes(path, before);

    for (std::uint64_t n = 1; n <= points; ++n) {
        SCOPED_TRACE(n);
        jet::armFault({n, jet::FaultAction::Fail});
        EXPECT_THROW(changeAndCommit(), jet::IoError);
        jet::disarmFault();
        EXPECT_EQ(testing_support::readBytes(path), before);
        EXPECT_FALSE(jet::journalExists(jet::journalPathFor(path)));
    }
}

TEST_F(WriteTransactionTest, AKillAtAnyWritePointIsUndoneByTheNextWriter) {
    jet::disarmFault();
    changeAndCommit();
    const auto points = jet::writePointsPassed();
    const auto after = expectedAfter();
    int sawOld = 0, sawNew = 0;
    for (std::uint64_t n = 1; n <= points + 1; ++n) {
        SCOPED_TRACE(n);
        testing_support::writeBytes(path, before);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            jet::armFault({n, jet::FaultAction::Abort});
            try { changeAndCommit(); } catch (...) { ::_exit(2); }
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // Opening for the next write rolls back whatever the killed one left.
        { jet::WriteTransaction next(fd, path); }
        const auto now = testing_support::readBytes(path);
        if (now == before) ++sawOld;
        else if (now == after) ++sawNew;
        else ADD_FAILURE() << "half-changed file after a kill at write point " << n;
        EXPECT_FALSE(jet::journalExists(jet::journalPathFor(path)));
    }
    EXPECT_GT(sawOld, 0);
    EXPECT_GT(sawNew, 0);
}

TEST_F(WriteTransactionTest, AJournalCutShortIsDiscardedWithoutTouchingTheFile) {
    jet::writeJournal(jet::journalPathFor(path), 2 * kPage, {{1, std::vector<std::uint8_t>(kPage, 9)}});
    auto journal = testing_support::readBytes(jet::journalPathFor(path));
    journal.erase(journal.end() - 10, journal.end());
    testing_support::writeBytes(jet::journalPathFor(path), journal);

    EXPECT_FALSE(jet::recoverUnfinishedWrite(fd, path));
    EXPECT_EQ(testing_support::readBytes(path), before);
    EXPECT_FALSE(jet::journalExists(jet::journalPathFor(path)));
}

TEST_F(WriteTransactionTest, ACompleteJournalIsRolledBack) {
    jet::writeJournal(jet::journalPathFor(path), 3 * kPage, {{1, std::vector<std::uint8_t>(kPage, 9)}});
    EXPECT_TRUE(jet::recoverUnfinishedWrite(fd, path));
    auto expected = before;
    expected.resize(3 * kPage);
    std::fill_n(expected.begin() + kPage, kPage, 9);
    EXPECT_EQ(testing_support::readBytes(path), expected);
}

TEST_F(WriteTransactionTest, AFileOfPartPagesIsRefused) {
    before.push_back(0);
    testing_support::writeBytes(path, before);
    EXPECT_THROW(jet::WriteTransaction(fd, path), jet::WriteRefused);
}

}  // namespace
