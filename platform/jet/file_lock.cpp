/*
 * Wraps Linux open-file-description fcntl locks in a move-only RangeLock that unlocks in its
 * destructor. An fd_ of -1 marks a lock that holds nothing, which held(), release and both moves
 * rely on.
 */
#include "jet/file_lock.h"

#include "jet/write_error.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace jet {
namespace {

struct flock rangeOf(std::uint64_t offset, std::uint64_t length, short type) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(offset);
    fl.l_len = static_cast<off_t>(length);
    fl.l_pid = 0;  // required for open-file-description locks
    return fl;
}

short typeOf(LockKind kind) { return kind == LockKind::Shared ? F_RDLCK : F_WRLCK; }

}  // namespace

RangeLock::RangeLock(int fd, std::uint64_t offset, std::uint64_t length, LockKind kind,
                     const std::string& fileName) {
    struct flock fl = rangeOf(offset, length, typeOf(kind));
    // Blocks until granted; only EINTR retries, and any other error throws before the fields are
    // set.
    while (fcntl(fd, F_OFD_SETLKW, &fl) != 0) {
        if (errno == EINTR) continue;
        throw IoError("Cannot lock \"" + fileName + "\": " + std::strerror(errno));
    }
    fd_ = fd;
    offset_ = offset;
    length_ = length;
}

RangeLock RangeLock::tryLock(int fd, std::uint64_t offset, std::uint64_t length, LockKind kind) {
    RangeLock lock;
    struct flock fl = rangeOf(offset, length, typeOf(kind));
    // A conflict and any other failure both leave fd_ at -1; callers tell them apart from success
    // only through held().
    if (fcntl(fd, F_OFD_SETLK, &fl) == 0) {
        lock.fd_ = fd;
        lock.offset_ = offset;
        lock.length_ = length;
    }
    return lock;
}

RangeLock::RangeLock(RangeLock&& other) noexcept
    : fd_(other.fd_), offset_(other.offset_), length_(other.length_) {
    // Clearing the source keeps its destructor from unlocking the range now owned here.
    other.fd_ = -1;
}

RangeLock& RangeLock::operator=(RangeLock&& other) noexcept {
    if (this != &other) {
        // The range held before is unlocked first, or nothing would be left to unlock it.
        release();
        fd_ = other.fd_;
        offset_ = other.offset_;
        length_ = other.length_;
        other.fd_ = -1;
    }
    return *this;
}

RangeLock::~RangeLock() { release(); }

void RangeLock::release() {
    if (fd_ < 0) return;
    struct flock fl = rangeOf(offset_, length_, F_UNLCK);
    // The unlock's result is ignored and fd_ is cleared either way, so a second release does
    // nothing.
    fcntl(fd_, F_OFD_SETLK, &fl);
    fd_ = -1;
}

bool rangeIsLocked(int fd, std::uint64_t offset, std::uint64_t length, LockKind kind) {
    struct flock fl = rangeOf(offset, length, typeOf(kind));
    // GETLK rewrites fl to a conflicting lock, or sets F_UNLCK when there is none; a failing call
    // counts as unlocked.
    if (fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;
    return fl.l_type != F_UNLCK;
}

}  // namespace jet
