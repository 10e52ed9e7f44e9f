/*
 * Adapts the Jet file engine to the data layer's session interface. registerJetProvider gives the
 * layer a factory for JetEngine, whose connect opens one JetSession per path. A session opens the
 * file for writing, or else read-only and records why. Reads go through whichever is open; writes
 * go through writer(), so on a read-only file they fail with that reason. engineCall wraps every
 * engine call so failures surface as Error in the program's words. Updates and deletes first
 * confirm that the row still holds what was read.
 */
#include "data/jet_provider.h"

#include "data/data_access.h"
#include "data/field.h"
#include "data/jet_error_text.h"
#include "data/jet_values.h"
#include "data/messages.h"
#include "jet/database.h"
#include "jet/database_writer.h"
#include "jet/statement.h"

#include <optional>

namespace data {

namespace {

// A refused statement in the words the program shows its users.
QString statementMessage(const jet::StatementError& e)
{
    // Only the Unsupported and TableNotFound messages take the subject.
    const QString subject = QString::fromStdString(e.subject());
    switch (e.reason()) {
    case jet::StatementError::Reason::Unsupported: return msg::unsupportedStatement(subject);
    case jet::StatementError::Reason::MissingParameter: return msg::missingParameter();
    case jet::StatementError::Reason::TableNotFound: return msg::tableNotFound(subject);
    }
    // Reached only for a reason outside the listed cases; the engine's own text is shown then.
    return QString::fromUtf8(e.what());
}

// Runs an engine call, handing its failure up in the data layer's form, in
// the program's words.
template <typename Call>
decltype(auto) engineCall(Call&& call)
{
    // decltype(auto) passes on whatever the call returns, including nothing. The StatementError
    // handler comes first, so if that type is a jet::Error it still gets its statement wording
    // rather than the general one.
    try {
        return call();
    } catch (const jet::StatementError& e) {
        throw Error(statementMessage(e));
    } catch (const jet::Error& e) {
        throw Error(jetErrorText(e));
    }
}

// An open Jet 4.0 file. It is opened for writing when the file allows it,
// else for reading only, and then every write is refused with the reason.
class JetSession : public DatabaseSession {
public:
    explicit JetSession(const std::string& path)
    {
        // Any engine failure when opening for writing makes the session read-only. If the
        // read-only open then fails too, that failure leaves the constructor as Error and no
        // session is made.
        try {
            writer_ = std::make_unique<jet::DatabaseWriter>(path);
        } catch (const jet::Error& e) {
            whyReadOnly_ = jetErrorText(e);
            reader_.emplace(engineCall([&] { return jet::Database::open(path); }));
        }
    }

    ResultSet query(const QString& statement, const StatementParameters& parameters) override
    {
        return engineCall([&] {
            jet::Database& db = database();
            db.refresh();  // each open is a fresh snapshot of the file
            const std::string sql = statement.toStdString();
            // A whole-table select is answered by scanning the table directly, the same path
            // readTable takes.
            const jet::ParsedStatement parsed = jet::parseStatement(sql);
            if (parsed.kind == jet::ParsedStatement::Kind::SelectAll) return wholeTable(db, parsed.table);
            return converted(jet::runQuery(db, sql, jetParameters(parameters)));
        });
    }

    ResultSet readTable(const QString& table) override
    {
        return engineCall([&] {
            jet::Database& db = database();
            db.refresh();
            return wholeTable(db, table.toStdString());
        });
    }

    void execute(const QString& statement, const StatementParameters& parameters) override
    {
        engineCall([&] {
            jet::Database& db = database();
            db.refresh();
            const std::string sql = statement.toStdString();
            const jet::StatementParameters values = jetParameters(parameters);
            // On a read-only session only the delete path reaches writer() and fails with the
            // stored reason; other statements run against the reader.
            if (jet::parseStatement(sql).kind != jet::ParsedStatement::Kind::DeleteAll) {
                jet::runQuery(db, sql, values);  // computed and dropped; a refusal still shows
                return;
            }
            const jet::QueryResult doomed = jet::rowsToDelete(db, sql, values);  // holds its own copies
            // The whole deletion set is gathered before any row is removed. Each deleteRow gets
            // the row's address and the values that were read.
            for (const jet::Row& row : doomed.rows) writer().deleteRow(doomed.baseTable, row.address, row.values);
        });
    }

    FetchedRow insertRow(const QString& table, const std::vector<ColumnInfo>&, const ColumnValues& values) override
    {
        return engineCall([&] {
            jet::DatabaseWriter& w = writer();
            const jet::TableDef& def = w.database().table(table.toStdString());
            const jet::ColumnValues row = jetValues(def, values);
            const std::string name = def.name;  // the writer reloads definitions: keep no reference into them
            const jet::RowAddress at = w.insertRow(name, row);
            // The row is read back from its new address, so the caller gets what the file now
            // holds.
            return storedRow(table, at);
        });
    }

    FetchedRow updateRow(const QString& table, const std::vector<ColumnInfo>&, const FetchedRow& rowRead,
                         const ColumnValues& changes) override
    {
        return engineCall([&] {
            jet::DatabaseWriter& w = writer();
            const jet::TableDef& def = w.database().table(table.toStdString());
            const jet::RowAddress at{rowRead.address.page, static_cast<std::uint16_t>(rowRead.address.row)};
            // The check against rowRead comes before the changes are converted, so a changed row
            // is reported even when the changes would not fit.
            const std::vector<jet::Value> expected = unchangedRow(def, at, rowRead);
            const jet::ColumnValues newValues = jetValues(def, changes);
            const std::string name = def.name;
            w.updateRow(name, at, expected, newValues);
            return storedRow(table, at);
        });
    }

