#pragma once

// Creating a Jet 4.0 database from nothing: page 0 with its header, page 1
// with the global page map, the system tables other readers expect
// (MSysObjects with its containers, MSysACEs, MSysQueries,
// MSysRelationships), and the tables the creator asks for, with rows if it
// wants them, all in one transaction. The file appears under its name only
// when everything is written; an existing file is never replaced.
//
//   jet::DatabaseCreator creator("tarv.mdb");
//   creator.addTable(newTable);
//   creator.insertRow("lodr", {{"合同号", std::u16string(u"HT-1")}});
//   creator.commit();

#include "jet/database_writer.h"
#include "jet/table_layout.h"

#include <map>
#include <memory>
#include <string>

namespace jet {

class TableWriter;
class PageAllocator;
class WriteTransaction;

class DatabaseCreator {
public:
    // WriteRefused when `path` exists or its folder cannot be written.
    explicit DatabaseCreator(const std::string& path);
    ~DatabaseCreator();
    DatabaseCreator(const DatabaseCreator&) = delete;
    DatabaseCreator& operator=(const DatabaseCreator&) = delete;

    void addTable(const NewTable& newTable);
    RowAddress insertRow(const std::string& table, const ColumnValues& values);
    // Writes everything and gives the file its name.
    void commit();

private:
    struct Table;
    Table& table(const std::string& name);
    void addTable(const NewTable& newTable, std::uint32_t flags);
    void addCatalogRow(std::int32_t id, std::int32_t parentId, const std::string& name, std::int16_t type,
                       std::uint32_t flags, Binary properties = {});

    std::string path_;
    std::string temporaryPath_;
    int fd_ = -1;
    double created_ = 0;
    std::unique_ptr<WriteTransaction> tx_;
    std::unique_ptr<PageAllocator> allocator_;
    std::map<std::string, std::unique_ptr<Table>> tables_;
    bool committed_ = false;
};

// Removes what creators of `path` that were killed left behind (their files
// under a temporary name, and the journals beside them).
void removeStaleCreations(const std::string& path);

// The current time as a Jet date (days since 1899-12-30, local time).
double jetDateNow();

}  // namespace jet
