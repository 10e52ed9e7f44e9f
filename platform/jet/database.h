#pragma once

// A Jet 4.0 database file opened for reading, shared with other processes.
//
//   jet::Database db = jet::Database::open("tarv.mdb");
//   const jet::TableDef& lodr = db.table("lodr");
//   db.scan(lodr, [](const jet::RowAddress& at, const std::vector<jet::Value>& row) { ... });
//
// Names (tables, columns) are UTF-8 std::string and compare with letter case
// ignored, as Jet compares them. Text values are UTF-16 (see value.h). Every
// failure is a jet::Error whose message names the file and the reason.

#include "jet/catalog.h"
#include "jet/database_header.h"
#include "jet/database_locks.h"
#include "jet/page_source.h"
#include "jet/row_address.h"
#include "jet/row_set.h"
#include "jet/table_definition.h"
#include "jet/value.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace jet {

struct Row {
    RowAddress address;
    std::vector<Value> values;  // one per column, in column-number order
};

class Database {
public:
    // Opens the file for reading. A change that a writer which died left
    // half done is finished first when the file can be written and no writer
    // has it open; otherwise reads see the file as that change left it
    // committed (read through its log), never half done.
    static Database open(const std::string& path);
    // A database image held in memory; `name` stands for the path in messages.
    static Database openBuffer(std::vector<std::uint8_t> bytes, const std::string& name);

    Database(Database&&) noexcept;
    Database& operator=(Database&&) noexcept;
    ~Database();

    const std::string& path() const;
    const DatabaseHeader& header() const { return header_; }

    // The user tables (system tables left out), in the catalog's order.
    std::vector<std::string> tableNames() const;
    // Every table of the catalog, system tables included.
    const std::vector<CatalogTable>& catalog() const { return catalog_; }
    bool hasTable(std::string_view name) const;
    // The table's definition, valid as long as the database; an Error when
    // there is no such table.
    const TableDef& table(std::string_view name);

    // Calls `visit` for every live row in physical order; the values vector is
    // reused from row to row.
    void scan(const TableDef& table,
              const std::function<void(const RowAddress&, const std::vector<Value>&)>& visit);
    std::vector<Row> readAll(const TableDef& table);
    // Every row, held compactly (the fastest way to hold a whole table).
    RowSet readRows(const TableDef& table);
    // The row stored at `address` (following a moved row to its data); an
    // Error when no row is there (any more).
    std::vector<Value> readRow(const TableDef& table, RowAddress address);

    // Forgets cached pages, reads the catalog again and updates every
    // definition handed out (references to it stay valid): for code that
    // changed the file, or that must see others' changes.
    void refresh();
    // The same, done only when the file changed since (as far as a commit of
    // one of our writers, or the file's size and times, tell).
    void refreshIfChanged();

    PageSource& pages() { return pages_; }

    // While a Snapshot lives, reads see one committed state of the file:
    // writers wait to change pages until it ends. Every read takes one of its
    // own; hold one to read several things from the same state. Keep it
    // short: writers (also those of this process) wait for it.
    class Snapshot {
    public:
        explicit Snapshot(Database& db) : db_(&db) { db.beginSnapshot(); }
        ~Snapshot() { db_->endSnapshot(); }
        Snapshot(const Snapshot&) = delete;
        Snapshot& operator=(const Snapshot&) = delete;

    private:
        Database* db_;
    };

    // For the writer of this file while it holds the writers' lock: reads
    // need no lock of their own then. What was read before is thrown away
    // when `othersWrote`.
    class WriterTurn {
    public:
        WriterTurn(Database& db, bool othersWrote) : db_(&db) { db.beginWriterTurn(othersWrote); }
        ~WriterTurn() { db_->writerTurn_ = false; }
        WriterTurn(const WriterTurn&) = delete;
        WriterTurn& operator=(const WriterTurn&) = delete;

    private:
        Database* db_;
    };

    // For the writer of this file, which changed these pages itself (under
    // the writers' lock) and committed them as `logMark`: keeps the cache.
    void noteOwnWrite(const std::vector<std::pair<std::uint32_t, const std::uint8_t*>>& pages,
                      std::uint64_t logMark);

    // Runs `body`, turning a FormatError into an Error that names this file.
    template <class F>
    decltype(auto) guarded(F&& body) {
        try {
            return body();
        } catch (const FormatError& e) {
            throw damaged(e.what());
        }
    }
    Error damaged(const std::string& reason) const;

    // Like guarded(), for a read that builds its result afresh on every call
    // of `body`: another program writing the file can make a page look
    // damaged for a moment, so the read is tried again on fresh pages before
    // the file is called damaged.
    template <class F>
    decltype(auto) guardedRetrying(F&& body) {
        for (int attempt = 1;; ++attempt) {
            try {
                return body();
            } catch (const FormatError& e) {
                if (attempt >= kReadAttempts || pages_.fd() < 0) throw damaged(e.what());
                waitBeforeRetry();
                pages_.dropCache();
            }
        }
    }

private:
    struct FileStamp {
        std::uint64_t ino = 0, size = 0, mtime = 0, ctime = 0;
        bool operator==(const FileStamp&) const = default;
    };
    void beginSnapshot();
    void beginWriterTurn(bool othersWrote);
    void endSnapshot();
    void finishAbandonedWrite();
    void reloadCatalog();
    static constexpr int kReadAttempts = 3;
    static void waitBeforeRetry();
    explicit Database(PageSource pages);
    void load();
    const CatalogTable* findInCatalog(std::string_view name) const;

    PageSource pages_;
    DatabaseHeader header_;
    std::vector<CatalogTable> catalog_;
    std::map<std::uint32_t, std::unique_ptr<TableDef>> definitions_;  // by definition page
    int snapshotDepth_ = 0;
    locks::ReadingLock readingLock_;
    FileStamp stamp_;
    std::uint64_t logMark_ = 0;
    bool logMarkKnown_ = false;
    bool changedSinceLoad_ = true;  // the file changed since the catalog was read
    bool writerTurn_ = false;
};

}  // namespace jet
