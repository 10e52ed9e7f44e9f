#pragma once

// The rollback journal: before a database page is changed in place, its
// original content goes to "<database>-journal" beside the database, with a
// checksum, and is flushed. Removing the journal commits the change; a valid
// journal found later means the change did not finish, and it is rolled back.
//
// Layout (little-endian): header of 40 bytes ("HJETJRNL", version, page
// size, original file size, record count, reserved, checksum of the header);
// records of (page number, reserved, the page's bytes); a final checksum over
// everything before it. A journal that is cut short or whose checksums do not
// match was never complete, and then the database was never touched.

#include <cstdint>
#include <string>
#include <vector>

namespace jet {

struct JournalRecord {
    std::uint32_t page = 0;
    std::vector<std::uint8_t> original;  // one page
};

std::string journalPathFor(const std::string& databasePath);

// Writes and flushes the journal (and the folder entry that names it).
void writeJournal(const std::string& journalPath, std::uint64_t originalFileSize,
                  const std::vector<JournalRecord>& records);

// Puts back the pages of a complete journal into the database open on
// `databaseFd`, cuts the file to its original size, flushes, and removes the
// journal. An incomplete journal is only removed. Returns whether pages were
// restored. Call under the write lock.
bool rollBackJournal(const std::string& journalPath, int databaseFd, const std::string& databasePath);

// Removes the journal: the commit point. Flushes the folder so that the
// removal is durable.
void removeJournal(const std::string& journalPath);

bool journalExists(const std::string& journalPath);

// Flushes the file's data to the disk; IoError naming `path` on failure.
void flushFile(int fd, const std::string& path);

// Flushes the folder holding `path`, so that a file created or removed there
// stays so after a power loss.
void flushFolderOf(const std::string& path);

}  // namespace jet
