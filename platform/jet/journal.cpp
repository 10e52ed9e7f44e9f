#include "jet/journal.h"

#include "jet/database_locks.h"
#include "jet/write_points.h"
#include "jet/file_io.h"
#include "jet/format.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace jet {
namespace {

constexpr std::size_t kPage = format::kPageSize;
constexpr char kMagic[8] = {'H', 'J', 'E', 'T', 'J', 'R', 'N', 'L'};
constexpr std::uint32_t kVersion = 2;
constexpr std::uint32_t kRecordMagic = 0x4E585448;  // "HTXN"
constexpr std::uint64_t kHeaderArea = 4096;        // records start here
constexpr std::uint64_t kHintsOffset = 128;
// A record's head (its entries included) ends in a checksum of what precedes it.
constexpr std::size_t kHeadChecksumSize = sizeof(std::uint64_t);
// Pre-allocated size; a log that has grown past it is checkpointed before
// the next transaction.
constexpr std::uint64_t kLogCapacity = 2u << 20;

using Boot = std::array<std::uint8_t, 16>;

struct FixedHeader {
    char magic[8];
    std::uint32_t version;
    std::uint32_t pageSize;
    std::uint64_t salt;
    std::uint64_t firstSeq;
    std::uint64_t dev;
    std::uint64_t ino;
    std::uint64_t resetSize;
    std::uint64_t page0Sum;
    Boot boot;
    std::uint64_t checksum;
};
static_assert(sizeof(FixedHeader) == 88);

struct Hints {
    std::uint64_t lastSeq;
    std::uint64_t lastOffset;
    std::uint64_t end;
};

struct RecordHead {
    std::uint32_t magic;
    std::uint32_t count;
    std::uint64_t salt;
    std::uint64_t seq;
    std::uint64_t oldSize;
    std::uint64_t newSize;
};
static_assert(sizeof(RecordHead) == 40);

struct RecordEntry {
    std::uint32_t page;
    std::uint32_t reserved;
    std::uint64_t before;  // 0: a page the transaction adds
    std::uint64_t after;
};
static_assert(sizeof(RecordEntry) == 24);

std::uint64_t recordHeadSize(std::uint32_t count) {
    return sizeof(RecordHead) + std::uint64_t(count) * sizeof(RecordEntry) + kHeadChecksumSize;
}

[[noreturn]] void fail(const std::string& what, const std::string& path) {
    throw IoError(what + " \"" + path + "\": " + std::strerror(errno ? errno : EIO));
}

void readExactly(int fd, void* into, std::size_t size, std::uint64_t offset, const std::string& path) {
    const long long n = file_io::readAt(fd, into, size, offset);
    if (n < 0) fail("Cannot read", path);
    if (std::size_t(n) < size) {
        errno = EIO;
        fail("Unexpected end of", path);
    }
}

// Reads what is there; returns the number of bytes read (short at the end).
std::size_t readUpTo(int fd, void* into, std::size_t size, std::uint64_t offset, const std::string& path) {
    const long long n = file_io::readAt(fd, into, size, offset);
    if (n < 0) fail("Cannot read", path);
    return std::size_t(n);
}

void writeAllAt(int fd, const void* from, std::size_t size, std::uint64_t offset, const std::string& path) {
    if (!file_io::writeAt(fd, from, size, offset)) fail("Cannot write", path);
}

std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Which boot of the machine wrote the log: after a restart, pages that were
// written in place but never flushed may be gone, so every record is replayed.
const Boot& currentBoot() {
    static const Boot boot = [] {
        Boot b{};
        std::ifstream in("/proc/sys/kernel/random/boot_id");
        std::string text;
        std::getline(in, text);
        std::size_t k = 0;
        for (std::size_t i = 0; i + 1 < text.size() && k < b.size(); ++i) {
            if (text[i] == '-') continue;
            b[k++] = static_cast<std::uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16));
            ++i;
        }
        return b;
    }();
    return boot;
}

