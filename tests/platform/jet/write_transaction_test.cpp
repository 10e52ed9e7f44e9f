/*
 * Tests the page-level write transaction and its commit journal on a plain four-page file whose
 * page n holds the byte n. A WriteTransaction buffers page changes and appended pages over an open
 * descriptor and writes them only at commit(), through a CommitLog that keeps a journal next to
 * the database. recoverUnfinishedWrite, inspectLog and readCommittedPages are what later programs
 * use on a journal they find. Fault injection counts the write points an unfailed commit passes,
 * then fails or kills a run at each point in turn. The tests require the file to be either wholly
 * old or wholly new, and require a journal that is damaged, out of step or written for another
 * file to be refused without any write.
 */
#include "jet/fault_injection.h"
#include "jet/journal.h"
#include "jet/write_error.h"
#include "jet/write_transaction.h"

#include "tests/platform/jet/scratch_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <memory>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr std::size_t kPage = 4096;

// A file of `pages` pages, page n filled with the byte n.
std::vector<std::uint8_t> patternFile(std::uint32_t pages) {
    // Page numbers are cast to one byte, so the pattern is distinct only up to 256 pages; the
    // tests use at most six.
    std::vector<std::uint8_t> bytes(pages * kPage);
    for (std::uint32_t p = 0; p < pages; ++p) std::fill_n(bytes.begin() + p * kPage, kPage, std::uint8_t(p));
    return bytes;
}

// The kind of the refusal `act` ends in, or nothing when it goes through.
std::optional<jet::ErrorKind> refusalOf(const std::function<void()>& act) {
    try {
        act();
    } catch (const jet::Error& e) {
        return e.kind();
    }
    return std::nullopt;
}

class WriteTransactionTest : public testing::Test {
protected:
    // Each test starts from the four-page pattern, an open read-write descriptor and a CommitLog
    // for the file. A journal appears only once a commit makes one.
    void SetUp() override {
        path = folder.file("db.mdb");
        before = patternFile(4);
        testing_support::writeBytes(path, before);
        fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        log = std::make_unique<jet::CommitLog>(path);
    }
    // The fault is disarmed here too, so a fault armed by a failing test cannot hit the next one.
    // The log is reset before the descriptor it may use is closed.
    void TearDown() override {
        jet::disarmFault();
        log.reset();
        ::close(fd);
    }

    // Changes pages 1 and 3 and appends one page, then commits.
    void changeAndCommit() {
        // The appended page is number 4, the first past the four existing pages, which is what
        // expectedAfter assumes.
        jet::WriteTransaction tx(fd, path, *log);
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
        // The appended page starts as zeros apart from the one byte written to it.
        after.resize(5 * kPage, 0);
        after[4 * kPage] = 0xCC;
        return after;
    }

    // A committed record for a change of page 1 (to all 9s) and page 3 (to
    // all 7s) that never reached the database, as a writer killed right
    // after its commit point leaves it.
    void commitWithoutApplying() {
        // prepare() comes before append(). Each entry holds the page number, its image as now in
        // the file and its new image. Both sizes are the four-page length, since no page is added.
        std::vector<std::uint8_t> nines(kPage, 9), sevens(kPage, 7);
        log->prepare(fd);
        log->append({{1, &before[1 * kPage], nines.data()}, {3, &before[3 * kPage], sevens.data()}}, 4 * kPage,
                    4 * kPage);
    }
    std::string journal() const { return jet::journalPathFor(path); }

    // What each kind of program does with a journal it finds.
    void writeThroughJournal() { jet::WriteTransaction(fd, path, *std::make_unique<jet::CommitLog>(path)); }
    void recoverFromJournal() { jet::recoverUnfinishedWrite(fd, path); }
    void readThroughJournal() {
        // A reader uses the journal only when inspection finds a committed record that is not yet
        // in the file.
        if (jet::inspectLog(path, fd).kind == jet::LogInspection::Kind::Unapplied) jet::readCommittedPages(path, fd);
    }

