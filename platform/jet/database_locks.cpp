#include "jet/database_locks.h"

#include "jet/write_error.h"

#include <chrono>
#include <thread>

namespace jet::locks {
namespace {

constexpr auto kLongestWaitForReaders = std::chrono::seconds(30);

RangeLock waitForExclusive(int fd, std::uint64_t offset, const std::string& path,
                           std::chrono::steady_clock::time_point deadline) {
    for (auto pause = std::chrono::microseconds(20);; pause = std::min(pause * 2, std::chrono::microseconds(1000))) {
        RangeLock lock = RangeLock::tryLock(fd, offset, 1, LockKind::Exclusive);
        if (lock.held()) return lock;
        if (std::chrono::steady_clock::now() > deadline)
            throw IoError("\"" + path + "\" is being read by another program that does not finish; nothing was "
                          "written");
        std::this_thread::sleep_for(pause);
    }
}

}  // namespace

ChangingLock::ChangingLock(int fd, const std::string& path) {
    static_assert(kReaders == kPending + 1);
    both = RangeLock::tryLock(fd, kPending, 2, LockKind::Exclusive);
    if (both.held()) return;  // nobody reading: the usual case
    const auto deadline = std::chrono::steady_clock::now() + kLongestWaitForReaders;
    pending = waitForExclusive(fd, kPending, path, deadline);
    readers = waitForExclusive(fd, kReaders, path, deadline);
}

}  // namespace jet::locks
