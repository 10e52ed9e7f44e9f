#include "jet/database_creator.h"

#include "jet/bytes.h"
#include "jet/data_page_layout.h"
#include "jet/database_header.h"
#include "jet/format.h"
#include "jet/index_page.h"
#include "jet/journal.h"
#include "jet/property_blob.h"
#include "jet/row_encoder.h"
#include "jet/system_tables.h"
#include "jet/text.h"
#include "jet/table_writer.h"
#include "jet/usage_map_writer.h"
#include "jet/write_transaction.h"

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <cstring>
#include <cmath>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace jet {
namespace {

namespace H = format::header;
namespace N = format::new_header;

constexpr char kCreatingInfix[] = ".creating-";

// The property blob of a new table: its columns' Required and
// AllowZeroLength rules, or nothing when every column keeps Jet's defaults.
Binary columnProperties(const NewTable& newTable) {
    namespace P = format::property_blob;
    std::vector<PropertyGroup> groups;
    for (const auto& c : newTable.columns) {
        if (!c.required && c.allowZeroLength) continue;
        PropertyGroup& group = groups.emplace_back();
        group.column = c.name;
        if (c.required) group.properties.push_back({P::kRequired, format::column_type::kBoolean, {1}});
        if (!c.allowZeroLength) group.properties.push_back({P::kAllowZeroLength, format::column_type::kBoolean, {0}});
    }
    if (groups.empty()) return {};
    groups.insert(groups.begin(), PropertyGroup{});  // the table's own properties: none
    return encodePropertyBlob(groups);
}


void writeHeaderPage(std::uint8_t* p, double created) {
    std::memcpy(p, N::kPageStart, sizeof N::kPageStart);
    std::memcpy(p + H::kMagicOffset, H::kMagic, H::kMagicLength);
    p[H::kVersionOffset] = H::kVersionJet4;
    std::memcpy(p + H::kMaskedOffset, N::kMaskedBlockStart, sizeof N::kMaskedBlockStart);
    writeLE<std::uint16_t>(p + H::kCodePageOffset, N::kCodePage);
    writeLE<std::uint32_t>(p + H::kDatabaseKeyOffset, 0);
    // No password: the area holds its mask, taken from the creation date.
    const auto mask = static_cast<std::int32_t>(created);
    for (std::size_t i = 0; i < H::kPasswordLength; i += 4) writeLE<std::int32_t>(p + H::kPasswordOffset + i, mask);
    std::memcpy(p + N::kUnknown6AOffset, N::kUnknown6A, sizeof N::kUnknown6A);
    writeLE<std::uint16_t>(p + H::kSortOrderOffset, N::kGeneralSortOrder);
    p[H::kCollationVersionOffset] = 0;
    writeLE<double>(p + H::kCreationDateOffset, created);
    std::memcpy(p + N::kVersionStringOffset, N::kVersionString, sizeof N::kVersionString);
    for (std::size_t i = 0; i < N::kCommitSlotCount; ++i)
        std::memcpy(p + N::kCommitSlotsOffset + 2 * i, N::kCommitSlot, sizeof N::kCommitSlot);
    toggleHeaderMask(p);
}

// Page 1: the global map (every page free but pages 0 and 1) and an empty map.
void writeGlobalMapPage(std::uint8_t* p) {
    auto global = emptyUsageMapRow(0);
    std::fill(global.begin() + format::usage_map::kInlineBitmapOffset, global.end(), 0xFF);
    global[format::usage_map::kInlineBitmapOffset] = 0xFC;
    auto layout = DataPageLayout::empty(format::write::kGlobalMapOwner);
    layout.append(std::move(global));
    layout.append(emptyUsageMapRow(0));
    layout.encode(p);
}

}  // namespace

double jetDateNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    const double secondsOfDay = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
    // Days from 1899-12-30 to the local date.
    std::tm date = local;
    date.tm_hour = 12, date.tm_min = date.tm_sec = 0;
    const std::time_t noon = ::timegm(&date);
    const double days = std::floor(double(noon) / 86400.0) + double(format::value::kDaysFrom1899To1970);
    return days + secondsOfDay / 86400.0;
}

struct DatabaseCreator::Table {
    TableDef definition;
    std::unique_ptr<TableWriter> writer;
    std::map<std::string, std::size_t> positions;  // column names as callers spell them

    std::size_t position(const std::string& column) {
        if (auto it = positions.find(column); it != positions.end()) return it->second;
        const Column* c = definition.findColumn(column);
        if (!c) throw WriteRefused("Table \"" + definition.name + "\" has no column \"" + column + "\"");
        return positions[column] = static_cast<std::size_t>(c - definition.columns.data());
    }
};

void removeStaleCreations(const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const std::string prefix = target.filename().string() + kCreatingInfix;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        // Only the creator's own file, named by its process id; its journal
        // goes with it.
        const std::string pid = name.substr(prefix.size());
        if (pid.empty() || pid.size() > 9 || pid.find_first_not_of("0123456789") != std::string::npos) continue;
        // A process that still runs may still be creating; a process id that
        // was used again keeps its file, which is harmless.
        if (::kill(static_cast<pid_t>(std::stol(pid)), 0) == 0 || errno != ESRCH) continue;
        const std::string stale = it->path().string();
        ::unlink(journalPathFor(stale).c_str());
        ::unlink(stale.c_str());
    }
}