std::uint64_t randomSalt() {
    static std::mt19937_64 random{std::random_device{}()};
    return random() | 1;
}

struct DatabaseIdentity {
    std::uint64_t dev = 0, ino = 0, size = 0, page0Sum = 0;
};

DatabaseIdentity identityOf(int dbFd, const std::string& dbPath) {
    struct stat st {};
    if (::fstat(dbFd, &st) != 0) fail("Cannot read the size of", dbPath);
    DatabaseIdentity id{std::uint64_t(st.st_dev), std::uint64_t(st.st_ino), std::uint64_t(st.st_size), 0};
    std::vector<std::uint8_t> page0(kPage, 0);
    readUpTo(dbFd, page0.data(), kPage, 0, dbPath);
    id.page0Sum = pageChecksum(page0.data(), kPage);
    return id;
}

std::uint64_t sumOfPageAt(int dbFd, std::uint32_t page, const std::string& dbPath) {
    std::vector<std::uint8_t> bytes(kPage, 0);
    if (readUpTo(dbFd, bytes.data(), kPage, std::uint64_t(page) * kPage, dbPath) != kPage) return 0;
    return pageChecksum(bytes.data(), kPage);
}

std::uint64_t sizeOf(int fd, const std::string& path) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) fail("Cannot read the size of", path);
    return std::uint64_t(st.st_size);
}

struct LoggedTxn {
    std::uint64_t offset = 0;
    bool cutShort = false;  // the file ends inside its pages
    RecordHead head{};
    std::vector<RecordEntry> entries;
    std::uint64_t imagesOffset() const { return offset + recordHeadSize(head.count); }
    std::uint64_t end() const { return imagesOffset() + std::uint64_t(head.count) * kPage; }
};

// The log as its headers describe it; the pages' contents are not read.
struct LogView {
    bool headerValid = false;
    FixedHeader fixed{};
    Hints hints{};
    std::vector<LoggedTxn> txns;
    std::uint64_t end = kHeaderArea;
    // A record of this log lies past the first one that does not hold.
    bool damagedInside = false;
    std::uint64_t lastSeq() const { return txns.empty() ? fixed.firstSeq - 1 : txns.back().head.seq; }
};

bool validFixedHeader(const FixedHeader& h) {
    return std::memcmp(h.magic, kMagic, sizeof kMagic) == 0 && h.version == kVersion && h.pageSize == kPage &&
           h.checksum == pageChecksum(reinterpret_cast<const std::uint8_t*>(&h), offsetof(FixedHeader, checksum));
}

// The record whose head starts at `offset`, when that head holds (its magic,
// this log's salt, a sane page count and its checksum); its pages are not read.
std::optional<LoggedTxn> recordAt(int fd, const std::string& path, std::uint64_t salt, std::uint64_t offset,
                                  std::uint64_t fileSize) {
    LoggedTxn txn;
    txn.offset = offset;
    if (readUpTo(fd, &txn.head, sizeof txn.head, offset, path) != sizeof txn.head) return std::nullopt;
    const RecordHead& h = txn.head;
    if (h.magic != kRecordMagic || h.salt != salt || h.count == 0 || h.count > format::kMaxPages) return std::nullopt;
    std::vector<std::uint8_t> head(recordHeadSize(h.count));
    if (readUpTo(fd, head.data(), head.size(), offset, path) != head.size()) return std::nullopt;
    std::uint64_t stored;
    std::memcpy(&stored, head.data() + head.size() - kHeadChecksumSize, kHeadChecksumSize);
    if (stored != pageChecksum(head.data(), head.size() - kHeadChecksumSize)) return std::nullopt;
    txn.entries.resize(h.count);
    std::memcpy(txn.entries.data(), head.data() + sizeof(RecordHead), h.count * sizeof(RecordEntry));
    txn.cutShort = txn.end() > fileSize;
    return txn;
}

