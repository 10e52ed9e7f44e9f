#include "jet/write_transaction.h"

#include "jet/fault_injection.h"
#include "jet/format.h"
#include "jet/journal.h"
#include "jet/write_error.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace jet {
namespace {

// The writers' lock: one byte of our own, far past any data of a Jet file
// (2 GiB at most) and outside the ranges Jet itself is known to lock.
constexpr std::uint64_t kWriterLockOffset = 0x7FFFFF00;
constexpr std::uint64_t kWriterLockLength = 1;

RangeLock lockWriters(int fd, const std::string& path) {
    return RangeLock(fd, kWriterLockOffset, kWriterLockLength, LockKind::Exclusive, path);
}

std::uint64_t fileSize(int fd, const std::string& path) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw IoError("Cannot read the size of \"" + path + "\": " + std::strerror(errno));
    return static_cast<std::uint64_t>(st.st_size);
}

void rollBackIfLeft(int fd, const std::string& path) {
    const std::string journal = journalPathFor(path);
    if (journalExists(journal)) rollBackJournal(journal, fd, path);
}

}  // namespace

bool recoverUnfinishedWrite(int fd, const std::string& path) {
    const std::string journal = journalPathFor(path);
    if (!journalExists(journal)) return false;
    RangeLock lock = lockWriters(fd, path);
    return journalExists(journal) && rollBackJournal(journal, fd, path);
}

WriteTransaction::WriteTransaction(int fd, std::string path)
    : fd_(fd), path_(std::move(path)), lock_(lockWriters(fd, path_)) {
    rollBackIfLeft(fd_, path_);
    originalSize_ = fileSize(fd_, path_);
    if (originalSize_ % format::kPageSize != 0)
        throw WriteRefused("\"" + path_ + "\" is damaged: its size is not a whole number of pages");
    pageCount_ = static_cast<std::uint32_t>(originalSize_ / format::kPageSize);
}

WriteTransaction::CachedPage& WriteTransaction::load(std::uint32_t number) {
    auto it = pages_.find(number);
    if (it != pages_.end()) return it->second;
    if (number >= pageCount_)
        throw IoError("\"" + path_ + "\" has no page " + std::to_string(number));
    CachedPage cached;
    cached.data.resize(format::kPageSize);
    std::size_t done = 0;
    while (done < format::kPageSize) {
        const ssize_t n = ::pread(fd_, cached.data.data() + done, format::kPageSize - done,
                                  static_cast<off_t>(std::uint64_t(number) * format::kPageSize + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw IoError("Cannot read page " + std::to_string(number) + " of \"" + path_ + "\"");
        done += static_cast<std::size_t>(n);
    }
    return pages_.emplace(number, std::move(cached)).first->second;
}

const std::uint8_t* WriteTransaction::page(std::uint32_t number) { return load(number).data.data(); }

std::uint8_t* WriteTransaction::pageForWrite(std::uint32_t number) {
    CachedPage& p = load(number);
    if (!p.dirty && !p.appended) p.original = p.data;
    p.dirty = true;
    return p.data.data();
}

std::uint32_t WriteTransaction::appendPage() {
    if (pageCount_ >= format::kMaxPages)
        throw WriteRefused("\"" + path_ + "\" has reached the largest size of its format (2 GB)");
    const std::uint32_t number = pageCount_++;
    CachedPage p;
    p.data.assign(format::kPageSize, 0);
    p.dirty = true;
    p.appended = true;
    pages_.emplace(number, std::move(p));
    return number;
}

void WriteTransaction::writePages() {
    for (const auto& [number, p] : pages_) {
        if (!p.dirty) continue;
        passWritePoint("page write");
        const std::uint8_t* data = p.data.data();
        std::size_t left = format::kPageSize;
        std::uint64_t offset = std::uint64_t(number) * format::kPageSize;
        while (left > 0) {
            const ssize_t n = ::pwrite(fd_, data, left, static_cast<off_t>(offset));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0)
                throw IoError("Cannot write \"" + path_ + "\": " + std::strerror(errno ? errno : ENOSPC));
            data += n;
            left -= static_cast<std::size_t>(n);
            offset += static_cast<std::uint64_t>(n);
        }
    }
    passWritePoint("database flush");
    flushFile(fd_, path_);
}

void WriteTransaction::commit() {
    if (committed_) return;
    std::vector<JournalRecord> originals;
    bool anyChange = false;
    for (auto& [number, p] : pages_) {
        if (!p.dirty) continue;
        if (!p.appended && p.data == p.original) {
            p.dirty = false;  // changed and changed back
            continue;
        }
        anyChange = true;
        if (!p.appended) originals.push_back({number, p.original});
    }
    if (!anyChange) {
        committed_ = true;
        return;
    }
    const std::string journal = journalPathFor(path_);
    writeJournal(journal, originalSize_, originals);
    try {
        writePages();
        removeJournal(journal);
    } catch (const Error&) {
        // Put the file back now; should that fail too, the journal stays and
        // the next opener rolls it back.
        try {
            if (journalExists(journal)) rollBackJournal(journal, fd_, path_);
        } catch (const Error&) {
        }
        throw;
    }
    committed_ = true;
}

}  // namespace jet
