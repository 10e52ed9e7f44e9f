#pragma once

// The one write path. Every change to a database file happens inside a
// WriteTransaction: it holds the writers' lock, reads each page it touches
// fresh from the file, keeps the changes in memory, and commits them all or
// none.
//
// The commit protocol (a redo log; see journal.h for its layout):
//   1. The new content of every changed or added page goes to the log as one
//      record, with the database's size before and after, and the log is
//      flushed. That flush is the commit point: the only flush of a
//      transaction.
//   2. Under the readers' exclusion (database_locks.h) the pages are written
//      in place, unflushed: other programs read them at once from the
//      operating system's cache.
//   3. At a checkpoint (a full log, a writer closing, a recovery) the
//      database is flushed and only then is the log emptied (a new salt
//      makes every old record void) or removed.
// Invariants:
//   - The database never holds a page of a transaction whose record is not
//     complete and flushed in the log. So a record that fails its checksums
//     and is the last one never reached the database and may be dropped; a
//     database page that shows such a record's change means damage, and
//     nothing is written any more.
//   - Every record in the log reached the database before the next one was
//     written, except after a restart of the machine (its pages may not have
//     been flushed). So a writer or reader that finds the last record
//     applied needs nothing from the log; otherwise (or after a restart)
//     every record is replayed, in order, before anything else is done.
//   - Recovery never moves a page backwards: in the boot that wrote the log,
//     each page its records name must hold the result of the last record
//     that changed it (or, for the last record, its content before); a log
//     with a record that holds past one that does not is damaged. Either way
//     nothing is replayed and nothing is written.
//   - The log names its database (device, inode, size, header page): one that
//     names another file is never replayed, and the database is not written.
//   - The open file must still be the file at its path: a database removed or
//     replaced since it was opened is never written.
// A failure before the commit point leaves the file as it was; one after it
// puts the pages back and withdraws the record, and should that fail too, the
// record is replayed by the next writer (the committed state).

#include "jet/file_lock.h"
#include "jet/journal.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace jet {

// The database's open file is no longer the file at its path (removed,
// renamed or replaced since it was opened): nothing is written.
class DatabaseFileReplaced : public WriteRefused {
public:
    using WriteRefused::WriteRefused;
};

class WriteTransaction {
public:
    // Waits for the writers' lock on the database open on `fd`, and brings
    // the database up to date from `log` (a writer that died). Changes are
    // committed through `log`.
    WriteTransaction(int fd, std::string path, CommitLog& log);
    // Whether another writer wrote since this log's last commit.
    bool othersWrote() const { return !log_ || log_->othersWrote(); }
    // For a file nobody else can see yet (a database being created): the
    // pages are written and flushed on commit, with no log.
    WriteTransaction(int fd, std::string path);
    ~WriteTransaction() = default;
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

    const std::string& path() const { return path_; }
    // Pages in the file, with those appended by this transaction.
    std::uint32_t pageCount() const { return pageCount_; }

    // A page as this transaction sees it. Throws IoError past the end.
    const std::uint8_t* page(std::uint32_t number);
    // The same page, to be changed; it is written on commit.
    std::uint8_t* pageForWrite(std::uint32_t number);
    // A new zeroed page after the last one; the file grows on commit.
    std::uint32_t appendPage();

    // Makes every change durable, or none. Throws IoError when the file
    // system fails; the file is then as it was before the transaction (or,
    // should putting it back fail too, it is recovered to the committed
    // state by the next writer).
    void commit();
    bool committed() const { return committed_; }

    // The pages written by the last commit (after commit()).
    template <class Visit> void forEachWrittenPage(Visit&& visit) const {
        for (const auto& [number, p] : pages_)
            if (p.dirty) visit(number, p.data.data());
    }

private:
    struct CachedPage {
        std::vector<std::uint8_t> data;
        bool dirty = false;
        bool appended = false;
        std::vector<std::uint8_t> original;  // pages of the file only
    };
    void begin(std::uint64_t size);
    CachedPage& load(std::uint32_t number);
    void writePages();
    void putBackOriginals() noexcept;

    int fd_;
    std::string path_;
    CommitLog* log_ = nullptr;
    RangeLock lock_;
    std::uint64_t originalSize_ = 0;
    std::uint32_t pageCount_ = 0;
    std::map<std::uint32_t, CachedPage> pages_;
    bool committed_ = false;
};

// Throws DatabaseFileReplaced when the file open on `fd` is no longer the
// file at `path`; returns its size.
std::uint64_t checkStillTheFileAt(int fd, const std::string& path);

// Brings the database open on `fd` (for writing) up to date from a log that
// a writer which died left behind, under the writers' lock, and removes the
// log. Returns whether pages were replayed.
bool recoverUnfinishedWrite(int fd, const std::string& path);

}  // namespace jet