// Whether a record of this log with a sequence number after `lastSeq` starts
// at or after `from`. Records are written one after the other and each is
// flushed before the next is begun, so a crash only ever leaves the last one
// unfinished: one that holds past one that does not means the log is damaged.
bool laterRecordFrom(int fd, const std::string& path, const FixedHeader& fixed, std::uint64_t lastSeq,
                     std::uint64_t from, std::uint64_t fileSize) {
    // The salt is random: look for it, then for a whole record around it.
    constexpr std::size_t kChunk = 1u << 20;
    constexpr std::uint64_t kSaltAt = offsetof(RecordHead, salt);
    std::vector<std::uint8_t> chunk(kChunk + sizeof(RecordHead));
    for (std::uint64_t at = from + kSaltAt; at < fileSize; at += kChunk) {
        const std::size_t got = readUpTo(fd, chunk.data(), chunk.size(), at, path);
        const std::uint8_t* p = chunk.data();
        const std::uint8_t* end = chunk.data() + got;
        while (const void* hit = ::memmem(p, std::size_t(end - p), &fixed.salt, sizeof fixed.salt)) {
            const auto pos = static_cast<const std::uint8_t*>(hit);
            const std::uint64_t start = at + std::uint64_t(pos - chunk.data()) - kSaltAt;
            const auto record = recordAt(fd, path, fixed.salt, start, fileSize);
            if (record && record->head.seq > lastSeq) return true;
            p = pos + 1;
        }
    }
    return false;
}

LogView readLog(int fd, const std::string& path) {
    LogView view;
    std::uint8_t area[kHintsOffset + sizeof(Hints)];
    if (readUpTo(fd, area, sizeof area, 0, path) != sizeof area) return view;
    std::memcpy(&view.fixed, area, sizeof view.fixed);
    std::memcpy(&view.hints, area + kHintsOffset, sizeof view.hints);
    view.headerValid = validFixedHeader(view.fixed);
    if (!view.headerValid) return view;
    const std::uint64_t fileSize = sizeOf(fd, path);
    std::uint64_t offset = kHeaderArea;
    for (std::uint64_t seq = view.fixed.firstSeq;; ++seq) {
        auto txn = recordAt(fd, path, view.fixed.salt, offset, fileSize);
        if (!txn || txn->head.seq != seq) break;
        view.txns.push_back(std::move(*txn));
        if (view.txns.back().cutShort) break;
        offset = view.txns.back().end();
    }
    view.end = view.txns.empty() ? offset : view.txns.back().end();
    // Each append writes the hints with its record. Hints that name no other
    // end than the records' own need no search: a record lost in the middle
    // leaves them pointing past it.
    const bool hintsAgree = view.hints.lastSeq == view.lastSeq() && view.hints.end == view.end;
    const bool endsInsideARecord = !view.txns.empty() && view.txns.back().cutShort;
    view.damagedInside = !hintsAgree && !endsInsideARecord &&
                         laterRecordFrom(fd, path, view.fixed, view.lastSeq(), offset + 1, fileSize);
    return view;
}

// Why the log cannot belong to the database, or empty when it can.
std::string mismatch(const LogView& view, int dbFd, const std::string& dbPath) {
    const DatabaseIdentity id = identityOf(dbFd, dbPath);
    if (id.dev != view.fixed.dev || id.ino != view.fixed.ino) return "it was written for another file at that name";
    std::uint64_t largest = view.fixed.resetSize;
    bool page0Known = id.page0Sum == view.fixed.page0Sum;
    for (const auto& txn : view.txns) {
        largest = std::max(largest, txn.head.newSize);
        for (const auto& e : txn.entries)
            if (e.page == 0 && e.after == id.page0Sum) page0Known = true;
    }
    if (id.size < view.fixed.resetSize || id.size > largest)
        return "the database's size (" + std::to_string(id.size) + " bytes) is not one the journal knows";
    if (!page0Known) return "the database's header page is not the one the journal knows";
    return {};
}

bool applied(const LoggedTxn& txn, int dbFd, const std::string& dbPath) {
    if (sizeOf(dbFd, dbPath) != txn.head.newSize) return false;
    for (const auto& e : txn.entries)
        if (sumOfPageAt(dbFd, e.page, dbPath) != e.after) return false;
    return true;
}

