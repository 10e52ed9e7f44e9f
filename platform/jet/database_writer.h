#pragma once

// Changing rows of a Jet 4.0 database that other programs may have open too.
//
//   jet::DatabaseWriter writer("tarv.mdb");            // opened shared, for writing
//   jet::Database& db = writer.database();             // reads through the same file
//   const jet::TableDef& lodr = db.table("lodr");
//   jet::RowAddress at = writer.insertRow("lodr", {{"合同号", std::u16string(u"HT-1")}});
//   std::vector<jet::Value> read = db.readRow(lodr, at);
//   writer.updateRow("lodr", at, read, {{"数量1", std::int32_t(5)}});
//   writer.deleteRow("lodr", at, db.readRow(lodr, at));
//
// Each call is one transaction of its own: it waits for the writers' lock,
// reads what it needs afresh from the file, and either makes the whole change
// durable or leaves the file byte for byte as it was. Every index of the table
// is kept exact. On failure a jet::Error says why:
//   - WriteRefused: nothing was written (the row was changed or deleted by
//     another program since it was read; a unique key would repeat; a value
//     does not fit its column; the table has an index whose key order this
//     engine cannot reproduce; the file is read-only, Jet 3, or damaged);
//   - IoError: the file system failed; the change was undone.
//
// Names are UTF-8 and compare with letter case ignored. Values use the
// alternatives of jet::Value for the column's type (value.h); a text longer
// than its column, a number out of its type's range or a value of another
// kind is refused, never cut or converted silently.

#include "database.h"
#include "journal.h"
#include "lock_file.h"
#include "row_address.h"
#include "value.h"
#include "write_error.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace jet {

struct TableRules;

// Values for some columns of a row, by column name. Columns not named are
// Null in a new row and unchanged in an updated one.
using ColumnValues = std::vector<std::pair<std::string, Value>>;

class DatabaseWriter {
public:
    // Opens the database for reading and writing, shared, takes a record in
    // its ".ldb" file, and rolls back a change that a writer which died left
    // unfinished. A file that cannot be written (read-only file or folder,
    // Jet 3, damaged) throws WriteRefused; open it with Database::open to
    // read it.
    explicit DatabaseWriter(const std::string& path);
    ~DatabaseWriter();
    DatabaseWriter(const DatabaseWriter&) = delete;
    DatabaseWriter& operator=(const DatabaseWriter&) = delete;

    // Reads through the same open file; refreshed after every write.
    Database& database() { return *database_; }

    // Adds a row; an AutoNumber column not given takes the table's next
    // number. Returns where the row was stored.
    RowAddress insertRow(std::string_view table, const ColumnValues& values);

    // Writes `changes` into the row at `address`, provided the stored row
    // still holds `expected` (all its values, as read, in column-number
    // order). The row keeps its address.
    void updateRow(std::string_view table, RowAddress address, const std::vector<Value>& expected,
                   const ColumnValues& changes);

    // Deletes the row at `address`, provided it still holds `expected`.
    void deleteRow(std::string_view table, RowAddress address, const std::vector<Value>& expected);

    // Why rows of the table cannot be written, or nothing when they can.
    std::optional<std::string> whyNotWritable(std::string_view table);

    // Flushes to the disk so far (for the benchmark).
    std::uint64_t flushes() const { return log_.flushes(); }

private:
    template <class Change> void inTransaction(std::string_view table, Change&& change);
    std::vector<Value> rowValues(const TableDef& table, const ColumnValues& given, std::vector<Value> base);
    // The table's rules, read once and kept while no other writer commits
    // (this writer changes rows only, never the catalog or relationships).
    const TableRules& rulesOf(const TableDef& table, bool othersWrote);

    std::string path_;
    int fd_ = -1;
    RangeLock alive_;
    CommitLog log_;
    std::optional<Database> database_;
    std::unique_ptr<LockFile> lockFile_;
    std::map<std::string, std::unique_ptr<TableRules>, std::less<>> rules_;
};

}  // namespace jet
