#include "jet/database.h"

#include "jet/data_page.h"
#include "jet/row_decoder.h"
#include "jet/table_scan.h"
#include "jet/text.h"

#include <chrono>
#include <thread>

namespace jet {

namespace {

// The fewest pages a database can have: header, global map, catalog.
constexpr std::uint32_t kMinimumPages = 3;

Error cannotOpen(const std::string& path, const std::string& reason, ErrorKind kind = ErrorKind::NotADatabase) {
    return Error(kind, "Cannot open \"" + path + "\": " + reason, {.file = path});
}

}  // namespace

Database::Database(PageSource pages) : pages_(std::move(pages)) {}
Database::Database(Database&&) noexcept = default;
Database& Database::operator=(Database&&) noexcept = default;
Database::~Database() = default;

Database Database::open(const std::string& path) {
    Database db(PageSource::openFile(path));
    db.load();
    return db;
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
    if (pages_.fileSize() < format::kPageSize)
        throw cannotOpen(path(), pages_.fileSize() == 0 ? "the file is empty" : "the file is too short to be a database");
    try {
        header_ = readDatabaseHeader(pages_.page(0).bytes());
    } catch (const FormatError& e) {
        throw cannotOpen(path(), std::string("it ") + e.what(),
                         e.kind() == ErrorKind::Other ? ErrorKind::NotADatabase : e.kind());
    }
    if (pages_.fileSize() % format::kPageSize != 0 || pages_.pageCount() < kMinimumPages)
        throw cannotOpen(path(), "the file is truncated (" + std::to_string(pages_.fileSize()) +
                                     " bytes is not a whole number of pages)");
    catalog_ = guardedRetrying([&] { return readCatalog(pages_); });
}

void Database::refresh() {
    pages_.dropCache();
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
    auto& slot = definitions_[entry->definitionPage];
    if (!slot) {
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
    RowDecoder decoder(table, pages_);
    std::vector<Value> values;
    guarded([&] {
        scanTableRows(pages_, table, [&](RowAddress address, Bytes row) {
            decoder.decode(row, values);
            visit(address, values);
        });
    });
}

void Database::waitBeforeRetry() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }

std::vector<Row> Database::readAll(const TableDef& table) {
    std::vector<Row> rows;
    RowDecoder decoder(table, pages_);
    guardedRetrying([&] {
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
    RowSet rows(table);
    const RowLayout layout(table);
    std::vector<ColumnSlice> slices;
    guardedRetrying([&] {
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
    return guardedRetrying([&] {
        // An address outside the table names no row; only what the table's
        // own pages hold can make the file damaged.
        if (address.page >= pages_.pageCount()) throw noSuchRow();
        const PageRef ref = pages_.page(address.page);
        if (ref[0] != format::page_type::kData ||
            readU32(ref.data() + format::data_page::kOwnerOffset) != table.definitionPage)
            throw noSuchRow();
        const DataPage page(ref, address.page);
        if (address.row >= page.rowCount() || page.isDeleted(address.row)) throw noSuchRow();
        PageRef keep;
        const Bytes row = resolveRow(pages_, table, address, keep);
        std::vector<Value> values;
        RowDecoder(table, pages_).decode(row, values);
        return values;
    });
}

}  // namespace jet