bool needsReplay(const LogView& view, int dbFd, const std::string& dbPath) {
    if (view.txns.empty()) return false;
    if (view.fixed.boot != currentBoot()) return true;
    // Records before the last one reached the database before it was written.
    return !applied(view.txns.back(), dbFd, dbPath);
}

// The pages of a record, or nothing when they fail their checksums.
std::optional<std::vector<std::uint8_t>> imagesOf(const LoggedTxn& txn, int fd, const std::string& path) {
    if (txn.cutShort) return std::nullopt;
    std::vector<std::uint8_t> images(std::size_t(txn.head.count) * kPage);
    readExactly(fd, images.data(), images.size(), txn.imagesOffset(), path);
    for (std::size_t i = 0; i < txn.entries.size(); ++i)
        if (pageChecksum(&images[i * kPage], kPage) != txn.entries[i].after) return std::nullopt;
    return images;
}

std::string damagedMessage(const std::string& logPath, const std::string& dbPath) {
    return "The journal \"" + logPath + "\" of \"" + dbPath +
           "\" holds a change that reached the database, but the journal is damaged, so the change can be "
           "neither finished nor undone. Both files were left as they are; nothing will be written to the "
           "database until they are repaired or restored from a backup";
}

JournalDamaged damagedInside(const std::string& logPath, const std::string& dbPath) {
    return JournalDamaged(ErrorKind::JournalDamaged,
                          "The journal \"" + logPath + "\" of \"" + dbPath +
                              "\" is damaged: a record in it cannot be read, yet records after it can, so the "
                              "changes it holds can be neither finished nor undone. Both files were left as they "
                              "are; nothing will be written to the database until they are repaired or restored "
                              "from a backup",
                          {.file = dbPath, .name = logPath});
}

JournalOutOfStep outOfStep(const std::string& logPath, const std::string& dbPath, std::uint32_t page) {
    return JournalOutOfStep(
        ErrorKind::JournalOutOfStep,
        "The journal \"" + logPath + "\" does not fit the database \"" + dbPath + "\" as it is now: page " +
            std::to_string(page) +
            " holds neither the content the journal's changes were made to nor their result (the database was "
            "restored from a copy, or the journal is damaged), and replaying it would take changes back. Neither "
            "file was changed, and \"" + dbPath +
            "\" is not written while the journal is there: if the database was restored from a backup on purpose, "
            "remove the journal; otherwise keep both files and restore them from a backup",
        {.file = dbPath, .name = logPath});
}

// In the boot that wrote the log, every record reached the database before
// the next one was written (a record whose pages were put back is withdrawn,
// or else stays the last). So each page
// the records name holds the result of the last record that changed it, or,
// for the last record only, its content before or after (a writer may have
// died while writing it). Returns the first page that holds anything else: a
// replay would move it backwards. (After a restart nothing can be said: pages
// written since the last flush may be lost or torn, and the replay mends them.)
std::optional<std::uint32_t> pageOutOfStep(const std::vector<LoggedTxn>& txns, std::size_t kept, int dbFd,
                                           const std::string& dbPath) {
    if (kept == 0) return std::nullopt;
    std::map<std::uint32_t, std::pair<std::size_t, RecordEntry>> lastChange;
    for (std::size_t t = 0; t < kept; ++t)
        for (const auto& e : txns[t].entries) lastChange[e.page] = {t, e};
    for (const auto& [page, change] : lastChange) {
        const auto& [t, e] = change;
        const std::uint64_t now = sumOfPageAt(dbFd, page, dbPath);  // 0 past the end, as `before` of an added page
        if (now != e.after && (t + 1 != kept || now != e.before)) return page;
    }
    return std::nullopt;
}

