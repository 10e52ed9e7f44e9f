#pragma once

// The one write path. Every change to a database file happens inside a
// WriteTransaction: it holds the writers' lock, reads each page it touches
// fresh from the file, keeps the changes in memory, and on commit journals
// the original pages, writes the new ones, flushes, and removes the journal.
// A transaction that is not committed, or whose commit fails, leaves the file
// as it was.

#include "jet/file_lock.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace jet {

class WriteTransaction {
public:
    // Waits for the writers' lock on the database open on `fd`, and rolls
    // back a change that another writer left unfinished.
    WriteTransaction(int fd, std::string path);
    ~WriteTransaction() = default;
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

    const std::string& path() const { return path_; }
    // Pages in the file, with those appended by this transaction.
    std::uint32_t pageCount() const { return pageCount_; }

    // A page as this transaction sees it. Throws IoError past the end.
    const std::uint8_t* page(std::uint32_t number);
    // The same page, to be changed; it is written on commit.
    std::uint8_t* pageForWrite(std::uint32_t number);
    // A new zeroed page after the last one; the file grows on commit.
    std::uint32_t appendPage();

    // Makes every change durable, or none. Throws IoError when the file
    // system fails; the file is then as it was before the transaction.
    void commit();
    bool committed() const { return committed_; }

private:
    struct CachedPage {
        std::vector<std::uint8_t> data;
        bool dirty = false;
        bool appended = false;
        std::vector<std::uint8_t> original;  // pages of the file only
    };
    CachedPage& load(std::uint32_t number);
    void writePages();

    int fd_;
    std::string path_;
    RangeLock lock_;
    std::uint64_t originalSize_ = 0;
    std::uint32_t pageCount_ = 0;
    std::map<std::uint32_t, CachedPage> pages_;
    bool committed_ = false;
};

// Rolls back an unfinished change left beside the database open on `fd`, under
// the writers' lock. Returns whether one was rolled back.
bool recoverUnfinishedWrite(int fd, const std::string& path);

}  // namespace jet
