#pragma once

// Whole pages of a database file by page number, through a bounded cache.
// The file is opened shared: other processes may read and write it, so a
// writer calls dropCache() under its lock before it trusts any page again.

#include "jet/bytes.h"
#include "jet/format.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace jet {

// One page, kept alive as long as the handle is held (also after the cache
// has let go of it).
class PageRef {
public:
    PageRef() = default;
    explicit PageRef(std::shared_ptr<const std::uint8_t> data) : data_(std::move(data)) {}
    const std::uint8_t* data() const { return data_.get(); }
    Bytes bytes() const { return {data_.get(), format::kPageSize}; }
    std::uint8_t operator[](std::size_t i) const { return data_.get()[i]; }

private:
    std::shared_ptr<const std::uint8_t> data_;
};

class PageSource {
public:
    // Opens the file for reading (or reading and writing), shared. Throws
    // Error naming the file when it cannot be opened.
    static PageSource openFile(const std::string& path, bool writable = false);
    // A database held in memory (tests, fuzzing); `name` stands for the path
    // in messages.
    static PageSource fromBuffer(std::vector<std::uint8_t> bytes, std::string name);

    PageSource(PageSource&&) noexcept;
    PageSource& operator=(PageSource&&) noexcept;
    ~PageSource();

    const std::string& path() const { return path_; }
    int fd() const { return fd_; }  // -1 for a buffer
    std::uint64_t fileSize() const { return fileSize_; }
    std::uint32_t pageCount() const { return pageCount_; }

    // The page; a page past the end of the file is a FormatError.
    PageRef page(std::uint32_t number);

    // Forgets every cached page and looks at the file's size again.
    void dropCache();

    // Pages that stand in for the file's, and the size of the file they make:
    // committed changes the file does not hold yet (see journal.h).
    void setOverlay(std::map<std::uint32_t, std::shared_ptr<const std::uint8_t>> pages, std::uint64_t size);
    void clearOverlay();
    // Replaces cached pages with the content just written to the file.
    void updateCached(std::uint32_t number, const std::uint8_t* data);

    // How many pages the cache may hold before it starts over.
    void setCacheCapacity(std::size_t pages) { capacity_ = pages; }

private:
    PageSource() = default;
    PageRef load(std::uint32_t number);

    std::string path_;
    int fd_ = -1;
    std::shared_ptr<const std::vector<std::uint8_t>> buffer_;
    std::uint64_t fileSize_ = 0;
    std::uint32_t pageCount_ = 0;
    std::vector<std::shared_ptr<const std::uint8_t>> cache_;
    std::size_t cached_ = 0;
    std::vector<std::shared_ptr<std::uint8_t>> spare_;  // page buffers free for reuse
    std::size_t capacity_ = 1024;  // 4 MiB: a scan reads each page once
    std::map<std::uint32_t, std::shared_ptr<const std::uint8_t>> overlay_;
    std::uint64_t overlaySize_ = 0;
    bool overlaid_ = false;
};

}  // namespace jet
