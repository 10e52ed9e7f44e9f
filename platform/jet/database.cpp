/*
 * Keeps a Jet database readable while other processes may be writing to it. Opening first finishes
 * a write that a dead writer left undone, then reads the header and catalog. The outermost
 * Snapshot takes the readers' lock and compares the file's stamp and log mark with those last
 * seen. It lays committed but unapplied log pages over the file, or removes them, and drops cached
 * pages when anything changed. Definitions are read lazily, kept by definition page, and updated
 * in place on reload.
 */
#include "jet/database.h"

#include "jet/data_page.h"
#include "jet/journal.h"
#include "jet/write_transaction.h"
#include "jet/row_decoder.h"
#include "jet/table_scan.h"
#include "jet/text.h"

#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace jet {

namespace {

// The fewest pages a database can have: header, global map, catalog.
constexpr std::uint32_t kMinimumPages = format::kMinimumPages;

Error cannotOpen(const std::string& path, const std::string& reason, ErrorKind kind = ErrorKind::NotADatabase) {
    return Error(kind, "Cannot open \"" + path + "\": " + reason, {.file = path});
}

}  // namespace

Database::Database(PageSource pages) : pages_(std::move(pages)) {}
Database::Database(Database&&) noexcept = default;
Database& Database::operator=(Database&&) noexcept = default;
Database::~Database() = default;

// Recovery runs before load, so the header and catalog are read from the finished file.
Database Database::open(const std::string& path) {
    Database db(PageSource::openFile(path));
    db.finishAbandonedWrite();
    db.load();
    return db;
}

void Database::finishAbandonedWrite() {
    const int fd = pages_.fd();
    // Also a log with nothing missing from the file is tidied away.
    LogInspection log;
    try {
        log = inspectLog(path(), fd);
    } catch (const Error&) {
        // Looked at without the readers' lock, while writers may be at work:
        // the first snapshot looks again under it, and refuses if need be.
        return;
    }
    // There is work to do when the log holds changes not yet applied, or when a log file is
    // present with nothing to apply and only needs tidying.
    const bool left = log.kind == LogInspection::Kind::Unapplied ||
                      (log.kind == LogInspection::Kind::None && log.present);
    // A living writer may still be using the log, so nothing is touched then.
    if (!left || locks::anyWriterAlive(fd)) return;
    // Recovery needs a descriptor opened for writing, separate from the one pages_ reads through.
    const int writable = ::open(path().c_str(), O_RDWR | O_CLOEXEC);
    if (writable < 0) return;  // read through the log instead
    try {
        recoverUnfinishedWrite(writable, path());
    } catch (const Error&) {
        // Left for a writer to report; reads go through the log.
    }
    ::close(writable);
}

void Database::beginWriterTurn(bool othersWrote) {
    writerTurn_ = true;
    pages_.clearOverlay();  // the writer has brought the file up to date
    // Another writer's commit makes every cached page suspect, so the cache is dropped and the
    // catalog reread; otherwise the catalog is reread only if a snapshot saw a change since it was
    // loaded.
    if (othersWrote) {
        pages_.dropCache();
        reloadCatalog();
    } else if (changedSinceLoad_) {
        reloadCatalog();
    }
}

void Database::beginSnapshot() {
    // Snapshots nest. Only the outermost one of a file-backed database outside a writer's turn
    // locks and checks the file, but the depth is counted in every case so that endSnapshot stays
    // balanced.
    if (snapshotDepth_++ > 0 || pages_.fd() < 0 || writerTurn_) return;
    const int fd = pages_.fd();
    try {
        try {
            readingLock_ = locks::ReadingLock(fd, path());
        } catch (const Error&) {
            // A file system without locks: read as before, unprotected.
        }
        struct stat st {};
        if (::fstat(fd, &st) != 0) throw Error(path() + ": cannot read the file's size");
        // Times become nanoseconds: 3 s and 250 ns give 3000000250.
        const FileStamp now{std::uint64_t(st.st_ino), std::uint64_t(st.st_size),
                            std::uint64_t(st.st_mtim.tv_sec) * 1000000000u + std::uint64_t(st.st_mtim.tv_nsec),
                            std::uint64_t(st.st_ctim.tv_sec) * 1000000000u + std::uint64_t(st.st_ctim.tv_nsec)};
        bool changed = !(now == stamp_);
        const LogInspection log =
            inspectLog(path(), fd, logMarkKnown_ ? std::optional<std::uint64_t>(logMark_) : std::nullopt);
        if (!log.unchanged) {
            changed = true;
            if (log.kind == LogInspection::Kind::Unapplied) {
                // Committed pages still waiting in the log are laid over the file's pages, so
                // reads see the committed state.
                CommittedPages committed = readCommittedPages(path(), fd);
                pages_.setOverlay(std::move(committed.pages), committed.size);
            } else {
                pages_.clearOverlay();
            }
            logMark_ = log.changeMark;
            logMarkKnown_ = true;
        }
        if (changed) {
            pages_.dropCache();
            stamp_ = now;
            // The catalog is not reread here; this flag lets refreshIfChanged and beginWriterTurn
            // reread it later.
            changedSinceLoad_ = true;
        }
    } catch (...) {
        // The Snapshot constructor is what threw, so its destructor never runs: the depth and the
        // lock are undone here.
        --snapshotDepth_;
        readingLock_ = {};
        throw;
    }
}

