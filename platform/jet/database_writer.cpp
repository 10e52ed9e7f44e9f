#include "jet/database_writer.h"

#include "jet/database_creator.h"

#include "jet/row_encoder.h"
#include "jet/row_index_keys.h"
#include "jet/table_rules.h"
#include "jet/table_writer.h"
#include "jet/text.h"
#include "jet/usage_map_writer.h"
#include "jet/write_transaction.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace jet {
namespace {

int openForWriting(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd >= 0) return fd;
    const int code = errno;
    if (code == EACCES || code == EROFS || code == EPERM)
        throw WriteRefused(ErrorKind::ReadOnly, "\"" + path + "\" is read-only: it can be read but not changed",
                           {.file = path, .systemError = code});
    throw WriteRefused(ErrorKind::CannotOpen, "Cannot open \"" + path + "\" for writing: " + std::strerror(code),
                       {.file = path, .systemError = code});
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
        removeStaleCreations(path_);
        try {
            database_.emplace(Database::open(path_));
        } catch (const Error& e) {
            throw WriteRefused(e.kind(), e.what(), e.facts());  // Jet 3, damaged, not a database: never written
        }
        try {
            lockFile_ = std::make_unique<LockFile>(path_);
        } catch (const Error& e) {
            throw WriteRefused(ErrorKind::ReadOnly, "\"" + path_ + "\" cannot be changed: " + e.what(), {.file = path_});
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

namespace {

std::string relationshipReason(const std::string& relationship) {
    return "it takes part in the relationship \"" + relationship +
           "\", which enforces referential integrity, and this program does not keep such rules";
}

}  // namespace

std::optional<std::string> DatabaseWriter::whyNotWritable(std::string_view table) {
    const auto& header = database_->header();
    const TableDef& def = database_->table(table);
    if (auto why = whyIndexesNotWritable(def, header.sortOrder, header.collationVersion)) return why;
    const TableRules rules = database_->guarded([&] { return readTableRules(*database_, def); });
    if (!rules.enforcedRelationship.empty()) return relationshipReason(rules.enforcedRelationship);
    return std::nullopt;
}

std::vector<Value> DatabaseWriter::rowValues(const TableDef& table, const ColumnValues& given, std::vector<Value> base) {
    base.resize(table.columns.size());
    for (const auto& [name, value] : given) {
        const Column* column = table.findColumn(name);
        if (!column)
            throw WriteRefused(ErrorKind::NoSuchColumn, "Table \"" + table.name + "\" has no column \"" + name + "\"",
                               {path_, table.name, name});
        const std::size_t pos = static_cast<std::size_t>(column - table.columns.data());
        base[pos] = normaliseValue(*column, value);
    }
    return base;
}

template <class Change> void DatabaseWriter::inTransaction(std::string_view tableName, Change&& change) {
    try {
        WriteTransaction tx(fd_, path_, log_);
        // Under the writers' lock every page is read afresh: a program that
        // writes the file without our log (another Jet engine) leaves no mark
        // that would tell us what we read before is stale.
        const Database::WriterTurn turn(*database_, true);
        const TableDef& table = database_->table(tableName);
        const auto& header = database_->header();
        if (auto why = whyIndexesNotWritable(table, header.sortOrder, header.collationVersion))
            throw WriteRefused(ErrorKind::IndexNotWritable, "Rows of table \"" + table.name + "\" cannot be changed: " + *why,
                               {.file = path_, .table = table.name});
        const TableRules rules = readTableRules(*database_, table);
        if (!rules.enforcedRelationship.empty())
            throw WriteRefused(ErrorKind::EnforcedRelationship,
                               "Rows of table \"" + table.name +
                                   "\" cannot be changed: " + relationshipReason(rules.enforcedRelationship),
                               {path_, table.name, rules.enforcedRelationship});
        PageAllocator allocator(tx);
        TableWriter writer(tx, allocator, table);
        change(table, writer, [&](const std::vector<Value>& row) { checkColumnRules(table, rules, row, path_); });
        writer.finish();
        tx.commit();
        std::vector<std::pair<std::uint32_t, const std::uint8_t*>> written;
        tx.forEachWrittenPage([&](std::uint32_t number, const std::uint8_t* data) { written.emplace_back(number, data); });
        database_->noteOwnWrite(written, log_.changeMark());
    } catch (const FormatError& e) {
        database_->refresh();
        throw WriteRefused(ErrorKind::Damaged, "\"" + path_ + "\" is damaged (" + e.what() + "); nothing was changed",
                           {.file = path_});
    }
}

RowAddress DatabaseWriter::insertRow(std::string_view table, const ColumnValues& values) {
    RowAddress at;
    inTransaction(table, [&](const TableDef& def, TableWriter& writer, const auto& checkRules) {
        auto row = rowValues(def, values, {});
        checkRules(row);
        at = writer.insert(std::move(row));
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
        throw WriteRefused(ErrorKind::RowChanged,
                           "The row was deleted from table \"" + table.name +
                               "\" by another program since it was read; nothing was changed",
                           {.file = db.path(), .table = table.name});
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
        throw WriteRefused(ErrorKind::RowChanged,
                           "The row was changed in table \"" + table.name +
                               "\" by another program since it was read; nothing was changed",
                           {.file = db.path(), .table = table.name});
    return stored;
}

}  // namespace

void DatabaseWriter::updateRow(std::string_view table, RowAddress address, const std::vector<Value>& expected,
                               const ColumnValues& changes) {
    inTransaction(table, [&](const TableDef& def, TableWriter& writer, const auto& checkRules) {
        auto stored = checkedStoredRow(*database_, def, address, expected);
        auto row = rowValues(def, changes, stored);
        checkRules(row);
        writer.update(address, stored, std::move(row));
    });
}

void DatabaseWriter::deleteRow(std::string_view table, RowAddress address, const std::vector<Value>& expected) {
    inTransaction(table, [&](const TableDef& def, TableWriter& writer, const auto&) {
        writer.remove(address, checkedStoredRow(*database_, def, address, expected));
    });
}

}  // namespace jet