    testing_support::ScratchFolder folder;
    std::string path;
    std::vector<std::uint8_t> before;
    int fd = -1;
    std::unique_ptr<jet::CommitLog> log;
};

TEST_F(WriteTransactionTest, CommitWritesEveryChangeWithOneFlushAndClosingRemovesTheJournal) {
    changeAndCommit();  // creates the journal
    // The first commit's flushes, which include making the journal, are left out, and the second
    // commit must cost exactly one flush. Each commit appends a page, so the file ends at six
    // pages.
    const auto flushes = log->flushes();
    changeAndCommit();
    EXPECT_EQ(log->flushes() - flushes, 1u);
    EXPECT_EQ(testing_support::readBytes(path).size(), 6 * kPage);
    log->close(fd);
    EXPECT_FALSE(jet::journalExists(journal()));
}

TEST_F(WriteTransactionTest, CommittedPagesAreInTheFileAtOnce) {
    changeAndCommit();
    EXPECT_EQ(testing_support::readBytes(path), expectedAfter());
}

TEST_F(WriteTransactionTest, WithoutCommitNothingIsWritten) {
    {
        jet::WriteTransaction tx(fd, path, *log);
        tx.pageForWrite(2)[7] = 1;
        // Leaving scope without commit() drops both the buffered page change and the appended
        // page.
        tx.appendPage();
    }
    EXPECT_EQ(testing_support::readBytes(path), before);
}

#ifndef NDEBUG
// A change made after commit() would be silently lost: the test build stops there.
using WriteTransactionDeathTest = WriteTransactionTest;
// The check is an assertion, so it exists only in builds without NDEBUG. EXPECT_DEATH matches
// "after commit" in its message.
TEST_F(WriteTransactionDeathTest, AChangeAfterCommitStopsTheProgram) {
    EXPECT_DEATH(
        {
            jet::WriteTransaction tx(fd, path, *log);
            tx.commit();
            tx.pageForWrite(1)[0] = 0xAA;
        },
        "after commit");
    EXPECT_DEATH(
        {
            jet::WriteTransaction tx(fd, path, *log);
            tx.commit();
            tx.appendPage();
        },
        "after commit");
}
#endif

TEST_F(WriteTransactionTest, ReadsPastTheEndAreRefused) {
    jet::WriteTransaction tx(fd, path, *log);
    // The file has pages 0 to 3, so page 4 lies past the end.
    EXPECT_THROW(tx.page(4), jet::IoError);
}

TEST_F(WriteTransactionTest, AFailureAtAnyWritePointLeavesTheFileAsItWas) {
    // Each round starts without a journal, so that its creation is tried too.
    const auto freshLog = [&] {
        log->close(fd);
        log = std::make_unique<jet::CommitLog>(path);
    };
    // An unfailed run counts the write points. The file is then reset, and each point n from 1 to
    // that count is made to fail once in turn.
    jet::disarmFault();
    changeAndCommit();
    const auto points = jet::writePointsPassed();
    ASSERT_GE(points, 5u);  // journal creation, record, its flush, pages
    testing_support::writeBytes(path, before);
    freshLog();

    for (std::uint64_t n = 1; n <= points; ++n) {
        SCOPED_TRACE(n);
        jet::armFault({n, jet::FaultAction::Fail});
        EXPECT_THROW(changeAndCommit(), jet::IoError);
        jet::disarmFault();
        // After any failure the file must equal the original, and recovery must find nothing to
        // replay, so no part of a failed transaction survives.
        EXPECT_EQ(testing_support::readBytes(path), before);
        // Nor does anything of it come back later.
        EXPECT_FALSE(jet::recoverUnfinishedWrite(fd, path));
        EXPECT_EQ(testing_support::readBytes(path), before);
        freshLog();
    }
}