DatabaseCreator::DatabaseCreator(const std::string& path) : path_(path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) throw WriteRefused("\"" + path + "\" already exists; it is not replaced");
    removeStaleCreations(path);
    temporaryPath_ = path + kCreatingInfix + std::to_string(::getpid());
    fd_ = ::open(temporaryPath_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd_ < 0) throw WriteRefused("Cannot create \"" + path + "\": " + std::strerror(errno));
    try {
        created_ = jetDateNow();
        tx_ = std::make_unique<WriteTransaction>(fd_, temporaryPath_);
        allocator_ = std::make_unique<PageAllocator>(*tx_);
        writeHeaderPage(tx_->pageForWrite(tx_->appendPage()), created_);
        writeGlobalMapPage(tx_->pageForWrite(tx_->appendPage()));
        addTable(system_tables::objects(), system_tables::kSystemFlags);
        for (const auto& o : system_tables::standardObjects()) addCatalogRow(o.id, o.parentId, o.name, o.type, o.flags);
        addTable(system_tables::accessControl(), system_tables::kSystemFlags);
        addTable(system_tables::queries(), system_tables::kSystemFlags);
        addTable(system_tables::relationships(), system_tables::kSystemFlags);
    } catch (...) {
        ::close(fd_);
        ::unlink(temporaryPath_.c_str());
        throw;
    }
}

DatabaseCreator::~DatabaseCreator() {
    tables_.clear();
    allocator_.reset();
    tx_.reset();
    if (fd_ >= 0) ::close(fd_);
    if (!committed_) {
        ::unlink(temporaryPath_.c_str());
        ::unlink(journalPathFor(temporaryPath_).c_str());
    }
}

DatabaseCreator::Table& DatabaseCreator::table(const std::string& name) {
    for (auto& [key, t] : tables_)
        if (equalIgnoringCase(key, name)) return *t;
    throw WriteRefused("The new database has no table \"" + name + "\"");
}

void DatabaseCreator::addTable(const NewTable& newTable) {
    if (newTable.system) throw WriteRefused("System tables are created with the database");
    addTable(newTable, 0);
}

void DatabaseCreator::addTable(const NewTable& newTable, std::uint32_t flags) {
    for (const auto& [key, t] : tables_)
        if (equalIgnoringCase(key, newTable.name)) throw WriteRefused("Table \"" + newTable.name + "\" exists already");
    TablePlacement placement;
    placement.definitionPage = allocator_->allocate();
    const std::uint32_t mapPage = allocator_->allocate();
    auto maps = DataPageLayout::empty(0);
    for (std::size_t i = 0; i < mapRowsNeeded(newTable); ++i) {
        placement.maps.push_back({mapPage, maps.append(emptyUsageMapRow(0))});
    }
    maps.encode(tx_->pageForWrite(mapPage));
    for (std::size_t i = 0; i < newTable.indexes.size(); ++i) {
        const std::uint32_t root = allocator_->allocate();
        IndexPage leaf;
        leaf.owner = placement.definitionPage;
        leaf.encode(tx_->pageForWrite(root));
        addToUsageMap(*tx_, *allocator_, placement.maps[2 + i], root);
        placement.indexRoots.push_back(root);
    }
    auto t = std::make_unique<Table>();
    t->definition = layOutTable(newTable, placement);
    std::uint8_t* page = tx_->pageForWrite(placement.definitionPage);
    std::memcpy(page, t->definition.definition.data(), t->definition.definition.size());
    t->writer = std::make_unique<TableWriter>(*tx_, *allocator_, t->definition);
    const std::uint32_t definitionPage = placement.definitionPage;
    tables_.emplace(newTable.name, std::move(t));
    addCatalogRow(static_cast<std::int32_t>(definitionPage), format::catalog::kTablesContainerId, newTable.name,
                  format::catalog::kTypeTable, flags, columnProperties(newTable));
}

void DatabaseCreator::addCatalogRow(std::int32_t id, std::int32_t parentId, const std::string& name, std::int16_t type,
                                    std::uint32_t flags, Binary properties) {
    ColumnValues row{{"Id", id},
                     {"ParentId", parentId},
                     {"Name", fromUtf8(name)},
                     {"Type", type},
                     {"DateCreate", DateTime{created_}},
                     {"DateUpdate", DateTime{created_}},
                     {"Owner", Binary(std::begin(system_tables::kOwner), std::end(system_tables::kOwner))},
                     {"Flags", static_cast<std::int32_t>(flags)}};
    if (!properties.empty()) row.emplace_back(format::catalog::kPropertiesColumn, std::move(properties));
    insertRow(format::catalog::kObjectsTable, row);
}

RowAddress DatabaseCreator::insertRow(const std::string& name, const ColumnValues& values) {
    Table& t = table(name);
    std::vector<Value> row(t.definition.columns.size());
    for (const auto& [column, value] : values) {
        const std::size_t at = t.position(column);
        row[at] = normaliseValue(t.definition.columns[at], value);
    }
    return t.writer->insert(std::move(row));
}

void DatabaseCreator::commit() {
    if (committed_) return;
    for (auto& [name, t] : tables_) t->writer->finish();
    tx_->commit();
    // link() never replaces a file that appeared meanwhile.
    if (::link(temporaryPath_.c_str(), path_.c_str()) != 0)
        throw WriteRefused("Cannot create \"" + path_ + "\": " + std::strerror(errno));
    ::unlink(temporaryPath_.c_str());
    flushFolderOf(path_);
    committed_ = true;
}

}  // namespace jet
