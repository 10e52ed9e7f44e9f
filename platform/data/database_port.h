#pragma once

// What the datasets need of a database, and nothing more: connect to a file,
// run one of the program's statements, and insert, update or delete one row.
// The file engine is reached only through an implementation of these
// interfaces (jet_provider.cpp); tests may supply their own.

#include "data/value.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace data {

// The type of a result column as the database declares it.
enum class ColumnType {
    Boolean,
    Byte,
    Integer16,
    Integer32,
    AutoNumber,   // 32-bit, numbered by the database
    Single,
    Double,
    Currency,
    Decimal,
    DateTime,
    Text,
    Memo,
    Binary,
    OleObject,
    Guid,
};

// The data layer's name of a column type, as type-mismatch messages give it.
QString columnTypeName(ColumnType type);

struct ColumnInfo {
    QString name;
    ColumnType type = ColumnType::Text;
    int size = 0;        // characters for text, bytes for binary
    int precision = 0;   // digits, for decimals
    int scale = 0;       // decimals, for decimals
};

// Where the database keeps a row; it identifies the row for updates and deletes.
struct RowAddress {
    std::uint32_t page = 0;
    std::uint32_t row = 0;
    friend bool operator==(RowAddress, RowAddress) = default;
};

// One row as read: its address and one value per result column. Values come
// in the data layer's form: text as QString, whole numbers up to 32 bits as
// int32, currency and decimals as Bcd, dates as DateTime, Null as monostate.
struct FetchedRow {
    RowAddress address;
    std::vector<Value> values;
};

struct ResultSet {
    std::vector<ColumnInfo> columns;
    std::vector<FetchedRow> rows;
    // The one table the rows come from, when they can be written back; empty
    // when the result cannot be changed.
    QString baseTable;
};

// Parameter values by name (without the colon), in the order given.
using StatementParameters = std::vector<std::pair<QString, Value>>;

// New values by column name.
using ColumnValues = std::vector<std::pair<QString, Value>>;

// An open database. Every method throws Error with the database's own message
// (no component name in front) and leaves the file unchanged on failure.
class DatabaseSession {
public:
    virtual ~DatabaseSession() = default;

    // Runs a row-returning statement and fetches its whole result.
    virtual ResultSet query(const QString& statement, const StatementParameters& parameters) = 0;
    // Every row and column of a table.
    virtual ResultSet readTable(const QString& table) = 0;
    // Runs a statement that returns no rows (whatever it computes is dropped).
    virtual void execute(const QString& statement, const StatementParameters& parameters) = 0;

    // Adds a row; columns not given are Null (or numbered by the database).
    // Returns the row as stored, in the order of `columns`.
    virtual FetchedRow insertRow(const QString& table, const std::vector<ColumnInfo>& columns,
                                 const ColumnValues& values) = 0;
    // Changes the row at `address`, which must still hold `valuesRead` (one
    // per column of `columns`); a row changed or deleted meanwhile by someone
    // else is refused. Returns the row as stored.
    virtual FetchedRow updateRow(const QString& table, const std::vector<ColumnInfo>& columns,
                                 const FetchedRow& rowRead, const ColumnValues& changes) = 0;
    // Deletes the row at `address` under the same check as updateRow.
    virtual void deleteRow(const QString& table, const std::vector<ColumnInfo>& columns,
                           const FetchedRow& rowRead) = 0;
};

// How a connection asks for the file.
struct ConnectRequest {
    QString path;               // absolute
    bool shared = true;         // other programs may read and write meanwhile
    bool recordLocking = true;
    QString user;
    QString password;
    // Every key of the connection string as stored, for options the engine
    // may understand.
    std::vector<std::pair<QString, QString>> properties;
};

// A database engine, found by its provider name.
class DatabaseEngine {
public:
    virtual ~DatabaseEngine() = default;
    virtual std::unique_ptr<DatabaseSession> connect(const ConnectRequest& request) = 0;
};

}  // namespace data
