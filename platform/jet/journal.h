#pragma once

// The commit log: a redo log of whole page images kept beside the database as
// "<database>-journal". See write_transaction.h for the protocol and its
// invariants; this file holds the log's layout and its recovery.
//
// Layout (little-endian). The first 4 KiB hold the log header:
//   fixed part, checksummed: "HJETJRNL", version 2, page size, salt (random,
//   new at every reset), the first sequence number, the identity of the
//   database it belongs to (device, inode, its size and a checksum of its
//   header page when the log was reset), and the boot it was reset in;
//   hints, not checksummed and never trusted for recovery: the sequence
//   number and offset of the last transaction and the end of the log.
// From 4 KiB on, one record per committed transaction, back to back:
//   record header, checksummed: "HTXN", salt, sequence number, page count,
//   the database's size before and after, and for each page its number and
//   the checksums of its content before (0 for a page the transaction adds)
//   and after the change;
//   then the pages' new contents.
// A record counts only when its header checksum, salt and sequence number
// (one more than the record before it) hold; the first one that does not
// ends the log, unless a record that holds lies past it: then the log is
// damaged. The file is pre-allocated and overwritten in place, so that
// a flush of a record needs no change of the file's metadata.

#include "jet/write_error.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace jet {

// The log beside the database belongs to another file (a database restored,
// replaced or copied since): it is left alone and the database is not written.
class JournalMismatch : public WriteRefused {
public:
    using WriteRefused::WriteRefused;
};

// The log holds a transaction that reached the database but whose pages in
// the log fail their checksums: neither file is touched any more.
class JournalDamaged : public WriteRefused {
public:
    using WriteRefused::WriteRefused;
};

// The database does not hold what the log's records were written against
// (a copy restored over it, or records lost from the log): replaying would
// take changes back, so neither file is touched any more.
class JournalOutOfStep : public WriteRefused {
public:
    using WriteRefused::WriteRefused;
};

std::string journalPathFor(const std::string& databasePath);
bool journalExists(const std::string& journalPath);

// Flushes the file's data to the disk; IoError naming `path` on failure.
void flushFile(int fd, const std::string& path);
// Flushes the folder holding `path`, so that a file created or removed there
// stays so after a power loss.
void flushFolderOf(const std::string& path);

// A checksum of one page (or any bytes): cheap, and any torn or stale write
// changes it.
std::uint64_t pageChecksum(const std::uint8_t* data, std::size_t size);

// One page of a transaction: `before` is null for a page the transaction adds.
struct LoggedPage {
    std::uint32_t number = 0;
    const std::uint8_t* before = nullptr;
    const std::uint8_t* after = nullptr;
};

// What the log says the database holds, for a reader that cannot recover it:
// the newest committed image of each page it names, and the file's size.
struct CommittedPages {
    std::map<std::uint32_t, std::shared_ptr<const std::uint8_t>> pages;
    std::uint64_t size = 0;
};

// The log as a writer uses it. Every call is made under the writers' lock.
class CommitLog {
public:
    explicit CommitLog(std::string databasePath);
    ~CommitLog();
    CommitLog(const CommitLog&) = delete;
    CommitLog& operator=(const CommitLog&) = delete;

    const std::string& path() const { return path_; }

    // Makes the log ready for a transaction on the database open on `dbFd`:
    // creates it when there is none, replays committed transactions that
    // did not reach the database (a writer died), and checkpoints a full
    // log. Returns whether anything was replayed. Throws JournalMismatch,
    // JournalDamaged or JournalOutOfStep, and leaves both files alone, when
    // the log cannot be trusted.
    bool prepare(int dbFd);
    // Whether the last prepare() found that another writer (or nobody known)
    // wrote since this log's last commit: what was read before is stale.
    bool othersWrote() const { return othersWrote_; }

    // Writes a transaction's record and flushes it: the commit point. The
    // database is changed only after this returns.
    void append(const std::vector<LoggedPage>& pages, std::uint64_t oldSize, std::uint64_t newSize);
    // Takes back the record of the last append() whose pages could not be
    // written to the database (after they were put back). Best effort: a
    // record left behind is replayed later, which is a committed state too.
    void withdrawLast() noexcept;
    // Forgets what this log was last known to hold: the next prepare() reads
    // it again (and replays what the database lacks).
    void forget() noexcept;

    // Flushes the database and empties the log.
    void checkpoint(int dbFd);
    // Checkpoints and removes the log (the writer is closing).
    void close(int dbFd);

    // Changes whenever a transaction commits (what readers compare).
    std::uint64_t changeMark() const;
    // Flushes so far: for the benchmark's figures.
    std::uint64_t flushes() const { return flushes_; }

private:
    struct State;
    // Returns whether the log open before is still the one at its path.
    bool openOrCreate(int dbFd);
    void reset(int dbFd);
    void writeHints();

    std::string databasePath_;
    std::string path_;
    int fd_ = -1;
    std::uint64_t dev_ = 0, ino_ = 0;  // of the open log
    bool othersWrote_ = true;
    std::unique_ptr<State> state_;
    std::uint64_t flushes_ = 0;
};

// What a reader finds beside the database open on `dbFd`.
struct LogInspection {
    enum class Kind {
        None,           // no log, or nothing in it the database lacks
        Unapplied,      // committed transactions not (all) in the database
        Foreign,        // a log that belongs to another file
        Damaged,        // see JournalDamaged
    } kind = Kind::None;
    std::string reason;             // for Foreign and Damaged
    std::uint64_t changeMark = 0;   // changes whenever a transaction commits; 0: no log
    bool unchanged = false;         // the mark is `knownMark`: nothing was looked at
    bool present = false;           // there is a file at the log's path
};

// Looks at the log without changing anything. Cheap when there is none or
// its mark is still `knownMark`. Throws JournalDamaged for a log damaged
// inside (see above).
LogInspection inspectLog(const std::string& databasePath, int dbFd,
                         std::optional<std::uint64_t> knownMark = std::nullopt);

// The committed pages of a log found Unapplied (see inspectLog). Throws
// JournalDamaged or JournalOutOfStep when they cannot be trusted.
CommittedPages readCommittedPages(const std::string& databasePath, int dbFd);

// Brings the database up to date from a log left by a writer that died, and
// empties the log; `dbFd` is open for writing. Call under the writers' lock.
// Returns whether pages were replayed.
bool recoverFromLog(const std::string& databasePath, int dbFd);

}  // namespace jet
