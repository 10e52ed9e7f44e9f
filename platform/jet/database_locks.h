#pragma once

// The bytes our programs lock on a database file (open-file-description
// locks, far past any data of a Jet file, which is 2 GiB at most, and outside
// the ranges Jet itself is known to lock). The readers' part follows SQLite's
// shared/pending/exclusive scheme:
//   writers   one writer at a time holds it for a whole transaction;
//   pending   a writer about to change pages takes it, so that no new reader
//             starts; a reader holds it only while it takes `readers`;
//   readers   every reader holds it shared while it reads a snapshot; a
//             writer holds it exclusive while it writes pages in place;
//   alive     every open writer holds it shared for as long as it is open, so
//             that a reader can tell a live writer from one that died.

#include "jet/file_lock.h"

#include <string>

namespace jet::locks {

constexpr std::uint64_t kWriters = 0x7FFFFF00;
constexpr std::uint64_t kPending = 0x7FFFFF01;
constexpr std::uint64_t kReaders = 0x7FFFFF02;
constexpr std::uint64_t kAlive = 0x7FFFFF03;

inline RangeLock writers(int fd, const std::string& path) {
    return RangeLock(fd, kWriters, 1, LockKind::Exclusive, path);
}

// Held by a reader while it reads one snapshot of the file.
struct ReadingLock {
    ReadingLock() = default;
    ReadingLock(int fd, const std::string& path) {
        RangeLock pending(fd, kPending, 1, LockKind::Shared, path);
        readers = RangeLock(fd, kReaders, 1, LockKind::Shared, path);
    }
    RangeLock readers;
};

// Held by a writer while it writes pages in place: waits for the readers.
// A reader that never lets go (in this very process, say) makes it fail
// after a while rather than wait for ever.
struct ChangingLock {
    ChangingLock(int fd, const std::string& path);
    RangeLock both;
    RangeLock pending;
    RangeLock readers;
};

inline RangeLock writerAlive(int fd, const std::string& path) {
    return RangeLock(fd, kAlive, 1, LockKind::Shared, path);
}

inline bool anyWriterAlive(int fd) { return rangeIsLocked(fd, kAlive, 1, LockKind::Exclusive); }

}  // namespace jet::locks
