/*
 * Loops over pread and pwrite until every byte has moved, retrying calls interrupted by a signal,
 * so callers see one result per request and read errno themselves.
 */
#include "jet/file_io.h"

#include <cerrno>
#include <sys/types.h>
#include <unistd.h>

namespace jet::file_io {

long long readAt(int fd, void* into, std::size_t size, std::uint64_t offset) noexcept {
    auto* p = static_cast<std::uint8_t*>(into);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, p + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        // A zero-byte read means end of file, so the count read so far is returned and a short
        // count tells the caller the file ended.
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<long long>(done);
}

bool writeAt(int fd, const void* from, std::size_t size, std::uint64_t offset) noexcept {
    const auto* p = static_cast<const std::uint8_t*>(from);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(fd, p + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        // A write that moves nothing without an error would loop forever, so it is reported as
        // ENOSPC.
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace jet::file_io
