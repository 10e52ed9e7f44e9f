#pragma once

// The ".ldb" file beside a database opened shared: one 64-byte record for
// each program that has the database open (computer name, then user name,
// each 32 bytes NUL-padded), as Jet keeps it. Each opener holds a one-byte
// lock at 0x10000000 + k (k = 1..255) on the .ldb and owns record k - 1; the
// last one to close removes the file.

#include "jet/file_lock.h"

#include <string>

namespace jet {

std::string lockFilePathFor(const std::string& databasePath);

class LockFile {
public:
    // Takes a record in the database's .ldb, creating the file when needed.
    // Throws Error when that cannot be done (read-only folder, all 255 records
    // in use).
    LockFile(const std::string& databasePath, const std::string& userName = "Admin");
    ~LockFile();
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    const std::string& path() const { return path_; }
    int slot() const { return slot_; }  // 1..255

private:
    void writeRecord(const std::string& machine, const std::string& user);
    // Removes the lock file when no other opener holds a record (call under
    // the open/close lock).
    void removeIfLastOut();

    std::string path_;
    int fd_ = -1;
    int slot_ = 0;
    RangeLock slotLock_;
};

}  // namespace jet