void Database::endSnapshot() {
    // Only the end of the outermost snapshot releases the readers' lock.
    if (--snapshotDepth_ == 0) readingLock_.readers.release();
}

void Database::noteOwnWrite(const std::vector<std::pair<std::uint32_t, const std::uint8_t*>>& pages,
                            std::uint64_t logMark) {
    if (pages_.fd() < 0) return;
    struct stat st {};
    if (::fstat(pages_.fd(), &st) != 0) return;
    pages_.clearOverlay();  // the writer brought the file up to date itself
    // The pages this writer committed replace their cached copies, so the cache need not be
    // dropped.
    for (const auto& [number, data] : pages) pages_.updateCached(number, data);
    // Recording the stamp and mark after its own commit keeps the next snapshot from taking that
    // commit for a change made by others.
    stamp_ = {std::uint64_t(st.st_ino), std::uint64_t(st.st_size),
              std::uint64_t(st.st_mtim.tv_sec) * 1000000000u + std::uint64_t(st.st_mtim.tv_nsec),
              std::uint64_t(st.st_ctim.tv_sec) * 1000000000u + std::uint64_t(st.st_ctim.tv_nsec)};
    logMark_ = logMark;
    logMarkKnown_ = true;
    // Row counts and counters live in the definitions; the catalog is not
    // changed by row writes.
    for (auto& [firstPage, definition] : definitions_) {
        const std::uint32_t page = firstPage;
        const TableDef fresh = guarded([&] { return readTableDefinition(pages_, page); });
        // The name comes from the catalog, not from the definition page, so it is kept across the
        // update.
        const std::string name = definition->name;
        *definition = fresh;
        definition->name = name;
    }
}

Database Database::openBuffer(std::vector<std::uint8_t> bytes, const std::string& name) {
    Database db(PageSource::fromBuffer(std::move(bytes), name));
    db.load();
    return db;
}

const std::string& Database::path() const { return pages_.path(); }

Error Database::damaged(const std::string& reason) const {
    return Error(ErrorKind::Damaged, "The database \"" + path() + "\" is damaged: " + reason, {.file = path()});
}

void Database::load() {
    const Snapshot snapshot(*this);
    if (pages_.fileSize() < format::kPageSize)
        throw cannotOpen(path(), pages_.fileSize() == 0 ? "the file is empty" : "the file is too short to be a database");
    try {
        header_ = readDatabaseHeader(pages_.page(0).bytes());
    } catch (const FormatError& e) {
        // A FormatError of kind Other becomes NotADatabase; a more specific kind is passed on.
        throw cannotOpen(path(), std::string("it ") + e.what(),
                         e.kind() == ErrorKind::Other ? ErrorKind::NotADatabase : e.kind());
    }
    if (pages_.fileSize() % format::kPageSize != 0 || pages_.pageCount() < kMinimumPages)
        throw cannotOpen(path(), "the file is truncated (" + std::to_string(pages_.fileSize()) +
                                     " bytes is not a whole number of pages)");
    catalog_ = guardedRetrying([&] { return readCatalog(pages_); });
    changedSinceLoad_ = false;
}

void Database::refresh() {
    const Snapshot snapshot(*this);
    // Unlike refreshIfChanged, this drops pages and rereads the catalog whatever the stamp says.
    pages_.dropCache();
    reloadCatalog();
}

void Database::refreshIfChanged() {
    const Snapshot snapshot(*this);
    if (changedSinceLoad_) reloadCatalog();
}

void Database::reloadCatalog() {
    changedSinceLoad_ = false;
    catalog_ = guardedRetrying([&] { return readCatalog(pages_); });
    // Callers hold references to definitions (and to their columns): update
    // each in place. Copy-assigning keeps the vectors' storage while their
    // sizes stay the same, so those references stay valid and see fresh
    // counts; only a table whose shape another program changed can move.
    for (auto& [firstPage, definition] : definitions_) {
        const std::uint32_t page = firstPage;
        const TableDef fresh = guardedRetrying([&] { return readTableDefinition(pages_, page); });
        const std::string name = definition->name;
        *definition = fresh;
        definition->name = name;
    }
}