// The newest committed content of each page and the final size, reading the
// records in order. The last record may be one whose writing never finished:
// it is left out when the database shows none of it; any other record that
// fails its checksums is damage.
CommittedPages committedPages(const LogView& view, int logFd, const std::string& logPath, int dbFd,
                              const std::string& dbPath) {
    CommittedPages result;
    result.size = view.fixed.resetSize;
    std::size_t kept = 0;
    for (std::size_t t = 0; t < view.txns.size(); ++t) {
        const LoggedTxn& txn = view.txns[t];
        auto images = imagesOf(txn, logFd, logPath);
        if (!images) {
            if (t + 1 != view.txns.size()) throw JournalDamaged(ErrorKind::JournalDamaged, damagedMessage(logPath, dbPath), {.file = dbPath, .name = logPath});
            // Never finished, so never let near the database: its pages there
            // still hold what they held before it.
            bool untouched = sizeOf(dbFd, dbPath) <= txn.head.oldSize;
            for (const auto& e : txn.entries) {
                if (!untouched) break;
                if (e.before == 0) continue;
                const auto earlier = result.pages.find(e.page);
                const std::uint64_t now = earlier != result.pages.end() ? pageChecksum(earlier->second.get(), kPage)
                                                                         : sumOfPageAt(dbFd, e.page, dbPath);
                untouched = now == e.before;
            }
            if (!untouched) throw JournalDamaged(ErrorKind::JournalDamaged, damagedMessage(logPath, dbPath), {.file = dbPath, .name = logPath});
            break;
        }
        for (std::size_t i = 0; i < txn.entries.size(); ++i) {
            std::shared_ptr<std::uint8_t> page(new std::uint8_t[kPage], std::default_delete<std::uint8_t[]>());
            std::memcpy(page.get(), &(*images)[i * kPage], kPage);
            result.pages[txn.entries[i].page] = std::move(page);
        }
        result.size = txn.head.newSize;
        kept = t + 1;
    }
    if (view.fixed.boot == currentBoot())
        if (const auto page = pageOutOfStep(view.txns, kept, dbFd, dbPath)) throw outOfStep(logPath, dbPath, *page);
    return result;
}

std::string mismatchMessage(const std::string& logPath, const std::string& dbPath, const std::string& why) {
    return "The journal \"" + logPath + "\" does not belong to the database \"" + dbPath + "\" (" + why +
           "). It was left alone, and \"" + dbPath +
           "\" is not changed while it is there: put it back beside its own database, or remove it";
}

std::uint64_t markOf(const FixedHeader& fixed, const Hints& hints) {
    return (fixed.salt * 0x9E3779B97F4A7C15ull) ^ hints.lastSeq ^ (hints.end << 20);
}

}  // namespace

std::uint64_t pageChecksum(const std::uint8_t* data, std::size_t size) {
    // Four independent lanes, so that the multiplications overlap.
    std::uint64_t h[4] = {0xCBF29CE484222325ull ^ size, 0x84222325CBF29CE4ull, 0x9E3779B97F4A7C15ull,
                          0xC2B2AE3D27D4EB4Full};
    std::size_t i = 0;
    for (; i + 32 <= size; i += 32) {
        for (int k = 0; k < 4; ++k) {
            std::uint64_t w;
            std::memcpy(&w, data + i + 8 * k, 8);
            h[k] = (h[k] ^ w) * 0x100000001B3ull;
            h[k] ^= h[k] >> 29;
        }
    }
    std::uint64_t r = h[0] ^ (h[1] * 3) ^ (h[2] * 5) ^ (h[3] * 7);
    for (; i < size; ++i) r = (r ^ data[i]) * 0x100000001B3ull;
    r ^= r >> 31;
    return r ? r : 1;  // 0 stands for "no content" in a record
}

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

// ---------------------------------------------------------------------------

struct CommitLog::State {
    FixedHeader fixed{};
    Hints hints{};
    Hints beforeLast{};  // for withdrawLast()
    bool known = false;  // fixed and hints are what the file holds
};

CommitLog::CommitLog(std::string databasePath)
    : databasePath_(std::move(databasePath)), path_(journalPathFor(databasePath_)), state_(std::make_unique<State>()) {}