TEST_F(WriteTransactionTest, AKillAtAnyWritePointIsFinishedOrUndoneByTheNextWriter) {
    jet::disarmFault();
    changeAndCommit();
    const auto points = jet::writePointsPassed();
    const auto after = expectedAfter();
    log->close(fd);
    int sawOld = 0, sawNew = 0;
    // n runs to points + 1: arming a point the commit never reaches lets the last child finish, so
    // the new state is seen too.
    for (std::uint64_t n = 1; n <= points + 1; ++n) {
        SCOPED_TRACE(n);
        testing_support::writeBytes(path, before);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child leaves through _exit, so none of the parent's test teardown runs in it.
            // Its exit status is not checked, only the file.
            jet::armFault({n, jet::FaultAction::Abort});
            try { changeAndCommit(); } catch (...) { ::_exit(2); }
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // Recovery is the next writer's step. A kill before the commit point must leave the old
        // file and a later kill the new one, never a mix, and the journal is gone either way.
        jet::recoverUnfinishedWrite(fd, path);
        const auto now = testing_support::readBytes(path);
        if (now == before) ++sawOld;
        else if (now == after) ++sawNew;
        else ADD_FAILURE() << "half-changed file after a kill at write point " << n;
        EXPECT_FALSE(jet::journalExists(journal()));
        log = std::make_unique<jet::CommitLog>(path);
    }
    EXPECT_GT(sawOld, 0);
    EXPECT_GT(sawNew, 0);
}

TEST_F(WriteTransactionTest, ACommittedRecordIsReplayedIntoTheFile) {
    commitWithoutApplying();
    log.reset();
    // With the writer gone, recovery must report true, copy the two new images into pages 1 and 3,
    // and remove the journal.
    EXPECT_TRUE(jet::recoverUnfinishedWrite(fd, path));
    auto expected = before;
    std::fill_n(expected.begin() + 1 * kPage, kPage, 9);
    std::fill_n(expected.begin() + 3 * kPage, kPage, 7);
    EXPECT_EQ(testing_support::readBytes(path), expected);
    EXPECT_FALSE(jet::journalExists(journal()));
}

// A journal damaged after its change reached the file (in part) can neither
// finish nor undo it: both files stay as they are and nothing is written. One
// whose change never reached the file is dropped.
TEST_F(WriteTransactionTest, ADamagedJournalIsDroppedOnlyWhenItsChangeNeverReachedTheFile) {
    struct Case {
        const char* name;
        bool partlyApplied;
        bool cut;  // else one byte changed
    };
    for (const Case c : {Case{"untouched, cut", false, true}, Case{"untouched, byte", false, false},
                         Case{"half done, cut", true, true}, Case{"half done, byte", true, false}}) {
        SCOPED_TRACE(c.name);
        testing_support::writeBytes(path, before);
        log = std::make_unique<jet::CommitLog>(path);
        commitWithoutApplying();
        log.reset();
        auto fileNow = before;
        if (c.partlyApplied) {
            std::fill_n(fileNow.begin() + 1 * kPage, kPage, 9);  // page 1 written, page 3 not
            testing_support::writeBytes(path, fileNow);
        }
        auto bytes = testing_support::readBytes(journal());
        // The record starts after the first 4096 bytes of the journal, so this is byte 4096 + 40 +
        // 48 + 8 + 8192 - 1 = 12383, the last byte of the second page image. The cut at 12283 ends
        // inside that image.
        const std::size_t lastImageByte = 4096 + 40 + 2 * 24 + 8 + 2 * kPage - 1;
        if (c.cut) bytes.resize(lastImageByte - 100);
        else bytes[lastImageByte] ^= 0x10;
        testing_support::writeBytes(journal(), bytes);

        // Page 1 already holds the new image here, so the journal can neither be dropped nor
        // replayed from damaged data. The error must name the journal, and the test removes the
        // journal by hand to go on.
        if (c.partlyApplied) {
            try {
                jet::recoverUnfinishedWrite(fd, path);
                ADD_FAILURE() << "a damaged journal was accepted";
            } catch (const jet::JournalDamaged& e) {
                EXPECT_NE(std::string(e.what()).find(journal()), std::string::npos) << e.what();
            }
            EXPECT_EQ(testing_support::readBytes(journal()), bytes);
            EXPECT_EQ(testing_support::readBytes(path), fileNow);
            EXPECT_THROW(jet::WriteTransaction(fd, path, *std::make_unique<jet::CommitLog>(path)),
                         jet::JournalDamaged);
            ::unlink(journal().c_str());
        } else {
            // None of the change is in the file, so the damaged journal is dropped as if the
            // commit had never happened.
            EXPECT_FALSE(jet::recoverUnfinishedWrite(fd, path));
            EXPECT_EQ(testing_support::readBytes(path), before);
            EXPECT_FALSE(jet::journalExists(journal()));
        }
    }
}

