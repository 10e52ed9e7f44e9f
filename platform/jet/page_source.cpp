/*
 * Serves whole pages by number, either from an in-memory buffer or from an open file. A file page
 * is looked up first in an overlay of committed pages, then in a per-page cache, and is finally
 * read by load. When the cache reaches capacity it is cleared all at once, and buffers no caller
 * still holds are kept for reuse. dropCache, setOverlay, clearOverlay and updateCached keep the
 * page count and the cache in step with the file as it changes.
 */
#include "jet/page_source.h"

#include "jet/file_io.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace jet {

namespace {

// The system's refusal to open or read `path`, with its errno kept as data.
Error cannotRead(const std::string& path, const std::string& what) {
    // errno is captured first, since building the message may make calls that overwrite it.
    const int code = errno;
    return Error(ErrorKind::CannotOpen, path + ": " + what + ": " + std::strerror(code), {.file = path, .systemError = code});
}

// Directories, devices and the like are refused as NotADatabase.
std::uint64_t sizeOfOpenFile(int fd, const std::string& path) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw cannotRead(path, "cannot read the file's size");
    if (!S_ISREG(st.st_mode)) throw Error(ErrorKind::NotADatabase, path + ": is not a regular file", {.file = path});
    return static_cast<std::uint64_t>(st.st_size);
}

// A trailing partial page is ignored, so 2.5 pages of bytes give 2; counts above kMaxPages are
// clamped to it.
std::uint32_t wholePages(std::uint64_t size) {
    const std::uint64_t pages = size / format::kPageSize;
    return pages > format::kMaxPages ? format::kMaxPages : static_cast<std::uint32_t>(pages);
}

}  // namespace

