#include "jet/journal.h"

#include "jet/fault_injection.h"
#include "jet/format.h"
#include "jet/write_error.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace jet {
namespace {

constexpr char kMagic[8] = {'H', 'J', 'E', 'T', 'J', 'R', 'N', 'L'};
constexpr std::uint32_t kVersion = 1;
constexpr std::size_t kHeaderSize = 40;
constexpr std::size_t kHeaderChecksumOffset = 32;
constexpr std::size_t kRecordHeaderSize = 8;
constexpr std::size_t kChecksumSize = 8;

// A 64-bit checksum, word by word: cheap, and any torn or stale write changes it.
std::uint64_t checksum(const std::uint8_t* data, std::size_t size) {
    std::uint64_t h = 0xCBF29CE484222325ull ^ size;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, data + i, 8);
        h = (h ^ w) * 0x100000001B3ull;
        h ^= h >> 29;
    }
    for (; i < size; ++i) h = (h ^ data[i]) * 0x100000001B3ull;
    return h;
}

template <typename T> void put(std::vector<std::uint8_t>& out, T v) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
    out.insert(out.end(), p, p + sizeof v);
}

template <typename T> T get(const std::uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

[[noreturn]] void fail(const std::string& what, const std::string& path) {
    throw IoError(what + " \"" + path + "\": " + std::strerror(errno));
}

std::vector<std::uint8_t> readWholeFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) fail("Cannot read the journal", path);
    std::vector<std::uint8_t> bytes;
    std::uint8_t buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) { ::close(fd); fail("Cannot read the journal", path); }
        if (n == 0) break;
        bytes.insert(bytes.end(), buf, buf + n);
    }
    ::close(fd);
    return bytes;
}

struct ParsedJournal {
    std::uint64_t originalSize = 0;
    std::vector<std::pair<std::uint32_t, const std::uint8_t*>> pages;
};

bool parse(const std::vector<std::uint8_t>& bytes, ParsedJournal& out) {
    constexpr std::size_t page = format::kPageSize;
    if (bytes.size() < kHeaderSize + kChecksumSize) return false;
    if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return false;
    if (get<std::uint64_t>(&bytes[kHeaderChecksumOffset]) != checksum(bytes.data(), kHeaderChecksumOffset))
        return false;
    if (get<std::uint32_t>(&bytes[8]) != kVersion || get<std::uint32_t>(&bytes[12]) != page) return false;
    out.originalSize = get<std::uint64_t>(&bytes[16]);
    const std::uint32_t count = get<std::uint32_t>(&bytes[24]);
    const std::size_t expected = kHeaderSize + std::size_t(count) * (kRecordHeaderSize + page) + kChecksumSize;
    if (bytes.size() != expected || out.originalSize % page != 0) return false;
    const std::size_t body = expected - kChecksumSize;
    if (get<std::uint64_t>(&bytes[body]) != checksum(bytes.data(), body)) return false;
    for (std::size_t off = kHeaderSize; off < body; off += kRecordHeaderSize + page)
        out.pages.emplace_back(get<std::uint32_t>(&bytes[off]), &bytes[off + kRecordHeaderSize]);
    return true;
}

void writeAllAt(int fd, const std::uint8_t* data, std::size_t size, std::uint64_t offset,
                const std::string& path) {
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) fail("Cannot write", path);
        data += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
}

}  // namespace

std::string journalPathFor(const std::string& databasePath) { return databasePath + "-journal"; }

bool journalExists(const std::string& journalPath) {
    struct stat st {};
    return ::lstat(journalPath.c_str(), &st) == 0;
}

void flushFile(int fd, const std::string& path) {
    if (flushesSkipped()) return;
    if (::fdatasync(fd) != 0) fail("Cannot flush", path);
}

void flushFolderOf(const std::string& path) {
    if (flushesSkipped()) return;
    const std::string folder = folderOf(path);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) fail("Cannot open the folder", folder);
    const int rc = ::fsync(fd);
    ::close(fd);
    if (rc != 0 && errno != EINVAL) fail("Cannot flush the folder", folder);
}

void writeJournal(const std::string& journalPath, std::uint64_t originalFileSize,
                  const std::vector<JournalRecord>& records) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(kHeaderSize + records.size() * (kRecordHeaderSize + format::kPageSize) + kChecksumSize);
    bytes.insert(bytes.end(), kMagic, kMagic + sizeof kMagic);
    put<std::uint32_t>(bytes, kVersion);
    put<std::uint32_t>(bytes, static_cast<std::uint32_t>(format::kPageSize));
    put<std::uint64_t>(bytes, originalFileSize);
    put<std::uint32_t>(bytes, static_cast<std::uint32_t>(records.size()));
    put<std::uint32_t>(bytes, 0);
    put<std::uint64_t>(bytes, checksum(bytes.data(), kHeaderChecksumOffset));
    for (const auto& r : records) {
        put<std::uint32_t>(bytes, r.page);
        put<std::uint32_t>(bytes, 0);
        bytes.insert(bytes.end(), r.original.begin(), r.original.end());
    }
    put<std::uint64_t>(bytes, checksum(bytes.data(), bytes.size()));

    // O_EXCL: a journal already there belongs to an unfinished change that
    // must be rolled back first, never overwritten.
    int fd = ::open(journalPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) fail("Cannot create the journal", journalPath);
    try {
        passWritePoint("journal write");
        writeAllAt(fd, bytes.data(), bytes.size(), 0, journalPath);
        passWritePoint("journal flush");
        flushFile(fd, journalPath);
        ::close(std::exchange(fd, -1));
        passWritePoint("journal folder flush");
        flushFolderOf(journalPath);
    } catch (...) {
        if (fd >= 0) ::close(fd);
        ::unlink(journalPath.c_str());
        throw;
    }
}

bool rollBackJournal(const std::string& journalPath, int databaseFd, const std::string& databasePath) {
    const auto bytes = readWholeFile(journalPath);
    ParsedJournal journal;
    const bool complete = parse(bytes, journal);
    if (complete) {
        for (const auto& [page, data] : journal.pages) {
            passWritePoint("rollback page write");
            writeAllAt(databaseFd, data, format::kPageSize, std::uint64_t(page) * format::kPageSize,
                       databasePath);
        }
        passWritePoint("rollback truncate");
        if (::ftruncate(databaseFd, static_cast<off_t>(journal.originalSize)) != 0)
            fail("Cannot restore the size of", databasePath);
        passWritePoint("rollback flush");
        flushFile(databaseFd, databasePath);
    }
    removeJournal(journalPath);
    return complete;
}

void removeJournal(const std::string& journalPath) {
    passWritePoint("journal removal");
    if (::unlink(journalPath.c_str()) != 0 && errno != ENOENT) fail("Cannot remove the journal", journalPath);
    flushFolderOf(journalPath);
}

}  // namespace jet
