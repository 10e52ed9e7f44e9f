/*
 * Keeps one fetched result wholly in memory as a list of records, and shows the current one
 * through buffer_, a value per field that the fields are attached to. Opening maps each field
 * either to a result column or to a slot of a per-record cache of calculated values. That cache is
 * stamped with calcGeneration_, so raising the generation makes every row recompute on its next
 * read. Field writes come back through onFieldWritten and mark written_, and post sends only those
 * columns to the session by the row's address. Moves, inserts and locate first leave a pending
 * edit, and state changes reach the data sources through notices_.
 */
#include "data/dataset.h"

#include "data/connection.h"
#include "data/field_binding.h"
#include "data/messages.h"

#include <algorithm>

namespace data {

Dataset::Dataset(QString name) : name_(std::move(name)), fields_(name_) {}

// Unhooks every field from buffer_ and from onFieldWritten before the members go, so no field
// keeps a pointer into this dataset.
Dataset::~Dataset()
{
    for (const auto& field : fields_) {
        field->attach(nullptr);
        field->setWriteObserver(nullptr);
    }
}

void Dataset::setConnection(Connection* connection) { connection_ = connection; }

void Dataset::fail(const QString& message) const { throw Error(msg::named(name_, message)); }

void Dataset::checkActive() const
{
    if (!active()) fail(msg::closedDataset());
}

DatabaseSession& Dataset::connectedSession()
{
    if (!connection_) fail(msg::missingProperty(QStringLiteral("Connection")));
    connection_->open();
    return connection_->session();
}

// ---- fields ---------------------------------------------------------------

int Dataset::indexOfField(const Field& field) const
{
    int i = 0;
    for (const auto& f : fields_) {
        if (f.get() == &field) return i;
        ++i;
    }
    return -1;
}

namespace {
// The first column whose name matches ignoring case wins, so of two columns named alike only the
// first can be bound.
int findColumn(const std::vector<ColumnInfo>& columns, const QString& name)
{
    for (size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    }
    return -1;
}
}  // namespace

// Builds both maps in locals and stores them only at the end, so a missing column or a kind
// mismatch throws with the previous maps intact. Calculated fields take consecutive cache slots in
// field order: fields A, calc X, B, calc Y give calcSlot -1,0,-1,1, fieldColumn colA,-1,colB,-1
// and calcCount 2.
void Dataset::bindFields(const std::vector<ColumnInfo>& columns)
{
    const size_t count = static_cast<size_t>(fields_.count());
    std::vector<int> fieldColumn(count, -1);
    std::vector<int> calcSlot(count, -1);
    int calcCount = 0;
    for (size_t i = 0; i < count; ++i) {
        const Field& field = fields_[static_cast<int>(i)];
        if (field.isCalculated()) {
            calcSlot[i] = calcCount++;
            continue;
        }
        const int column = findColumn(columns, field.fieldName());
        if (column < 0) fail(msg::fieldNotFound(field.displayLabel()));
        const ColumnType type = columns[static_cast<size_t>(column)].type;
        if (!fieldAcceptsColumn(field.kind(), type)) {
            fail(msg::fieldTypeMismatch(field.displayLabel(), fieldKindName(field.kind()), columnTypeName(type)));
        }
        fieldColumn[i] = column;
    }
    fieldColumn_ = std::move(fieldColumn);
    calcSlot_ = std::move(calcSlot);
    calcCount_ = calcCount;
}

// Fields follow the columns one for one, so fieldColumn_ maps field i to column i and no field is
// calculated. The size passed is the length for text columns and the precision for all others.
void Dataset::makeFieldsForColumns(const std::vector<ColumnInfo>& columns)
{
    fields_.clear();
    fieldColumn_.clear();
    calcSlot_.assign(columns.size(), -1);
    calcCount_ = 0;
    for (size_t i = 0; i < columns.size(); ++i) {
        const ColumnInfo& column = columns[i];
        fields_.add(std::make_unique<Field>(column.name, fieldKindForColumn(column.type),
                                            column.type == ColumnType::Text ? column.size : column.precision));
        fieldColumn_.push_back(static_cast<int>(i));
    }
}

// ---- the current row ------------------------------------------------------

void Dataset::attachFields(std::vector<Value>& buffer)
{
    // The buffer needs one slot per field; fields keep pointers into it, so after buffer_ is
    // reassigned (as open does) the fields must be attached again.
    size_t i = 0;
    for (const auto& field : fields_) field->attach(&buffer[i++]);
}

// Only stored fields are filled, converted to the field's kind; calculated slots keep whatever
// they held.
void Dataset::fillStored(std::vector<Value>& buffer, const Record& record) const
{
    size_t i = 0;
    for (const auto& field : fields_) {
        const int column = fieldColumn_[i];
        if (column >= 0) buffer[i] = toFieldValue(field->kind(), record.row.values[static_cast<size_t>(column)]);
        ++i;
    }
}

void Dataset::clearBuffer()
{
    for (Value& v : buffer_) v = Value{};
}

void Dataset::keepCalculated(Record& record, const std::vector<Value>& buffer) const
{
    // The cache is sized to the calculated-field count, then stamped so loadCurrent and valueAt
    // reuse it until the generation rises.
    record.calculated.resize(static_cast<size_t>(calcCount_));
    for (size_t i = 0; i < static_cast<size_t>(fields_.count()); ++i) {
        if (calcSlot_[i] >= 0) record.calculated[static_cast<size_t>(calcSlot_[i])] = buffer[i];
    }
    record.calcGeneration = calcGeneration_;
}

void Dataset::computeCalculated(std::vector<Value>& buffer)
{
    // Calculated slots are emptied first, so without a handler they read Null.
    for (size_t i = 0; i < static_cast<size_t>(fields_.count()); ++i) {
        if (calcSlot_[i] >= 0) buffer[i] = Value{};
    }
    if (!calcHandler_ || calcCount_ == 0) return;
    // The handler reads and writes through the fields, so for a scratch buffer they are pointed at
    // it for the call.
    const bool otherBuffer = &buffer != &buffer_;
    if (otherBuffer) attachFields(buffer);
    const DatasetState saved = state_;
    state_ = DatasetState::CalcFields;
    // Puts back the state and the attachment to buffer_ even when the handler throws; meanwhile
    // the CalcFields state makes onFieldWritten ignore the handler's own writes.
    struct Restore {
        Dataset& ds;
        DatasetState state;
        bool reattach;
        ~Restore()
        {
            ds.state_ = state;
            if (reattach) ds.attachFields(ds.buffer_);
        }
    } restore{*this, saved, otherBuffer};
    calcHandler_(*this);
}

void Dataset::loadCurrent()
{
    if (current_ < 0) {
        clearBuffer();
        return;
    }
    Record& record = records_[static_cast<size_t>(current_)];
    fillStored(buffer_, record);
    // A pending insert keeps no cache; its calculated slots hold what the writes during the insert
    // computed.
    if (record.pendingInsert) return;
    // A cache stamped with the current generation is copied; otherwise the values are computed and
    // cached for the row.
    if (record.calcGeneration == calcGeneration_) {
        for (size_t i = 0; i < static_cast<size_t>(fields_.count()); ++i) {
            if (calcSlot_[i] >= 0) buffer_[i] = record.calculated[static_cast<size_t>(calcSlot_[i])];
        }
        return;
    }
    computeCalculated(buffer_);
    keepCalculated(record, buffer_);
}

// The display rows are fetched again: every row's calculated values are
// worked out afresh when next shown.
void Dataset::reloadDisplay()
{
    ++calcGeneration_;
    loadCurrent();
}

Value Dataset::valueAt(int row, int fieldIndex)
{
    checkActive();
    // Throws the index message for a bad field before any buffer is indexed.
    field(fieldIndex);  // range check
    // The current row answers from buffer_, so unposted edits show.
    if (row == current_) return buffer_[static_cast<size_t>(fieldIndex)];
    if (row < 0 || row >= static_cast<int>(records_.size())) throw Error(msg::listIndexOutOfBounds(row));
    Record& record = records_[static_cast<size_t>(row)];
    const size_t i = static_cast<size_t>(fieldIndex);
    // Stored values are converted on each call and not cached.
    if (fieldColumn_[i] >= 0) {
        return toFieldValue(fields_[fieldIndex].kind(), record.row.values[static_cast<size_t>(fieldColumn_[i])]);
    }
    if (record.pendingInsert) return Value{};
    // A stale row is worked out in a scratch buffer, leaving buffer_ and the current fields as
    // they were.
    if (record.calcGeneration != calcGeneration_) {
        std::vector<Value> scratch(static_cast<size_t>(fields_.count()));
        fillStored(scratch, record);
        computeCalculated(scratch);
        keepCalculated(record, scratch);
    }
    return record.calculated[static_cast<size_t>(calcSlot_[i])];
}

// ---- open and close -------------------------------------------------------

void Dataset::open()
{
    if (active()) return;
    // Fetching and binding come before any state changes, so a failure leaves the dataset closed.
    ResultSet result = fetch();
    if (fields_.count() > 0) {
        bindFields(result.columns);
    } else {
        makeFieldsForColumns(result.columns);
        fieldsPerColumn_ = true;
    }
    // Each open installs the observer anew, on persistent and made fields alike.
    for (const auto& field : fields_) field->setWriteObserver([this](Field& f) { onFieldWritten(f); });
    columns_ = std::move(result.columns);
    baseTable_ = std::move(result.baseTable);
    records_.clear();
    records_.reserve(result.rows.size());
    // Records start at generation 0, below calcGeneration_, so none counts as computed.
    for (FetchedRow& row : result.rows) records_.push_back(Record{std::move(row), {}, 0, false});
    buffer_.assign(static_cast<size_t>(fields_.count()), Value{});
    written_.assign(static_cast<size_t>(fields_.count()), false);
    attachFields(buffer_);
    // On an empty result current_ is -1 and both flags are set; otherwise the first row is current
    // with only bof set.
    current_ = records_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = records_.empty();
    state_ = DatasetState::Browse;
    // Computes the current row's calculated values before any link hears of the open.
    reloadDisplay();
    notices_.activeChanged(true);
    notices_.stateChanged(state_);
    notices_.dataSetChanged();
}

void Dataset::close()
{
    if (!active()) return;
    state_ = DatasetState::Inactive;
    for (auto& field : fields_) {
        // Detached before buffer_ is cleared, so no field is left pointing into it.
        field->attach(nullptr);
        field->setValue(Value{});
    }
    if (fieldsPerColumn_) {
        fields_.clear();
        fieldsPerColumn_ = false;
    }
    records_.clear();
    records_.shrink_to_fit();
    columns_.clear();
    baseTable_.clear();
    buffer_.clear();
    // Sized to the fields that remain: none when they were made per column.
    written_.assign(static_cast<size_t>(fields_.count()), false);
    current_ = -1;
    bof_ = eof_ = true;
    notices_.activeChanged(false);
    notices_.stateChanged(state_);
}

// ---- moves ----------------------------------------------------------------

void Dataset::leavePendingRow()
{
    checkActive();
    if (!editing()) return;
    // The links write their pending input first, which may mark fields written; an Error from a
    // link stops the move.
    notices_.updateData();
    // A row with any written field is posted, one with none is cancelled, so an untouched insert
    // leaves no empty row behind.
    if (std::find(written_.begin(), written_.end(), true) != written_.end()) {
        post();
    } else {
        cancel();
    }
}

void Dataset::first()
{
    leavePendingRow();
    current_ = records_.empty() ? -1 : 0;
    reloadDisplay();
    bof_ = true;
    eof_ = records_.empty();
    notices_.dataSetChanged();
}

void Dataset::last()
{
    leavePendingRow();
    current_ = static_cast<int>(records_.size()) - 1;
    reloadDisplay();
    // eof is set on every last, and bof only when there are no rows, so with one row bof stays
    // false.
    eof_ = true;
    bof_ = records_.empty();
    notices_.dataSetChanged();
}

void Dataset::next() { moveBy(1); }
void Dataset::prior() { moveBy(-1); }

void Dataset::moveBy(int distance)
{
    leavePendingRow();
    // A move toward an end already reached does nothing, not even a notice.
    if (distance == 0 || (distance > 0 && eof_) || (distance < 0 && bof_)) return;
    bof_ = eof_ = false;
    const int lastIndex = static_cast<int>(records_.size()) - 1;
    // Computed in long long so a distance near the int limit cannot overflow. E.g. 5 rows, current
    // 3, distance 4: target 7 is clamped to 4 with eof set, and a move of 1 is told.
    long long target = static_cast<long long>(current_) + distance;
    if (target > lastIndex) {
        target = lastIndex;
        eof_ = true;
    } else if (target < 0) {
        target = 0;
        bof_ = true;
    }
    // No rows: both flags set again and no notice.
    if (lastIndex < 0) {
        bof_ = eof_ = true;
        return;
    }
    const int moved = static_cast<int>(target) - current_;
    // Clamped onto the row already current (e.g. next on the last row with eof still clear): the
    // flag is set, but nothing moves or is told.
    if (moved == 0) return;
    current_ = static_cast<int>(target);
    loadCurrent();
    notices_.moved(moved);
}

// ---- queries of the result ------------------------------------------------

bool Dataset::isEmpty() const { return !active() || records_.empty(); }

bool Dataset::canModify() const { return active() && !baseTable_.isEmpty(); }

int Dataset::recordCount() const
{
    checkActive();
    return static_cast<int>(records_.size());
}

bool Dataset::isModified(const Field& field) const
{
    // False for a field of another list, and for any field while written_ is shorter than the list
    // (as before the first open).
    const int index = indexOfField(field);
    return index >= 0 && static_cast<size_t>(index) < written_.size() && written_[static_cast<size_t>(index)];
}

bool Dataset::locate(const QString& fieldName, const Value& value, LocateOptions options)
{
    // Left outside the try, so a failed post while leaving still throws; only the search itself
    // turns errors into false.
    leavePendingRow();
    int found = -1;
    try {
        const Field& field = fieldByName(fieldName);
        const size_t index = static_cast<size_t>(indexOfField(field));
        const int column = fieldColumn_[index];
        // Calculated fields hold no stored value and are never found.
        if (column < 0) return false;
        // Rows are searched from the first, on stored values converted to the field's kind; the
        // first match wins.
        for (size_t row = 0; row < records_.size(); ++row) {
            if (valuesMatch(field.kind(), toFieldValue(field.kind(), records_[row].row.values[static_cast<size_t>(column)]),
                            value, options.partialKey)) {
                found = static_cast<int>(row);
                break;
            }
        }
    } catch (...) {
        return false;  // a failed search finds nothing
    }
    if (found < 0) return false;
    current_ = found;
    reloadDisplay();
    bof_ = eof_ = false;
    notices_.dataSetChanged();
    return true;
}

// ---- changing rows --------------------------------------------------------

void Dataset::setState(DatasetState state)
{
    // Links hear only of actual changes.
    if (state_ == state) return;
    state_ = state;
    notices_.stateChanged(state_);
}

void Dataset::insert()
{
    leavePendingRow();
    if (!canModify()) fail(msg::readOnlyDataset());
    // The new row goes before the current one, or at 0 when there is none.
    beginInsert(current_ < 0 ? 0 : current_);
}

void Dataset::append()
{
    leavePendingRow();
    if (!canModify()) fail(msg::readOnlyDataset());
    beginInsert(static_cast<int>(records_.size()));
}

void Dataset::beginInsert(int position)
{
    // Kept so a cancel can return to it.
    currentBeforeInsert_ = current_;
    Record record;
    // One Null per result column, so post and fillStored can index it like a fetched row.
    record.row.values.assign(columns_.size(), Value{});
    record.pendingInsert = true;
    records_.insert(records_.begin() + position, std::move(record));
    current_ = position;
    clearBuffer();  // stored and calculated alike stay empty until a write
    written_.assign(static_cast<size_t>(fields_.count()), false);
    setState(DatasetState::Insert);
    notices_.dataSetChanged();
}

// The new row goes; the row current before it is current again (a new row
// stands at or after that row, so its position is unchanged).
void Dataset::removePendingInsert()
{
    // E.g. 5 rows with row 2 current: insert puts the new row at 2, and cancel erases it, leaving
    // row 2 current. An insert into an empty result leaves -1.
    records_.erase(records_.begin() + current_);
    const int last = static_cast<int>(records_.size()) - 1;
    current_ = records_.empty() ? -1 : std::clamp(currentBeforeInsert_, 0, last);
}

void Dataset::edit()
{
    // Already editing or inserting: nothing happens, and written_ keeps its marks.
    if (editing()) return;
    checkActive();
    // An empty result has no row to edit, so edit becomes an insert, which also checks that the
    // result can be changed.
    if (records_.empty()) {
        insert();
        return;
    }
    if (!canModify()) fail(msg::readOnlyDataset());
    // Refreshes the calculated values from the row as it stands before any write.
    computeCalculated(buffer_);
    written_.assign(static_cast<size_t>(fields_.count()), false);
    setState(DatasetState::Edit);
}

ColumnValues Dataset::writtenColumnValues() const
{
    ColumnValues values;
    for (size_t i = 0; i < static_cast<size_t>(fields_.count()); ++i) {
        // Unwritten and calculated fields are left out; each change is named by the result
        // column's name, not the field's.
        if (!written_[i] || fieldColumn_[i] < 0) continue;
        values.emplace_back(columns_[static_cast<size_t>(fieldColumn_[i])].name, buffer_[i]);
    }
    return values;
}

void Dataset::post()
{
    if (!editing()) fail(msg::notEditing());
    // Pending input from the links is written first, so it is part of the changes.
    notices_.updateData();
    Record& record = records_[static_cast<size_t>(current_)];
    const ColumnValues changes = writtenColumnValues();
    // An insert always goes to the database, even with no field written; an edit with nothing
    // written skips it.
    if (state_ == DatasetState::Insert) {
        // The stored row replaces the one read, so a later update or delete checks against what
        // the database holds. A throwing session leaves the state and the record as they were.
        record.row = connectedSession().insertRow(baseTable_, columns_, changes);
        record.pendingInsert = false;
    } else if (!changes.empty()) {
        record.row = connectedSession().updateRow(baseTable_, columns_, record.row, changes);
    }
    backToBrowse();
}

void Dataset::cancel()
{
    if (!editing()) return;
    if (state_ == DatasetState::Insert) removePendingInsert();
    // For an edit, reloading from the record puts back the values read.
    backToBrowse();
}

// After a post, a cancel or a delete: browsing, with the display rows
// fetched again (both flags clear, or both set when no row is left).
void Dataset::backToBrowse()
{
    written_.assign(static_cast<size_t>(fields_.count()), false);
    const bool stateChanges = state_ != DatasetState::Browse;
    state_ = DatasetState::Browse;
    reloadDisplay();
    bof_ = eof_ = records_.empty();
    if (stateChanges) notices_.stateChanged(state_);
    notices_.dataSetChanged();
}

void Dataset::deleteRecord()
{
    checkActive();
    // A row not yet posted is only dropped, without the database.
    if (state_ == DatasetState::Insert) {
        cancel();
        return;
    }
    if (records_.empty()) fail(msg::emptyDataset());
    if (baseTable_.isEmpty()) fail(msg::readOnlyDataset());
    const size_t index = static_cast<size_t>(current_);
    // The database deletes first; the row leaves the list only when that succeeds.
    connectedSession().deleteRow(baseTable_, columns_, records_[index].row);
    records_.erase(records_.begin() + current_);
    // Deleting the last row makes the new last current; deleting the only row leaves -1.
    if (current_ >= static_cast<int>(records_.size())) current_ = static_cast<int>(records_.size()) - 1;
    backToBrowse();
}

// A write through a field: while editing or inserting it counts as a change
// of the row and the calculated values follow it; otherwise it is undone.
void Dataset::onFieldWritten(Field& field)
{
    const int index = indexOfField(field);
    // Writes by the calculation handler (state CalcFields) and by fields of another list are
    // ignored.
    if (state_ == DatasetState::CalcFields || index < 0) return;
    const size_t i = static_cast<size_t>(index);
    // Outside editing, the write is undone, by reloading the row or by emptying the field of a
    // closed dataset, and then refused.
    if (!editing()) {
        if (active()) {
            loadCurrent();  // puts the row's own values back
        } else {
            field.setValue(Value{});
        }
        fail(msg::notEditing());
    }
    // A calculated field written while editing keeps its value, but neither marks the row nor
    // recomputes.
    if (field.isCalculated()) return;
    written_[i] = true;
    // A stored write reruns the handler so the calculated fields follow the new value.
    computeCalculated(buffer_);
    notices_.fieldChanged(field);
}

}  // namespace data