PageSource PageSource::openFile(const std::string& path, bool writable) {
    PageSource source;
    source.path_ = path;
    // O_CLOEXEC keeps the descriptor from leaking into processes started through exec.
    source.fd_ = ::open(path.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (source.fd_ < 0) throw cannotRead(path, "cannot open the file");
    source.fileSize_ = sizeOfOpenFile(source.fd_, path);
    source.pageCount_ = wholePages(source.fileSize_);
    // One empty slot per page. A buffer source never uses the cache, since page() returns before
    // reaching it.
    source.cache_.resize(source.pageCount_);
    return source;
}

PageSource PageSource::fromBuffer(std::vector<std::uint8_t> bytes, std::string name) {
    PageSource source;
    source.path_ = std::move(name);
    source.fileSize_ = bytes.size();
    source.pageCount_ = wholePages(bytes.size());
    // Held through a shared pointer so each PageRef can share ownership of the whole buffer.
    source.buffer_ = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    return source;
}

// Members start at their defaults, with fd_ at -1, so the assignment closes nothing.
PageSource::PageSource(PageSource&& other) noexcept { *this = std::move(other); }

PageSource& PageSource::operator=(PageSource&& other) noexcept {
    if (this != &other) {
        // The old descriptor is closed before the other's is taken. Setting other.fd_ to -1 keeps
        // the other's destructor from closing it again.
        if (fd_ >= 0) ::close(fd_);
        path_ = std::move(other.path_);
        fd_ = other.fd_;
        other.fd_ = -1;
        buffer_ = std::move(other.buffer_);
        fileSize_ = other.fileSize_;
        pageCount_ = other.pageCount_;
        cache_ = std::move(other.cache_);
        cached_ = other.cached_;
        spare_ = std::move(other.spare_);
        capacity_ = other.capacity_;
        overlay_ = std::move(other.overlay_);
        overlaySize_ = other.overlaySize_;
        overlaid_ = other.overlaid_;
    }
    return *this;
}

PageSource::~PageSource() {
    if (fd_ >= 0) ::close(fd_);
}

PageRef PageSource::page(std::uint32_t number) {
    if (number >= pageCount_)
        throw FormatError("page " + std::to_string(number) + " lies beyond the end of the file (" +
                          std::to_string(pageCount_) + " pages)");
    if (buffer_) {
        // Share ownership of the buffer, point at the page inside it.
        return PageRef(std::shared_ptr<const std::uint8_t>(
            buffer_, buffer_->data() + std::size_t(number) * format::kPageSize));
    }
    // Overlay pages take precedence over both the cache and the file.
    if (overlaid_) {
        const auto it = overlay_.find(number);
        if (it != overlay_.end()) return PageRef(it->second);
    }
    if (const auto& hit = cache_[number]) return PageRef(hit);
    return load(number);
}

PageRef PageSource::load(std::uint32_t number) {
    // When the cache is full, the whole cache is cleared at once rather than evicting a single
    // page.
    if (cached_ >= capacity_) {
        // Buffers nobody else holds are kept for the next pages: a long scan
        // then reuses the same memory instead of freeing and asking again.
        for (auto& slot : cache_) {
            // A use count of 1 means only the cache holds the buffer, so it can be overwritten.
            // Buffers still held by a PageRef stay alive with their holders.
            if (slot && slot.use_count() == 1) spare_.push_back(std::const_pointer_cast<std::uint8_t>(slot));
            slot.reset();
        }
        cached_ = 0;
    }
    std::shared_ptr<std::uint8_t> data;
    if (!spare_.empty()) {
        data = std::move(spare_.back());
        spare_.pop_back();
    } else {
        data.reset(new std::uint8_t[format::kPageSize], std::default_delete<std::uint8_t[]>());
    }
    // The offset is computed in 64 bits, so page numbers past 4 GiB / kPageSize do not wrap.
    const long long n = file_io::readAt(fd_, data.get(), format::kPageSize, std::uint64_t(number) * format::kPageSize);
    if (n < 0) throw cannotRead(path_, "cannot read page " + std::to_string(number));
    // A short read means the file shrank after pageCount_ was measured.
    if (n < static_cast<long long>(format::kPageSize))
        throw FormatError("page " + std::to_string(number) +
                          " lies beyond the end of the file (the file became shorter)");
    cache_[number] = data;
    ++cached_;
    // The cache and the caller share the same buffer.
    return PageRef(std::move(data));
}

void PageSource::dropCache() {
    // A buffer never changes size, so there is nothing to refresh.
    if (buffer_) return;
    // Under an overlay, the size comes from the committed state rather than from the file.
    fileSize_ = overlaid_ ? overlaySize_ : sizeOfOpenFile(fd_, path_);
    pageCount_ = wholePages(fileSize_);
    // Every slot is emptied, but spare_ is left as it is.
    cache_.assign(pageCount_, nullptr);
    cached_ = 0;
}

void PageSource::setOverlay(std::map<std::uint32_t, std::shared_ptr<const std::uint8_t>> pages, std::uint64_t size) {
    overlay_ = std::move(pages);
    overlaySize_ = size;
    overlaid_ = true;
    dropCache();
}

void PageSource::clearOverlay() {
    if (!overlaid_) return;
    overlay_.clear();
    overlaid_ = false;
    dropCache();
}

void PageSource::updateCached(std::uint32_t number, const std::uint8_t* data) {
    if (buffer_ || overlaid_) return;
    // Writing past the end grows the count; for example, writing page 10 of an 8-page file makes
    // the count 11.
    if (number >= pageCount_) {
        fileSize_ = std::max<std::uint64_t>(fileSize_, std::uint64_t(number + 1) * format::kPageSize);
        pageCount_ = wholePages(fileSize_);
        cache_.resize(pageCount_);
    }
    auto& slot = cache_[number];
    // A new page is cached only while there is room, but an existing slot is always replaced.
    if (!slot) {
        if (cached_ >= capacity_) return;
        ++cached_;
    }
    // A fresh buffer is used rather than the old one, since PageRefs may still be reading the old
    // content.
    std::shared_ptr<std::uint8_t> copy(new std::uint8_t[format::kPageSize], std::default_delete<std::uint8_t[]>());
    std::memcpy(copy.get(), data, format::kPageSize);
    slot = std::move(copy);
}

}  // namespace jet