std::vector<std::string> Database::tableNames() const {
    std::vector<std::string> names;
    for (const auto& entry : catalog_)
        if (!entry.isSystem()) names.push_back(entry.name);
    return names;
}

const CatalogTable* Database::findInCatalog(std::string_view name) const {
    // Each name is converted to UTF-16 for the case-blind comparison; the first match in catalog
    // order wins.
    const std::u16string wanted = fromUtf8(name);
    for (const auto& entry : catalog_)
        if (equalIgnoringCase(fromUtf8(entry.name), wanted)) return &entry;
    return nullptr;
}

bool Database::hasTable(std::string_view name) const { return findInCatalog(name) != nullptr; }

const TableDef& Database::table(std::string_view name) {
    const CatalogTable* entry = findInCatalog(name);
    if (!entry)
        throw Error(ErrorKind::NoSuchTable, "The database \"" + path() + "\" has no table '" + std::string(name) + "'",
                    {.file = path(), .table = std::string(name)});
    // operator[] creates an empty slot on the first request for this definition page; the
    // definition is read only then, so later calls return the same object.
    auto& slot = definitions_[entry->definitionPage];
    if (!slot) {
        // A snapshot is taken only when the definition page has to be read.
        const Snapshot snapshot(*this);
        auto definition = std::make_unique<TableDef>(guardedRetrying([&] {
            return readTableDefinition(pages_, entry->definitionPage);
        }));
        definition->name = entry->name;
        slot = std::move(definition);
    }
    return *slot;
}

void Database::scan(const TableDef& table,
                    const std::function<void(const RowAddress&, const std::vector<Value>&)>& visit) {
    const Snapshot snapshot(*this);
    RowDecoder decoder(table, pages_);
    std::vector<Value> values;
    // This uses plain guarded rather than retrying, because rows already passed to visit cannot be
    // taken back and a retry would deliver them twice.
    guarded([&] {
        scanTableRows(pages_, table, [&](RowAddress address, Bytes row) {
            decoder.decode(row, values);
            visit(address, values);
        });
    });
}

void Database::waitBeforeRetry() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }

std::vector<Row> Database::readAll(const TableDef& table) {
    const Snapshot snapshot(*this);
    std::vector<Row> rows;
    RowDecoder decoder(table, pages_);
    guardedRetrying([&] {
        // Cleared so that a retried attempt starts from no rows instead of appending duplicates.
        rows.clear();
        scanTableRows(pages_, table, [&](RowAddress address, Bytes row) {
            Row& added = rows.emplace_back();
            added.address = address;
            decoder.decode(row, added.values);
        });
    });
    return rows;
}

RowSet Database::readRows(const TableDef& table) {
    // The stored row count is a hint only: it may be stale.
    constexpr std::size_t kMostRowsToReserve = 1 << 20;
    const Snapshot snapshot(*this);
    RowSet rows(table);
    const RowLayout layout(table);
    std::vector<ColumnSlice> slices;
    guardedRetrying([&] {
        // A fresh RowSet for each attempt, for the same reason that readAll clears its vector.
        rows = RowSet(table);
        rows.reserve(std::min<std::size_t>(table.rowCount, kMostRowsToReserve));
        scanTableRows(pages_, table, [&](RowAddress address, Bytes row) {
            layout.split(row, slices);
            rows.append(address, slices, pages_);
        });
    });
    return rows;
}

std::vector<Value> Database::readRow(const TableDef& table, RowAddress address) {
    const auto noSuchRow = [&] {
        return Error(ErrorKind::NoSuchRow,
                     "Table '" + table.name + "' has no row at page " + std::to_string(address.page) + ", row " +
                         std::to_string(address.row),
                     {.file = path(), .table = table.name});
    };
    const Snapshot snapshot(*this);
    return guardedRetrying([&] {
        // An address outside the table names no row; only what the table's
        // own pages hold can make the file damaged.
        if (address.page >= pages_.pageCount()) throw noSuchRow();
        const PageRef ref = pages_.page(address.page);
        if (ref[0] != format::page_type::kData ||
            readU32(ref.data() + format::data_page::kOwnerOffset) != table.definitionPage)
            throw noSuchRow();
        const DataPage page(ref, address.page);
        // A deleted slot no longer names a row.
        if (address.row >= page.rowCount() || page.isDeleted(address.row)) throw noSuchRow();
        PageRef keep;
        // For a moved row, the bytes returned lie on another page; keep holds that page while the
        // row is decoded.
        const Bytes row = resolveRow(pages_, table, address, keep);
        std::vector<Value> values;
        RowDecoder(table, pages_).decode(row, values);
        return values;
    });
}

}  // namespace jet
