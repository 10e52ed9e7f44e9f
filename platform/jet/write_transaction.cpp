/*
 * Keeps a transaction's pages in an ordered map keyed by page number. load reads a page from the
 * file the first time it is asked for and serves the cached copy after that. pageForWrite saves a
 * page's first content, and appendPage adds zeroed pages past the file's end. commit turns the
 * changed pages into one log record, then writes them in place under the readers' exclusion,
 * handing a failed write to putBackOriginals.
 */
#include "jet/write_transaction.h"

#include "jet/database_locks.h"
#include "jet/write_points.h"
#include "jet/file_io.h"
#include "jet/format.h"
#include "jet/write_error.h"

#include <cassert>
#include <cerrno>
#include <cstring>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace jet {
namespace {

std::uint64_t fileSize(int fd, const std::string& path) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw IoError("Cannot read the size of \"" + path + "\": " + std::strerror(errno));
    return static_cast<std::uint64_t>(st.st_size);
}

// The offset is computed in 64 bits, since a page number times the page size can pass what 32 bits
// hold.
void writePage(int fd, const std::uint8_t* data, std::uint32_t number, const std::string& path) {
    if (!file_io::writeAt(fd, data, format::kPageSize, std::uint64_t(number) * format::kPageSize))
        throw IoError("Cannot write \"" + path + "\": " + std::strerror(errno));
}

}  // namespace

std::uint64_t checkStillTheFileAt(int fd, const std::string& path) {
    struct stat open {}, named {};
    if (::fstat(fd, &open) != 0) throw IoError("Cannot look at \"" + path + "\": " + std::strerror(errno));
    // A link count of zero means the open file was unlinked; otherwise the path must lead to the
    // same device and inode, so a different file renamed onto the path also fails.
    const bool same = open.st_nlink > 0 && ::stat(path.c_str(), &named) == 0 && named.st_dev == open.st_dev &&
                      named.st_ino == open.st_ino;
    if (!same)
        throw DatabaseFileReplaced(ErrorKind::FileReplaced,
                                   "The database \"" + path +
                                       "\" was removed, renamed or replaced since it was opened; nothing was "
                                       "written. Open it again to go on working",
                                   {.file = path});
    return std::uint64_t(open.st_size);
}

bool recoverUnfinishedWrite(int fd, const std::string& path) {
    // Without a log, false is returned before any lock is taken; with one, the writers' lock comes
    // first, then the identity check, then the replay.
    if (!journalExists(journalPathFor(path))) return false;
    RangeLock lock = locks::writers(fd, path);
    checkStillTheFileAt(fd, path);
    return recoverFromLog(path, fd);
}

// lock_ is declared after path_, so the lock is taken with the moved path and before the identity
// check; when prepare returns true the size is read from the file again rather than taken from
// that check.
WriteTransaction::WriteTransaction(int fd, std::string path, CommitLog& log)
    : fd_(fd), path_(std::move(path)), log_(&log), lock_(locks::writers(fd, path_)) {
    const std::uint64_t size = checkStillTheFileAt(fd_, path_);
    begin(log_->prepare(fd_) ? fileSize(fd_, path_) : size);
}

// No identity check, and log_ stays null, which commit and putBackOriginals treat as a file nobody
// else sees.
WriteTransaction::WriteTransaction(int fd, std::string path)
    : fd_(fd), path_(std::move(path)), lock_(locks::writers(fd, path_)) {
    begin(fileSize(fd_, path_));
}

void WriteTransaction::begin(std::uint64_t size) {
    originalSize_ = size;
    if (originalSize_ % format::kPageSize != 0)
        throw WriteRefused("\"" + path_ + "\" is damaged: its size is not a whole number of pages");
    pageCount_ = static_cast<std::uint32_t>(originalSize_ / format::kPageSize);
}

