/*
 * An in-memory DatabaseEngine for dataset tests. MemoryEngine::connect looks up a MemoryDatabase
 * by path and returns a MemorySession sharing it. The session understands a select of all columns,
 * optionally filtered by one equality parameter, and a delete of all rows, and applies inserts,
 * updates and deletes straight to the table vectors. Every write first passes checkWritable, and
 * updates and deletes also check that the stored row still matches the row read.
 * ScopedMemoryEngine installs a layer offering the engine under the Jet provider's name and puts
 * the previous layer back when it is destroyed.
 */
#include "tests/platform/data/memory_database.h"

#include "data/field.h"
#include "data/jet_provider.h"
#include "data/messages.h"
#include "store/ledger_tables.h"

#include <QRegularExpression>

#include <stdexcept>

using namespace data;

namespace testing_support {

RowAddress MemoryTable::add(std::vector<Value> values)
{
    // Pads or cuts the values to the column count, so a short vector leaves the trailing columns
    // Null.
    values.resize(columns.size());
    // The first part is always 1 and the second counts up from nextRow, so addresses stay distinct
    // even after rows are removed.
    const RowAddress address{1, nextRow++};
    rows.push_back(FetchedRow{address, std::move(values)});
    return address;
}

RowAddress MemoryTable::addByName(const std::vector<std::pair<QString, Value>>& values)
{
    std::vector<Value> row(columns.size());
    for (const auto& [column, value] : values) {
        const int at = columnIndex(column);
        // An unknown column is a mistake in the test's setup, so it throws std::invalid_argument
        // rather than data::Error.
        if (at < 0) throw std::invalid_argument("no column " + column.toStdString() + " in " + name.toStdString());
        row[static_cast<size_t>(at)] = value;
    }
    return add(std::move(row));
}

Value& MemoryTable::value(size_t row, const QString& column)
{
    const int at = columnIndex(column);
    if (at < 0) throw std::invalid_argument("no column " + column.toStdString() + " in " + name.toStdString());
    // rows.at throws std::out_of_range for a bad row. The reference is valid only until rows
    // changes.
    return rows.at(row).values[static_cast<size_t>(at)];
}

int MemoryTable::columnIndex(const QString& column) const
{
    for (size_t i = 0; i < columns.size(); ++i) {
        // Names match ignoring case and the first match wins. -1 means the column is absent.
        if (columns[i].name.compare(column, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    }
    return -1;
}

MemoryTable* MemoryDatabase::findTable(const QString& name)
{
    for (auto& t : tables) {
        if (t.name.compare(name, Qt::CaseInsensitive) == 0) return &t;
    }
    return nullptr;
}

MemoryTable& MemoryDatabase::table(const QString& name)
{
    MemoryTable* t = findTable(name);
    // Uses the engine's own words for a missing table, so callers see the same text as for a real
    // file.
    if (!t) throw Error(QStringLiteral("找不到输入表或查询 '%1'").arg(name));
    return *t;
}

QString missingFileMessage(const QString& path) { return QStringLiteral("找不到文件 '%1'").arg(path); }

namespace {

QString unbracket(QString name)
{
    // Strips one pair of brackets, only when both are present: "[lodr]" becomes "lodr".
    if (name.startsWith(u'[') && name.endsWith(u']')) name = name.mid(1, name.size() - 2);
    return name;
}

class MemorySession : public DatabaseSession {
public:
    explicit MemorySession(std::shared_ptr<MemoryDatabase> db) : db_(std::move(db)) {}

    ResultSet query(const QString& statement, const StatementParameters& parameters) override
    {
        // Accepts only "select * from T" with an optional "where C = :p". Each name is a single
        // run of non-spaces, so anything else, an order by included, is a syntax error.
        static const QRegularExpression select(
            QStringLiteral(R"(^\s*select\s+\*\s+from\s+(\S+)(?:\s+where\s+(\S+)\s*=\s*:(\w+))?\s*$)"),
            QRegularExpression::CaseInsensitiveOption);
        const auto m = select.match(statement);
        if (!m.hasMatch()) throw Error(QStringLiteral("语法错误: %1").arg(statement));
        // Counted before the table lookup, so a query on a missing table still counts.
        ++db_->queries;
        MemoryTable& table = db_->table(unbracket(m.captured(1)));
        ResultSet result{table.columns, {}, table.name};
        if (m.captured(2).isEmpty()) {
            // With no where clause, every row is copied.
            result.rows = table.rows;
            return result;
        }
        const int column = table.columnIndex(unbracket(m.captured(2)));
        // An unknown column in the condition gets the missing-parameter message, as the Jet
        // provider gives.
        if (column < 0) throw Error(msg::missingParameter());
        const Value* sought = nullptr;
        for (const auto& [name, value] : parameters) {
            // The loop does not stop at a match, so if a name repeats, the last one wins.
            if (name.compare(m.captured(3), Qt::CaseInsensitive) == 0) sought = &value;
        }
        if (!sought || isNull(*sought)) throw Error(msg::missingParameter());
        for (const FetchedRow& row : table.rows) {
            const Value& v = row.values[static_cast<size_t>(column)];
            const auto* text = std::get_if<QString>(&v);
            const auto* want = std::get_if<QString>(sought);
            // Text compares ignoring case. Any other value must be equal in both type and value,
            // so a text column never matches a non-text parameter.
            if ((text && want && text->compare(*want, Qt::CaseInsensitive) == 0) || (!text && v == *sought)) {
                result.rows.push_back(row);
            }
        }
        return result;
    }

    ResultSet readTable(const QString& name) override
    {
        // Reading a whole table counts as a query, just like a select.
        ++db_->queries;
        MemoryTable& table = db_->table(name);
        return ResultSet{table.columns, table.rows, table.name};
    }

    void execute(const QString& statement, const StatementParameters&) override
    {
        static const QRegularExpression del(QStringLiteral(R"(^\s*delete\s+\*\s+from\s+(\S+)\s*$)"),
                                            QRegularExpression::CaseInsensitiveOption);
        const auto m = del.match(statement);
        if (!m.hasMatch()) throw Error(QStringLiteral("语法错误: %1").arg(statement));
        // The statement shape is checked first, so a bad delete is a syntax error even on a
        // read-only database. Clearing the rows does not add to deletes.
        checkWritable();
        db_->table(unbracket(m.captured(1))).rows.clear();
    }

    FetchedRow insertRow(const QString& name, const std::vector<ColumnInfo>&, const ColumnValues& values) override
    {
        checkWritable();
        MemoryTable& table = db_->table(name);
        std::vector<Value> row(table.columns.size());
        for (const auto& [column, value] : values) row[static_cast<size_t>(table.columnIndex(column))] = value;
        // The values are logged exactly as sent, before the row is added. The returned copy
        // carries the address the row was given.
        db_->insertsSent.push_back(values);
        table.add(row);
        return table.rows.back();
    }

    FetchedRow updateRow(const QString& name, const std::vector<ColumnInfo>&, const FetchedRow& rowRead,
                         const ColumnValues& changes) override
    {
        checkWritable();
        // The conflict check runs before any change, so a refused update leaves the row as it was.
        FetchedRow& stored = unchangedRow(name, rowRead);
        for (const auto& [column, value] : changes) {
            stored.values[static_cast<size_t>(db_->table(name).columnIndex(column))] = value;
        }
        // The stored row is changed in place, and the caller gets a copy of the result.
        db_->updatesSent.push_back(changes);
        return stored;
    }

    void deleteRow(const QString& name, const std::vector<ColumnInfo>&, const FetchedRow& rowRead) override
    {
        checkWritable();
        unchangedRow(name, rowRead);
        auto& rows = db_->table(name).rows;
        // Rows are matched by address, and at most one row has it.
        std::erase_if(rows, [&](const FetchedRow& r) { return r.address == rowRead.address; });
        ++db_->deletes;
    }

private:
    void checkWritable()
    {
        // The read-only flag is checked first. A set refusal is cleared before the throw, so
        // exactly one write fails and the next succeeds.
        if (db_->readOnly) throw Error(QStringLiteral("不能更新。数据库或对象为只读。"));
        if (db_->refuseNextWrite) {
            const QString message = *db_->refuseNextWrite;
            db_->refuseNextWrite.reset();
            throw Error(message);
        }
    }

    FetchedRow& unchangedRow(const QString& name, const FetchedRow& rowRead)
    {
        for (FetchedRow& row : db_->table(name).rows) {
            if (row.address == rowRead.address) {
                // A row whose values differ from those read breaks out of the loop to the same
                // error as a row that is gone.
                if (row.values != rowRead.values) break;
                return row;
            }
        }
        throw Error(QStringLiteral("该行已被其他用户更改或删除。"));
    }

    std::shared_ptr<MemoryDatabase> db_;
};

}  // namespace

std::unique_ptr<DatabaseSession> MemoryEngine::connect(const ConnectRequest& request)
{
    // The count rises even when the path is missing and connect throws.
    ++connects;
    const auto it = files.find(request.path);
    if (it == files.end()) throw Error(missingFileMessage(request.path));
    return std::make_unique<MemorySession>(it->second);
}

ScopedMemoryEngine::ScopedMemoryEngine(std::shared_ptr<MemoryEngine> engine)
{
    auto layer = std::make_shared<DataAccessLayer>();
    // The provider factory hands back the same engine every time, so its files and counters are
    // shared by every connection.
    layer->registerProvider(QString::fromLatin1(kJetProviderName), [engine] { return engine; });
    previous_ = installDataAccessLayer(layer);
}

// Restores whatever layer was installed before, including one that was empty.
ScopedMemoryEngine::~ScopedMemoryEngine() { installDataAccessLayer(previous_); }

namespace {

// A declared column as the Jet provider describes it to the datasets.
ColumnInfo columnInfo(const store::ColumnDeclaration& declared)
{
    const QString name = QString::fromUtf8(declared.name);
    switch (declared.kind) {
    case store::ColumnKind::Text: return {name, ColumnType::Text, declared.textChars, 0, 0};
    case store::ColumnKind::DateTime: return {name, ColumnType::DateTime, 0, 0, 0};
    case store::ColumnKind::Long: return {name, ColumnType::Integer32, 0, 0, 0};
    // Currency is described as 19 digits with 4 after the point, matching the Bcd scale.
    case store::ColumnKind::Currency: return {name, ColumnType::Currency, 0, 19, 4};
    case store::ColumnKind::Numeric: return {name, ColumnType::Decimal, 0, declared.precision, declared.scale};
    }
    // Reached only for a kind value outside the enumerators handled above.
    throw std::logic_error("unknown column kind");
}

// N is deduced from the array, so every declared column is taken in order.
template <std::size_t N>
MemoryTable declaredTable(const char* name, const store::ColumnDeclaration (&declared)[N])
{
    MemoryTable t;
    t.name = QString::fromUtf8(name);
    for (const store::ColumnDeclaration& column : declared) t.columns.push_back(columnInfo(column));
    return t;
}

}  // namespace

// The table has the declared columns and no rows; tests add rows with add or addByName.
MemoryTable ledgerTable() { return declaredTable(store::kLedgerTable, store::kLedgerColumns); }

MemoryTable userTable() { return declaredTable(store::kUserTable, store::kUserColumns); }

}  // namespace testing_support
