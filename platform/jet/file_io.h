#pragma once

// Positioned reads and writes that finish the job: the system may move
// fewer bytes than asked or be interrupted by a signal, and every caller
// would otherwise repeat the same loop. Errors come back as errno so that
// each caller words its own message.

#include <cstddef>
#include <cstdint>

namespace jet::file_io {

// Reads up to `size` bytes at `offset`. Returns the bytes read, fewer only
// at the end of the file, or -1 with errno set.
long long readAt(int fd, void* into, std::size_t size, std::uint64_t offset) noexcept;

// Writes all `size` bytes at `offset`. Returns false with errno set; a write
// that makes no progress sets ENOSPC.
bool writeAt(int fd, const void* from, std::size_t size, std::uint64_t offset) noexcept;

}  // namespace jet::file_io