WriteTransaction::CachedPage& WriteTransaction::load(std::uint32_t number) {
    auto it = pages_.find(number);
    // Once cached, a page comes from memory, so reads after pageForWrite see this transaction's
    // change, and an appended page is found here before the end-of-file check.
    if (it != pages_.end()) return it->second;
    if (number >= pageCount_)
        throw IoError("\"" + path_ + "\" has no page " + std::to_string(number));
    CachedPage cached;
    cached.data.resize(format::kPageSize);
    if (file_io::readAt(fd_, cached.data.data(), format::kPageSize, std::uint64_t(number) * format::kPageSize) !=
        static_cast<long long>(format::kPageSize))
        throw IoError("Cannot read page " + std::to_string(number) + " of \"" + path_ + "\"");
    return pages_.emplace(number, std::move(cached)).first->second;
}

// The pointer stays valid: map nodes do not move on insert and the page buffer is never resized.
const std::uint8_t* WriteTransaction::page(std::uint32_t number) { return load(number).data.data(); }

std::uint8_t* WriteTransaction::pageForWrite(std::uint32_t number) {
    assert(!committed_ && "a page changed after commit() would never be written");
    CachedPage& p = load(number);
    // Only the first change to a file page saves its content, which commit compares against and
    // putBackOriginals writes back; appended pages keep no original.
    if (!p.dirty && !p.appended) p.original = p.data;
    p.dirty = true;
    return p.data.data();
}

std::uint32_t WriteTransaction::appendPage() {
    assert(!committed_ && "a page appended after commit() would never be written");
    if (pageCount_ >= format::kMaxPages)
        throw WriteRefused("\"" + path_ + "\" has reached the largest size of its format (2 GB)");
    // pageCount_ grows now, so page() accepts the new number at once, while the file grows only
    // when commit writes the page.
    const std::uint32_t number = pageCount_++;
    CachedPage p;
    p.data.assign(format::kPageSize, 0);
    p.dirty = true;
    p.appended = true;
    pages_.emplace(number, std::move(p));
    return number;
}

void WriteTransaction::writePages() {
    // Pages go out in ascending order; an appended page written past the end lengthens the file.
    for (const auto& [number, p] : pages_) {
        if (!p.dirty) continue;
        assert(number < pageCount_ && p.data.size() == format::kPageSize);
        passWritePoint("page write");
        writePage(fd_, p.data.data(), number, path_);
    }
}

void WriteTransaction::putBackOriginals() noexcept {
    try {
        for (const auto& [number, p] : pages_)
            if (p.dirty && !p.appended) writePage(fd_, p.original.data(), number, path_);
        if (fileSize(fd_, path_) != originalSize_ && ::ftruncate(fd_, static_cast<off_t>(originalSize_)) != 0)
            throw IoError("Cannot restore the size of \"" + path_ + "\"");
        if (log_) log_->withdrawLast();
    } catch (const Error&) {
        // The record stays in the log: the next writer replays it, this one
        // too, since it no longer knows what the database holds.
        if (log_) log_->forget();
    }
}

void WriteTransaction::commit() {
    if (committed_) return;
    std::vector<LoggedPage> logged;
    for (auto& [number, p] : pages_) {
        if (!p.dirty) continue;
        if (!p.appended && p.data == p.original) {
            p.dirty = false;  // changed and changed back
            continue;
        }
        logged.push_back({number, p.appended ? nullptr : p.original.data(), p.data.data()});
    }
    if (logged.empty()) {
        committed_ = true;
        return;
    }
    if (!log_) {
        // Nobody else sees this file yet: no log needed, one flush.
        writePages();
        passWritePoint("database flush");
        flushFile(fd_, path_);
        committed_ = true;
        return;
    }
    // Ten pages in the file plus two appended give a before size of ten pages and an after size of
    // twelve.
    log_->append(logged, originalSize_, std::uint64_t(pageCount_) * format::kPageSize);
    std::optional<locks::ChangingLock> readersOut;
    try {
        // readersOut holds the readers' exclusion until commit returns; if it cannot be had,
        // nothing has reached the database, so the record is only withdrawn.
        readersOut.emplace(fd_, path_);
    } catch (const Error&) {
        log_->withdrawLast();
        throw;
    }
    try {
        writePages();
    } catch (const Error&) {
        putBackOriginals();
        throw;
    }
    committed_ = true;
}

}  // namespace jet