CommitLog::~CommitLog() {
    if (fd_ >= 0) ::close(fd_);
}

bool CommitLog::openOrCreate(int dbFd) {
    if (fd_ >= 0) {
        // While we hold it open its inode number cannot go to another file.
        struct stat named {};
        if (::stat(path_.c_str(), &named) == 0 && std::uint64_t(named.st_dev) == dev_ &&
            std::uint64_t(named.st_ino) == ino_)
            return true;
        ::close(fd_);
        fd_ = -1;
        state_->known = false;
    }
    const auto remember = [&] {
        struct stat open {};
        if (::fstat(fd_, &open) != 0) fail("Cannot look at the journal", path_);
        dev_ = std::uint64_t(open.st_dev);
        ino_ = std::uint64_t(open.st_ino);
    };
    fd_ = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
    if (fd_ >= 0) {
        remember();
        return false;
    }
    if (errno != ENOENT) fail("Cannot open the journal", path_);
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd_ < 0) fail("Cannot create the journal", path_);
    try {
        remember();
        // Written once in full, so that records later overwrite blocks the
        // file already owns.
        const std::vector<std::uint8_t> zeros(kLogCapacity, 0);
        passWritePoint("journal creation");
        writeAllAt(fd_, zeros.data(), zeros.size(), 0, path_);
        reset(dbFd);
        flushFolderOf(path_);
        return false;
    } catch (...) {
        ::close(fd_);
        fd_ = -1;
        ::unlink(path_.c_str());
        throw;
    }
}

void CommitLog::reset(int dbFd) {
    const DatabaseIdentity id = identityOf(dbFd, databasePath_);
    FixedHeader& f = state_->fixed;
    const std::uint64_t nextSeq = state_->known ? state_->hints.lastSeq + 1 : 1;
    std::memset(&f, 0, sizeof f);
    std::memcpy(f.magic, kMagic, sizeof kMagic);
    f.version = kVersion;
    f.pageSize = kPage;
    f.salt = randomSalt();
    f.firstSeq = nextSeq;
    f.dev = id.dev;
    f.ino = id.ino;
    f.resetSize = id.size;
    f.page0Sum = id.page0Sum;
    f.boot = currentBoot();
    f.checksum = pageChecksum(reinterpret_cast<const std::uint8_t*>(&f), offsetof(FixedHeader, checksum));
    state_->hints = {nextSeq - 1, 0, kHeaderArea};
    std::uint8_t area[kHintsOffset + sizeof(Hints)] = {};
    std::memcpy(area, &f, sizeof f);
    std::memcpy(area + kHintsOffset, &state_->hints, sizeof(Hints));
    passWritePoint("journal reset");
    writeAllAt(fd_, area, sizeof area, 0, path_);
    passWritePoint("journal reset flush");
    flushFile(fd_, path_);
    ++flushes_;
    state_->known = true;
}

std::uint64_t CommitLog::changeMark() const { return markOf(state_->fixed, state_->hints); }

void CommitLog::writeHints() { writeAllAt(fd_, &state_->hints, sizeof(Hints), kHintsOffset, path_); }

