#pragma once

#include "data/data_link.h"
#include "data/dataset_notices.h"
#include "data/database_port.h"
#include "data/field.h"
#include "data/field_list.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace data {

class Connection;
class DataSource;

struct LocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false;
};

// A dataset over one result held wholly in memory (client-side static
// cursor): opening fetches every row, moves and lookups work on that copy,
// and post and delete send single rows back to the database by their address.
// Subclasses say what to fetch: a statement (Query) or a table (Table).
//
// Every failure is an Error; the dataset's own messages carry its name in
// front ("ADOQuery1: ..."), the database's come as the database gave them.
class Dataset {
public:
    explicit Dataset(QString name);
    virtual ~Dataset();
    Dataset(const Dataset&) = delete;
    Dataset& operator=(const Dataset&) = delete;

    const QString& name() const { return name_; }
    Connection* connection() const { return connection_; }
    void setConnection(Connection* connection);

    // Persistent fields, bound to the result's columns by name and kind on
    // every open. A dataset without them makes one field per column instead,
    // on each open, and drops them when it closes.
    FieldList& fields() { return fields_; }
    void addField(std::unique_ptr<Field> field) { fields_.add(std::move(field)); }
    int fieldCount() const { return fields_.count(); }
    // Fields[i]: throws "列表索引越界 (i)" outside 0..count-1.
    Field& field(int index) const { return fields_[index]; }
    // The first field whose name (never its label) equals `name` ignoring case.
    Field* findField(const QString& name) const { return fields_.findField(name); }
    Field& fieldByName(const QString& name) const { return fields_.fieldByName(name); }  // "未发现字段 '%s'"
    int indexOfField(const Field& field) const;

    // Runs after the calculated fields were emptied, with the fields showing
    // the row being computed and the state CalcFields.
    void setCalcFieldsHandler(std::function<void(Dataset&)> handler) { calcHandler_ = std::move(handler); }

    // Lifecycle.
    void open();
    void close();
    bool active() const { return state_ != DatasetState::Inactive; }
    DatasetState state() const { return state_; }

    // Moves; each first leaves a pending row (post when written, else cancel).
    void first();
    void next();
    void prior();
    void last();
    // Moves by `distance` rows, as a grid scrolls: stops at either end, setting its flag.
    void moveBy(int distance);
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }

    // A long walk over the rows (a report's) need not be followed step by
    // step by the data-aware controls: between these two calls they follow
    // its moves at most once per `frame`, and never for more than half of the
    // walk's own time, each time to the row then current, and once more at
    // the end, on the row the walk stopped on (see DatasetNotices).
    void beginPacedMoves(std::chrono::nanoseconds frame) { notices_.beginPacing(frame); }
    void endPacedMoves() { notices_.endPacing(); }

    bool isEmpty() const;
    bool canModify() const;
    int recordCount() const;
    // The current row's position from 0, -1 when there is none.
    int currentIndex() const { return current_; }

    bool locate(const QString& fieldName, const Value& value, LocateOptions options = {});

    // Changing rows.
    void insert();
    void append();
    void edit();
    void post();
    void cancel();
    void deleteRecord();

    // Whether `field` was written since the insert or edit began.
    bool isModified(const Field& field) const;

    // Any row's value for a field, for views that show several rows; the
    // current row gives what the fields hold (typed values included).
    Value valueAt(int row, int fieldIndex);

protected:
    // Fetches the whole result for an open.
    virtual ResultSet fetch() = 0;
    // Connects when the connection is closed; throws when there is none.
    DatabaseSession& connectedSession();
    // Throws the closed-dataset message when inactive.
    void checkActive() const;
    // Throws Error("<name>: <message>").
    [[noreturn]] void fail(const QString& message) const;

private:
    friend class DataSource;

    // One row of the result: as read (or as last stored), with the
    // calculated values worked out for it in the current generation.
    struct Record {
        FetchedRow row;
        std::vector<Value> calculated;       // one per calculated field, once computed
        std::uint32_t calcGeneration = 0;
        bool pendingInsert = false;
    };

    void bindFields(const std::vector<ColumnInfo>& columns);
    void makeFieldsForColumns(const std::vector<ColumnInfo>& columns);
    void attachFields(std::vector<Value>& buffer);
    void fillStored(std::vector<Value>& buffer, const Record& record) const;
    void loadCurrent();
    void clearBuffer();
    void computeCalculated(std::vector<Value>& buffer);
    void keepCalculated(Record& record, const std::vector<Value>& buffer) const;
    void reloadDisplay();
    void setState(DatasetState state);
    void leavePendingRow();
    void beginInsert(int position);
    void removePendingInsert();
    ColumnValues writtenColumnValues() const;
    void onFieldWritten(Field& field);
    void backToBrowse();
    bool editing() const { return state_ == DatasetState::Edit || state_ == DatasetState::Insert; }


    QString name_;
    Connection* connection_ = nullptr;
    FieldList fields_;
    bool fieldsPerColumn_ = false;        // made by the last open, dropped at close
    std::function<void(Dataset&)> calcHandler_;

    DatasetState state_ = DatasetState::Inactive;
    std::vector<ColumnInfo> columns_;
    QString baseTable_;
    std::vector<Record> records_;
    std::vector<int> fieldColumn_;        // per field: result column, -1 for calculated
    std::vector<int> calcSlot_;           // per field: place in Record::calculated, -1 for stored
    int calcCount_ = 0;
    int current_ = -1;
    bool bof_ = true;
    bool eof_ = true;
    std::uint32_t calcGeneration_ = 1;    // calculated values older than this are stale
    std::vector<Value> buffer_;           // the current row as the fields show it
    std::vector<bool> written_;           // per field, since the insert or edit began
    int currentBeforeInsert_ = -1;
    DatasetNotices notices_;
};

}  // namespace data