    void deleteRow(const QString& table, const std::vector<ColumnInfo>&, const FetchedRow& rowRead) override
    {
        engineCall([&] {
            jet::DatabaseWriter& w = writer();
            const jet::TableDef& def = w.database().table(table.toStdString());
            const jet::RowAddress at{rowRead.address.page, static_cast<std::uint16_t>(rowRead.address.row)};
            const std::vector<jet::Value> expected = unchangedRow(def, at, rowRead);
            const std::string name = def.name;
            w.deleteRow(name, at, expected);
        });
    }

private:
    // After construction exactly one of writer_ and reader_ is set, so this never dereferences an
    // empty reader.
    jet::Database& database() { return writer_ ? writer_->database() : *reader_; }

    jet::DatabaseWriter& writer()
    {
        if (!writer_) throw Error(whyReadOnly_);
        return *writer_;
    }

    static std::vector<ColumnInfo> columnsOf(const jet::TableDef& def)
    {
        std::vector<ColumnInfo> columns;
        columns.reserve(def.columns.size());
        for (const jet::Column& c : def.columns) columns.push_back(columnInfoOf(c));
        return columns;
    }

    // Column info and the base-table name come from the definition, so the result spells the table
    // as the file does, not as requested.
    static ResultSet wholeTable(jet::Database& db, const std::string& name)
    {
        const jet::TableDef& def = db.table(name);
        ResultSet result{columnsOf(def), {}, QString::fromStdString(def.name)};
        db.scan(def, [&](const jet::RowAddress& at, const std::vector<jet::Value>& values) {
            FetchedRow row{RowAddress{at.page, at.row}, {}};
            row.values.reserve(values.size());
            for (const jet::Value& v : values) row.values.push_back(fromJet(v));
            result.rows.push_back(std::move(row));
        });
        return result;
    }

    static ResultSet converted(const jet::QueryResult& query)
    {
        ResultSet result;
        for (const jet::ResultColumn& c : query.columns) {
            // A result column with no source column is reported as Double, with zero size,
            // precision and scale.
            result.columns.push_back(c.source ? columnInfoOf(*c.source)
                                              : ColumnInfo{QString::fromStdString(c.name), ColumnType::Double, 0, 0, 0});
        }
        result.rows.reserve(query.rows.size());
        for (const jet::Row& r : query.rows) {
            FetchedRow row{RowAddress{r.address.page, r.address.row}, {}};
            row.values.reserve(r.values.size());
            for (const jet::Value& v : r.values) row.values.push_back(fromJet(v));
            result.rows.push_back(std::move(row));
        }
        result.baseTable = QString::fromStdString(query.baseTable);
        return result;
    }

    static jet::StatementParameters jetParameters(const StatementParameters& parameters)
    {
        jet::StatementParameters values;
        for (const auto& [name, value] : parameters) values.emplace_back(name.toStdString(), parameterToJet(value));
        return values;
    }

    static jet::ColumnValues jetValues(const jet::TableDef& def, const ColumnValues& values)
    {
        jet::ColumnValues out;
        for (const auto& [name, value] : values) {
            // Names are resolved through the definition and replaced with the column's stored
            // name; an unknown name throws before anything is written.
            const jet::Column* column = def.findColumn(name.toStdString());
            if (!column) throw Error(QStringLiteral("未发现字段 '%1'").arg(name));
            out.emplace_back(column->name, toJet(value, *column));
        }
        return out;
    }

    // The row as it stands in the file, provided it still holds what was
    // read; the engine checks again under its lock before it writes.
    std::vector<jet::Value> unchangedRow(const jet::TableDef& def, jet::RowAddress at, const FetchedRow& rowRead)
    {
        std::vector<jet::Value> stored;
        // A row that can no longer be read at its address is reported as changed by another user,
        // not as an engine error.
        try {
            stored = database().readRow(def, at);
        } catch (const jet::Error&) {
            throw Error(rowChangedText());
        }
        if (stored.size() != rowRead.values.size()) throw Error(rowChangedText());
        for (size_t i = 0; i < stored.size(); ++i) {
            // Values are compared in the data layer's form. A decimal stored with six places
            // therefore equals the four-place Bcd read from it earlier.
            if (fromJet(stored[i]) != rowRead.values[i]) throw Error(rowChangedText());
        }
        return stored;
    }

    FetchedRow storedRow(const QString& table, jet::RowAddress at)
    {
        // The definition is fetched afresh after the write rather than reusing the one held before
        // it.
        jet::Database& db = database();
        const jet::TableDef& def = db.table(table.toStdString());
        FetchedRow row{RowAddress{at.page, at.row}, {}};
        for (const jet::Value& v : db.readRow(def, at)) row.values.push_back(fromJet(v));
        return row;
    }

    std::unique_ptr<jet::DatabaseWriter> writer_;
    std::optional<jet::Database> reader_;
    // Set only when the file opened read-only; writer() throws it as the message.
    QString whyReadOnly_;
};

class JetEngine : public DatabaseEngine {
public:
    std::unique_ptr<DatabaseSession> connect(const ConnectRequest& request) override
    {
        return std::make_unique<JetSession>(request.path.toStdString());
    }
};

}  // namespace

void registerJetProvider(DataAccessLayer& layer)
{
    // The factory makes a new JetEngine on each call; the engine keeps no state, and each connect
    // opens its own session.
    layer.registerProvider(QString::fromLatin1(kJetProviderName), [] { return std::make_shared<JetEngine>(); });
}

}  // namespace data
