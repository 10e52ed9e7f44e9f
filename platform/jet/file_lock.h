#pragma once

// Byte-range locks shared between processes, as Linux open-file-description
// locks: they belong to the open file, not to the process, so closing another
// handle on the same file never drops them, and two handles in one process
// exclude each other like two processes do.

#include <cstdint>
#include <string>

namespace jet {

enum class LockKind { Shared, Exclusive };

class RangeLock {
public:
    RangeLock() = default;
    // Waits until the range can be locked. Throws IoError on failure.
    RangeLock(int fd, std::uint64_t offset, std::uint64_t length, LockKind kind,
              const std::string& fileName);
    // Takes the lock only when nobody holds a conflicting one.
    static RangeLock tryLock(int fd, std::uint64_t offset, std::uint64_t length, LockKind kind);

    RangeLock(RangeLock&& other) noexcept;
    RangeLock& operator=(RangeLock&& other) noexcept;
    RangeLock(const RangeLock&) = delete;
    RangeLock& operator=(const RangeLock&) = delete;
    ~RangeLock();

    bool held() const { return fd_ >= 0; }
    void release();

private:
    int fd_ = -1;
    std::uint64_t offset_ = 0;
    std::uint64_t length_ = 0;
};

// Whether anybody (another handle of this process included) holds a lock that
// conflicts with `kind` on the range.
bool rangeIsLocked(int fd, std::uint64_t offset, std::uint64_t length, LockKind kind);

}  // namespace jet
