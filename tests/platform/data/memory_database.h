#pragma once

// A database held in memory behind the data layer's port, for tests of the
// datasets that need no file: it understands the program's statement shapes,
// records what was sent to it, and can be told to refuse writes.

#include "data/data_access.h"
#include "data/database_port.h"

#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace testing_support {

struct MemoryTable {
    QString name;
    std::vector<data::ColumnInfo> columns;
    std::vector<data::FetchedRow> rows;
    std::uint32_t nextRow = 1;

    // Appends a row; returns its address.
    data::RowAddress add(std::vector<data::Value> values);
    // Appends a row with the named columns set and the others Null.
    data::RowAddress addByName(const std::vector<std::pair<QString, data::Value>>& values);
    int columnIndex(const QString& column) const;
    // Row `row`'s value of the named column.
    data::Value& value(size_t row, const QString& column);
};

struct MemoryDatabase {
    std::vector<MemoryTable> tables;
    // When set, the next write fails with this message and changes nothing.
    std::optional<QString> refuseNextWrite;
    bool readOnly = false;
    // What the datasets sent, newest last.
    std::vector<data::ColumnValues> insertsSent;
    std::vector<data::ColumnValues> updatesSent;
    int deletes = 0;
    int queries = 0;

    MemoryTable& table(const QString& name);
    MemoryTable* findTable(const QString& name);
};

class MemoryEngine : public data::DatabaseEngine {
public:
    // The databases by path; a path not listed is a missing file.
    std::map<QString, std::shared_ptr<MemoryDatabase>> files;
    int connects = 0;

    std::unique_ptr<data::DatabaseSession> connect(const data::ConnectRequest& request) override;
};

// The message for a path that is not there.
QString missingFileMessage(const QString& path);

// Installs a data-access layer offering `engine` under the Jet provider's
// name for the lifetime of the object.
class ScopedMemoryEngine {
public:
    explicit ScopedMemoryEngine(std::shared_ptr<MemoryEngine> engine);
    ~ScopedMemoryEngine();

private:
    std::shared_ptr<data::DataAccessLayer> previous_;
};

// The ledger table `lodr` with its thirteen columns, and `new` with us/pw.
MemoryTable ledgerTable();
MemoryTable userTable();

}  // namespace testing_support