bool CommitLog::prepare(int dbFd) {
    // A log opened or created afresh says nothing of what happened before
    // it: another writer may have written, checkpointed and removed the old
    // one, even though creating the new one leaves its state known.
    const bool sameLog = openOrCreate(dbFd);
    othersWrote_ = !sameLog || !state_->known;
    if (state_->known) {
        std::uint8_t area[kHintsOffset + sizeof(Hints)];
        readExactly(fd_, area, sizeof area, 0, path_);
        if (std::memcmp(area, &state_->fixed, sizeof(FixedHeader)) != 0 ||
            std::memcmp(area + kHintsOffset, &state_->hints, sizeof(Hints)) != 0) {
            state_->known = false;  // another writer wrote since
            othersWrote_ = true;
        }
    }
    bool replayed = false;
    if (!state_->known) {
        const LogView view = readLog(fd_, path_);
        if (view.damagedInside) throw damagedInside(path_, databasePath_);
        if (!view.headerValid || view.txns.empty()) {
            // Nothing committed in it: ours to start afresh.
            state_->hints.lastSeq = view.headerValid ? view.lastSeq() : 0;
            state_->known = view.headerValid;
            reset(dbFd);
            return false;
        }
        if (const std::string why = mismatch(view, dbFd, databasePath_); !why.empty())
            throw JournalMismatch(ErrorKind::JournalMismatch, mismatchMessage(path_, databasePath_, why),
                                  {.file = databasePath_, .name = path_});
        state_->fixed = view.fixed;
        state_->hints = {view.lastSeq(), view.txns.back().offset, view.end};
        state_->known = true;
        if (needsReplay(view, dbFd, databasePath_)) {
            const CommittedPages pages = committedPages(view, fd_, path_, dbFd, databasePath_);
            const locks::ChangingLock readersOut(dbFd, databasePath_);
            for (const auto& [number, data] : pages.pages) {
                passWritePoint("replay page write");
                writeAllAt(dbFd, data.get(), kPage, std::uint64_t(number) * kPage, databasePath_);
            }
            if (sizeOf(dbFd, databasePath_) != pages.size) {
                passWritePoint("replay truncate");
                if (::ftruncate(dbFd, static_cast<off_t>(pages.size)) != 0)
                    fail("Cannot restore the size of", databasePath_);
            }
            replayed = !pages.pages.empty();
            checkpoint(dbFd);
        }
        writeHints();  // the hints on file may be stale
    }
    if (state_->hints.end >= kLogCapacity) checkpoint(dbFd);
    return replayed;
}

void CommitLog::append(const std::vector<LoggedPage>& pages, std::uint64_t oldSize, std::uint64_t newSize) {
    const auto count = static_cast<std::uint32_t>(pages.size());
    const std::uint64_t headSize = recordHeadSize(count);
    std::vector<std::uint8_t> record(headSize + std::size_t(count) * kPage);
    RecordHead head{kRecordMagic, count, state_->fixed.salt, state_->hints.lastSeq + 1, oldSize, newSize};
    std::memcpy(record.data(), &head, sizeof head);
    for (std::uint32_t i = 0; i < count; ++i) {
        const LoggedPage& p = pages[i];
        RecordEntry e{p.number, 0, p.before ? pageChecksum(p.before, kPage) : 0, pageChecksum(p.after, kPage)};
        std::memcpy(&record[sizeof head + i * sizeof e], &e, sizeof e);
        std::memcpy(&record[headSize + std::size_t(i) * kPage], p.after, kPage);
    }
    const std::uint64_t sum = pageChecksum(record.data(), headSize - kHeadChecksumSize);
    std::memcpy(&record[headSize - kHeadChecksumSize], &sum, kHeadChecksumSize);

    state_->beforeLast = state_->hints;
    const std::uint64_t offset = state_->hints.end;
    passWritePoint("journal write");
    writeAllAt(fd_, record.data(), record.size(), offset, path_);
    state_->hints = {head.seq, offset, offset + record.size()};
    try {
        writeHints();
        passWritePoint("journal flush");
        flushFile(fd_, path_);
        ++flushes_;
    } catch (...) {
        withdrawLast();
        throw;
    }
}

void CommitLog::withdrawLast() noexcept {
    const std::uint64_t offset = state_->hints.lastOffset;
    if (offset < kHeaderArea) return;
    const std::uint32_t nothing = 0;
    state_->hints = state_->beforeLast;
    try {
        writeAllAt(fd_, &nothing, sizeof nothing, offset, path_);
        writeHints();
    } catch (const Error&) {
        state_->known = false;  // look at the file again next time
    }
}

void CommitLog::forget() noexcept { state_->known = false; }

void CommitLog::checkpoint(int dbFd) {
    passWritePoint("database flush");
    flushFile(dbFd, databasePath_);
    ++flushes_;
    reset(dbFd);
}