// Three committed transactions, each of them in the file, and the journal
// left behind; then records of it lost. Replaying what is left would take the
// file back to an older state: nobody replays it, and nothing is written.
TEST_F(WriteTransactionTest, AJournalThatLostRecordsIsNeverReplayed) {
    for (std::uint8_t k = 1; k <= 3; ++k) {
        jet::WriteTransaction tx(fd, path, *log);
        tx.pageForWrite(1)[0] = 0x10 + k;  // every transaction changes page 1, as each changes a row count
        tx.pageForWrite(2)[k] = 0x20 + k;
        tx.commit();
    }
    log.reset();  // as a writer killed before it removes the journal leaves it
    const auto fileNow = testing_support::readBytes(path);
    const auto intact = testing_support::readBytes(journal());
    // Each record holds two page images, so all three are 8288 bytes long: the second starts at
    // 4096 + 8288 = 12384 and the third at 20672. The journal's size stays fixed at 2 MiB whatever
    // it holds.
    const std::size_t recordSize = 40 + 2 * 24 + 8 + 2 * kPage, second = 4096 + recordSize, third = second + recordSize;
    ASSERT_EQ(intact.size(), 2u << 20);

    struct Case {
        const char* name;
        std::function<void(std::vector<std::uint8_t>&)> damage;
        jet::ErrorKind refusal;
    };
    using K = jet::ErrorKind;
    // Page 1 byte 0 is 0x13 in the file, but replaying the first record alone would write 0x11.
    // Damage inside the second record's head counts as JournalDamaged. A cut there, or damage to
    // the third head behind an intact second one, leaves records missing and counts as
    // JournalOutOfStep.
    const Case cases[] = {
        {"a byte of the second record's head changed", [&](auto& b) { b[second] ^= 0x5A; }, K::JournalDamaged},
        {"cut inside the second record's head", [&](auto& b) { b.resize(second + 20); }, K::JournalOutOfStep},
        {"a byte of the third record's head changed", [&](auto& b) { b[third + 30] ^= 1; }, K::JournalOutOfStep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto damaged = intact;
        c.damage(damaged);
        testing_support::writeBytes(journal(), damaged);
        // Writer, recovery and reader must all refuse with the same kind, and neither file may
        // change.
        EXPECT_EQ(refusalOf([&] { writeThroughJournal(); }), c.refusal);
        EXPECT_EQ(refusalOf([&] { recoverFromJournal(); }), c.refusal);
        EXPECT_EQ(refusalOf([&] { readThroughJournal(); }), c.refusal);
        EXPECT_EQ(testing_support::readBytes(path), fileNow);
        EXPECT_EQ(testing_support::readBytes(journal()), damaged);
    }
}

// A journal is only ever replayed into the file it was written for.
TEST_F(WriteTransactionTest, AJournalOfAnotherFileIsLeftAloneAndWritingIsRefused) {
    struct Case {
        const char* name;
        std::function<void()> replace;
        jet::ErrorKind refusal = jet::ErrorKind::JournalMismatch;
    };
    // Writing through O_TRUNC keeps the inode, so only the content can tell this file apart from
    // the one the journal was written for.
    const auto copyInPlace = [&](const std::vector<std::uint8_t>& bytes) {
        // Same inode, other content: a backup restored over the file.
        const int out = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        ASSERT_EQ(::write(out, bytes.data(), bytes.size()), ssize_t(bytes.size()));
        ::close(out);
    };
    const std::vector<Case> cases = {
        {"another file moved in", [&] {
             // The rename puts a file with a new inode at the path.
             testing_support::writeBytes(path + ".other", patternFile(6));
             ::rename((path + ".other").c_str(), path.c_str());
         }},
        {"an older backup restored over it", [&] { copyInPlace(patternFile(3)); }},
        {"another database's header page", [&] {
             // A byte of page 0, the header page, is flipped while size and all other pages stay
             // as they were.
             auto other = before;
             other[17] ^= 1;
             copyInPlace(other);
         }},
        {"a backup of the same size and header page restored over it", [&] {
             // Size and header page both match, so this case is caught only because page 3 differs
             // from the old image the record expects; hence JournalOutOfStep rather than
             // JournalMismatch.
             auto older = before;
             older[3 * kPage + 5] ^= 1;  // page 3 before a change the journal's record builds on
             copyInPlace(older);
         }, jet::ErrorKind::JournalOutOfStep},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::writeBytes(path, before);
        log = std::make_unique<jet::CommitLog>(path);
        commitWithoutApplying();
        log.reset();
        c.replace();
        const auto fileNow = testing_support::readBytes(path);
        const auto journalNow = testing_support::readBytes(journal());
        // A fresh descriptor on the path sees the replaced file, not the one fd still holds.
        const int now = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        try {
            jet::recoverUnfinishedWrite(now, path);
            ADD_FAILURE() << "the journal was used";
        } catch (const jet::WriteRefused& e) {
            EXPECT_EQ(e.kind(), c.refusal);
            // The message must name both the journal and the database path, the latter in double
            // quotes.
            const std::string message = e.what();
            EXPECT_NE(message.find(journal()), std::string::npos) << message;
            EXPECT_NE(message.find("\"" + path + "\""), std::string::npos) << message;
        }
        EXPECT_THROW(jet::WriteTransaction(now, path, *std::make_unique<jet::CommitLog>(path)), jet::WriteRefused);
        ::close(now);
        EXPECT_EQ(testing_support::readBytes(path), fileNow);
        EXPECT_EQ(testing_support::readBytes(journal()), journalNow);
        ::unlink(journal().c_str());
        ::close(fd);
        // fd is reopened because the rename case left it on a file no longer at the path.
        fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    }
}

TEST_F(WriteTransactionTest, AFileRemovedOrReplacedSinceItWasOpenedIsNotWritten) {
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const std::vector<Case> cases = {
        {"removed", [&] { ::unlink(path.c_str()); }},
        {"renamed", [&] { ::rename(path.c_str(), (path + ".moved").c_str()); }},
        {"replaced", [&] {
             testing_support::writeBytes(path + ".new", before);
             ::rename((path + ".new").c_str(), path.c_str());
         }},
    };
    // fd is opened on the file first, and the change after that must make the commit throw
    // DatabaseFileReplaced, whether the path is gone, moved or holds a new file with the same
    // bytes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::writeBytes(path, before);
        ::close(fd);
        fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        c.change();
        EXPECT_THROW(changeAndCommit(), jet::DatabaseFileReplaced);
        // A journal may or may not exist when the refusal comes, so it is removed only if present.
        if (jet::journalExists(journal())) ::unlink(journal().c_str());
        ::unlink((path + ".moved").c_str());
    }
}

TEST_F(WriteTransactionTest, AFileOfPartPagesIsRefused) {
    // One extra byte makes the length 4 * 4096 + 1, not a whole number of pages, and the
    // constructor refuses it.
    before.push_back(0);
    testing_support::writeBytes(path, before);
    EXPECT_THROW(jet::WriteTransaction(fd, path, *log), jet::WriteRefused);
}

}  // namespace
