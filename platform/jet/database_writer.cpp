#include "database_writer.h"

#include "row_encoder.h"
#include "row_index_keys.h"
#include "table_writer.h"
#include "text.h"
#include "usage_map_writer.h"
#include "write_transaction.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace jet {
namespace {

int openForWriting(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd >= 0) return fd;
    if (errno == EACCES || errno == EROFS || errno == EPERM)
        throw WriteRefused("\"" + path + "\" is read-only: it can be read but not changed");
    throw WriteRefused("Cannot open \"" + path + "\" for writing: " + std::strerror(errno));
}

}  // namespace

DatabaseWriter::DatabaseWriter(const std::string& path) : path_(path), fd_(openForWriting(path)), log_(path) {
    try {
        alive_ = locks::writerAlive(fd_, path_);
        // A change that a writer which died left half done is finished
        // before anything is read.
        if (journalExists(log_.path())) {
            RangeLock writers = locks::writers(fd_, path_);
            checkStillTheFileAt(fd_, path_);
            log_.prepare(fd_);
        }
        try {
            database_.emplace(Database::open(path_));
        } catch (const Error& e) {
            throw WriteRefused(e.what());  // Jet 3, damaged, not a database: never written
        }
        try {
            lockFile_ = std::make_unique<LockFile>(path_);
        } catch (const Error& e) {
            throw WriteRefused("\"" + path_ + "\" cannot be changed: " + e.what());
        }
    } catch (...) {
        alive_.release();
        ::close(fd_);
        throw;
    }
}

DatabaseWriter::~DatabaseWriter() {
    try {
        // Flush what the log holds into the database and remove the log. A
        // log at the path that is not ours (the file was replaced and someone
        // else writes the new one) is left alone.
        RangeLock writers = locks::writers(fd_, path_);
        log_.close(fd_);
    } catch (const Error&) {
        // The log stays; the next opener finishes from it.
    }
    lockFile_.reset();
    database_.reset();
    alive_.release();
    if (fd_ >= 0) ::close(fd_);
}

std::optional<std::string> DatabaseWriter::whyNotWritable(std::string_view table) {
    const auto& header = database_->header();
    return whyIndexesNotWritable(database_->table(table), header.sortOrder, header.collationVersion);
}

std::vector<Value> DatabaseWriter::rowValues(const TableDef& table, const ColumnValues& given, std::vector<Value> base) {
    base.resize(table.columns.size());
    for (const auto& [name, value] : given) {
        const Column* column = table.findColumn(name);
        if (!column) throw WriteRefused("Table \"" + table.name + "\" has no column \"" + name + "\"");
        const std::size_t pos = static_cast<std::size_t>(column - table.columns.data());
        base[pos] = normaliseValue(*column, value);
    }
    return base;
}

template <class Change> void DatabaseWriter::inTransaction(std::string_view tableName, Change&& change) {
    try {
        WriteTransaction tx(fd_, path_, log_);
        // Under the writers' lock every page is read afresh.
        const Database::WriterTurn turn(*database_, true);
        const TableDef& table = database_->table(tableName);
        if (auto why = whyNotWritable(tableName))
            throw WriteRefused("Rows of table \"" + table.name + "\" cannot be changed: " + *why);
        PageAllocator allocator(tx);
        TableWriter writer(tx, allocator, table);
        change(table, writer);
        writer.finish();
        tx.commit();
        std::vector<std::pair<std::uint32_t, const std::uint8_t*>> written;
        tx.forEachWrittenPage([&](std::uint32_t number, const std::uint8_t* data) { written.emplace_back(number, data); });
        database_->noteOwnWrite(written, log_.changeMark());
    } catch (const FormatError& e) {
        database_->refresh();
        throw WriteRefused("\"" + path_ + "\" is damaged (" + e.what() + "); nothing was changed");
    }
}

RowAddress DatabaseWriter::insertRow(std::string_view table, const ColumnValues& values) {
    RowAddress at;
    inTransaction(table, [&](const TableDef& def, TableWriter& writer) {
        at = writer.insert(rowValues(def, values, {}));
    });
    return at;
}

namespace {

// The stored row must still be the one the caller read.
std::vector<Value> checkedStoredRow(Database& db, const TableDef& table, RowAddress at,
                                    const std::vector<Value>& expected) {
    std::vector<Value> stored;
    try {
        stored = db.readRow(table, at);
    } catch (const Error&) {
        throw WriteRefused("The row was deleted from table \"" + table.name +
                           "\" by another program since it was read; nothing was changed");
    }
    bool same = expected.size() == stored.size();
    for (std::size_t i = 0; same && i < stored.size(); ++i) {
        const Column& c = table.columns[i];
        try {
            same = normaliseValue(c, expected[i]) == normaliseValue(c, stored[i]);
        } catch (const WriteRefused&) {
            same = false;
        }
    }
    if (!same)
        throw WriteRefused("The row was changed in table \"" + table.name +
                           "\" by another program since it was read; nothing was changed");
    return stored;
}

}  // namespace

void DatabaseWriter::updateRow(std::string_view table, RowAddress address, const std::vector<Value>& expected,
                               const ColumnValues& changes) {
    inTransaction(table, [&](const TableDef& def, TableWriter& writer) {
        auto stored = checkedStoredRow(*database_, def, address, expected);
        writer.update(address, stored, rowValues(def, changes, stored));
    });
}

void DatabaseWriter::deleteRow(std::string_view table, RowAddress address, const std::vector<Value>& expected) {
    inTransaction(table, [&](const TableDef& def, TableWriter& writer) {
        writer.remove(address, checkedStoredRow(*database_, def, address, expected));
    });
}

}  // namespace jet
