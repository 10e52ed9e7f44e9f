/*
 * Gives each program that opens a database a record in its lock file. The constructor opens or
 * creates the file while holding the open/close byte, retrying when the file it opened was
 * unlinked meanwhile, then claims the first free slot lock and writes the machine and user names
 * into that slot's record. The destructor, under the same byte, blanks its record, drops its slot
 * lock and unlinks the file when no slot lock is left.
 */
#include "jet/lock_file.h"

#include "jet/file_io.h"
#include "jet/format.h"
#include "jet/write_error.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace jet {
namespace {

constexpr std::uint64_t kUserLockBase = format::lock_file::kUserLockBase;
constexpr int kMaxUsers = format::lock_file::kMaxUsers;
constexpr std::size_t kRecordSize = format::lock_file::kRecordSize;
constexpr std::size_t kNameSize = format::lock_file::kNameSize;
// Opening and closing hold this byte, so that nobody takes a record in a file
// that the last closer is removing.
constexpr std::uint64_t kOpenCloseLock = kUserLockBase;

// False when either stat fails, as when the path has been unlinked, or when the path now names
// another file.
bool sameFile(int fd, const std::string& path) {
    struct stat a {}, b {};
    return ::fstat(fd, &a) == 0 && ::stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

std::string machineName() {
    char host[256] = {};
    // Passing one byte less keeps the last byte zero, so a truncated name still ends in NUL.
    if (::gethostname(host, sizeof host - 1) != 0) return "localhost";
    return host;
}

}  // namespace

// Only a dot in the last component counts: "dir/a.mdb" gives "dir/a.ldb", but "dir.x/a" gives
// "dir.x/a.ldb".
std::string lockFilePathFor(const std::string& databasePath) {
    const auto slash = databasePath.find_last_of('/');
    const auto dot = databasePath.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        return databasePath.substr(0, dot) + ".ldb";
    return databasePath + ".ldb";
}

LockFile::LockFile(const std::string& databasePath, const std::string& userName)
    : path_(lockFilePathFor(databasePath)) {
    RangeLock guard;
    for (;;) {
        fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd_ < 0)
            throw Error("Cannot open the lock file \"" + path_ + "\": " + std::strerror(errno));
        guard = RangeLock(fd_, kOpenCloseLock, 1, LockKind::Exclusive, path_);
        if (sameFile(fd_, path_)) break;
        guard.release();  // the last closer removed it meanwhile: start again
        ::close(fd_);
    }
    // Each attempt is non-blocking, and the loop stops at the first slot taken.
    for (int k = 1; k <= kMaxUsers && !slotLock_.held(); ++k) {
        slotLock_ = RangeLock::tryLock(fd_, kUserLockBase + k, 1, LockKind::Exclusive);
        if (slotLock_.held()) slot_ = k;
    }
    if (!slotLock_.held()) {
        ::close(fd_);
        throw Error("\"" + databasePath + "\" is open in " + std::to_string(kMaxUsers) + " programs already");
    }
    try {
        writeRecord(machineName(), userName);
    } catch (...) {
        // A full disk: leave no empty lock file behind for the next opener.
        slotLock_.release();
        removeIfLastOut();
        ::close(fd_);
        throw;
    }
}

void LockFile::removeIfLastOut() {
    // The caller has already released its own slot lock, so any slot lock still found belongs to
    // another opener.
    if (!rangeIsLocked(fd_, kUserLockBase + 1, kMaxUsers, LockKind::Exclusive) && sameFile(fd_, path_))
        ::unlink(path_.c_str());
}

void LockFile::writeRecord(const std::string& machine, const std::string& user) {
    char record[kRecordSize] = {};
    // Each name is cut to kNameSize - 1 bytes, so every field keeps a terminating zero.
    std::memcpy(record, machine.data(), std::min(machine.size(), kNameSize - 1));
    std::memcpy(record + kNameSize, user.data(), std::min(user.size(), kNameSize - 1));
    // Slot k owns record k - 1: slot 1 writes at offset 0, slot 2 at kRecordSize.
    const off_t offset = static_cast<off_t>((slot_ - 1) * kRecordSize);
    if (!file_io::writeAt(fd_, record, kRecordSize, std::uint64_t(offset)))
        throw Error("Cannot write the lock file \"" + path_ + "\": " + std::strerror(errno));
}

LockFile::~LockFile() {
    if (fd_ < 0) return;
    try {
        RangeLock guard(fd_, kOpenCloseLock, 1, LockKind::Exclusive, path_);
        writeRecord("", "");
        slotLock_.release();
        removeIfLastOut();
    } catch (const Error&) {
        // Leaving a stale record behind is all that can go wrong here.
    }
    ::close(fd_);
}

}  // namespace jet