void CommitLog::close(int dbFd) {
    if (fd_ < 0) return;
    if (journalExists(path_)) {
        prepare(dbFd);  // in step with what other writers did meanwhile
        if (state_->hints.end > kHeaderArea) {
            passWritePoint("database flush");
            flushFile(dbFd, databasePath_);
            ++flushes_;
        }
        // Every record is in the flushed database now: a log that outlives
        // this removal (a power loss) only repeats what is there.
        passWritePoint("journal removal");
        ::unlink(path_.c_str());
    }
    ::close(fd_);
    fd_ = -1;
    state_->known = false;
}

// ---------------------------------------------------------------------------

namespace {

using HeaderArea = std::array<std::uint8_t, kHintsOffset + sizeof(Hints)>;

HeaderArea headerAreaOf(int fd, const std::string& path) {
    HeaderArea area{};
    readUpTo(fd, area.data(), area.size(), 0, path);
    return area;
}

// A reader looks at the log while a writer may append to it or start it
// afresh (the header changes with either): what it concludes, a refusal
// included, holds only when the header stayed the same throughout.
template <class Look> auto lookSteadily(int fd, const std::string& path, Look&& look) {
    constexpr int kMostLooks = 8;
    for (int attempt = 1;; ++attempt) {
        const HeaderArea before = headerAreaOf(fd, path);
        const bool last = attempt == kMostLooks;
        try {
            auto result = look();
            if (last || headerAreaOf(fd, path) == before) return result;
        } catch (const Error&) {
            if (last || headerAreaOf(fd, path) == before) throw;
        }
    }
}

// Closes the log whatever `use` does.
template <class Use> auto withLogOpen(int fd, Use&& use) {
    try {
        auto result = use();
        ::close(fd);
        return result;
    } catch (...) {
        ::close(fd);
        throw;
    }
}

}  // namespace

LogInspection inspectLog(const std::string& databasePath, int dbFd, std::optional<std::uint64_t> knownMark) {
    const std::string path = journalPathFor(databasePath);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    return withLogOpen(fd, [&] {
        return lookSteadily(fd, path, [&] {
            LogInspection result;
            result.present = true;
            FixedHeader fixed{};
            Hints hints{};
            if (readUpTo(fd, &fixed, sizeof fixed, 0, path) == sizeof fixed &&
                readUpTo(fd, &hints, sizeof hints, kHintsOffset, path) == sizeof hints && validFixedHeader(fixed))
                result.changeMark = markOf(fixed, hints);
            if (knownMark && *knownMark == result.changeMark) {
                result.unchanged = true;
            } else if (result.changeMark != 0) {
                const LogView view = readLog(fd, path);
                if (view.damagedInside) throw damagedInside(path, databasePath);
                if (view.headerValid && !view.txns.empty()) {
                    if (std::string why = mismatch(view, dbFd, databasePath); !why.empty()) {
                        result.kind = LogInspection::Kind::Foreign;
                        result.reason = mismatchMessage(path, databasePath, why);
                    } else if (needsReplay(view, dbFd, databasePath)) {
                        result.kind = LogInspection::Kind::Unapplied;
                    }
                }
            }
            return result;
        });
    });
}

CommittedPages readCommittedPages(const std::string& databasePath, int dbFd) {
    const std::string path = journalPathFor(databasePath);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {{}, sizeOf(dbFd, databasePath)};
    return withLogOpen(fd, [&] {
        return lookSteadily(fd, path, [&] {
            const LogView view = readLog(fd, path);
            if (view.damagedInside) throw damagedInside(path, databasePath);
            return committedPages(view, fd, path, dbFd, databasePath);
        });
    });
}

bool recoverFromLog(const std::string& databasePath, int dbFd) {
    if (!journalExists(journalPathFor(databasePath))) return false;
    CommitLog log(databasePath);
    const bool replayed = log.prepare(dbFd);
    log.close(dbFd);
    return replayed;
}

}  // namespace jet
