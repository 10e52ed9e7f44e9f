// The dataset layer over a database held in memory: states, moves and their
// flags, changing rows, the computed values' moments, notices, messages.

#include "data/clock.h"
#include "data/connection.h"
#include "data/data_source.h"
#include "data/query.h"
#include "data/table.h"
#include "tests/platform/data/memory_database.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace data;
using namespace testing_support;

namespace {

// Tests drive a Query and a Table through a Connection to an in-memory database whose engine is
// installed for each test, then check state, current row, Bof/Eof, what the database received, and
// the notices a DataSource passed on. Each test gets a fresh DatasetTest fixture. Its SetUp builds
// the two tables, declares six ledger fields (one of them computed by a handler that counts its
// runs), and chains query → source → RecordingLink. errorOf runs an action and returns the message
// of any thrown Error, or the text "<no error>" when nothing was thrown, so a failure and a
// success compare as plain strings. PacedMovesTest adds a clock the test sets by hand, and
// StateTableTransitions walks a table of start state, preparation, event and expected state.
QString errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Error& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

// Records every notice, and can refuse to write its pending input.
struct RecordingLink : DataLink {
    // Each notice becomes a short tag. State tags carry the integer of DatasetState, and the tests
    // show 0 for Inactive, 1 for Browse and 2 for Edit, so "state1" after open means Browse.
    QStringList events;
    // When set, updateData throws only after it has recorded "update" and run onUpdate, so a test
    // sees both the tag and the refusal.
    bool refuseUpdate = false;
    // Runs inside updateData before the refusal check; it lets a test type a value at the moment
    // the dataset asks for pending input.
    std::function<void()> onUpdate;
    // Runs after the move is recorded. PacedMovesTest uses it to push its clock forward, so the
    // links seem to take time to follow.
    std::function<void()> onMoved;
    void activeChanged(bool active) override { events << (active ? "open" : "close"); }
    void stateChanged(DatasetState s) override { events << QStringLiteral("state%1").arg(int(s)); }
    // The tag carries the signed distance reported, e.g. "moved-1" for a step back or "moved3"
    // when three paced steps are told as one.
    void recordMoved(int d) override
    {
        events << QStringLiteral("moved%1").arg(d);
        if (onMoved) onMoved();
    }
    void dataSetChanged() override { events << "changed"; }
    void fieldChanged(Field& f) override { events << "field:" + f.fieldName(); }
    void updateData() override
    {
        events << "update";
        if (onUpdate) onUpdate();
        // The text must match the one ARefusedMoveStaysWhereItWas expects from next().
        if (refuseUpdate) throw Error(QStringLiteral("'x' 对于字段 '入库数量' 不是有效的整数值"));
    }
};

// Members are destroyed in reverse order of declaration, so source goes before link, and query and
// users go before connection and the installed engine.
class DatasetTest : public ::testing::Test {
public:
    // The fields are declared before any open, because open binds each declared field to a column
    // by name and checks its type, as BindingNamesTheFieldByItsLabel shows.
    void SetUp() override
    {
        db = std::make_shared<MemoryDatabase>();
        db->tables.push_back(ledgerTable());
        db->tables.push_back(userTable());
        // The connection string gives a relative file name, and the engine is looked up by that
        // name made absolute against the current directory; ConnectionTriesAfresh expects the same
        // absolute path in its missing-file message.
        engine->files[QDir::current().absoluteFilePath("tarv.mdb")] = db;
        connection.setConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=tarv.mdb"));
        query.setConnection(&connection);
        query.addSql(QStringLiteral("select * from lodr"));
        addField(u"合同号"_qs, FieldKind::Text, 50);
        addField(u"卡号"_qs, FieldKind::Text, 10);
        // 序号 carries the label 卡号 while another field is named 卡号. Lookup still finds the field
        // named 卡号, because fieldByName goes by name only.
        addField(u"序号"_qs, FieldKind::Text, 5).setDisplayLabel(u"卡号"_qs);
        // Binding and conversion errors name a field by its display label, so a problem with 数量1
        // reads as '入库数量'.
        addField(u"数量1"_qs, FieldKind::Integer).setDisplayLabel(u"入库数量"_qs);
        addField(u"收入"_qs, FieldKind::Decimal, 19).setDisplayLabel(u"入库单价"_qs);
        // The table has no column for 合计; being calculated, it is filled only by the handler
        // below.
        Field& total = addField(u"合计"_qs, FieldKind::Money);
        total.setCalculated(true);
        // Total = quantity × income, with the currency's scaled integer divided by 10000. For
        // example, addRows stores 25000, which gives 2.5, so quantity 4 yields 10.0 and quantity 3
        // yields 7.5. An empty operand counts as 0.
        query.setCalcFieldsHandler([this](Dataset& ds) {
            ++calcRuns;
            ds.fieldByName(u"合计"_qs).setAsFloat(ds.fieldByName(u"数量1"_qs).asInteger()
                                                   * (ds.fieldByName(u"收入"_qs).asCurrency().scaled / 10000.0));
        });
        // No fields are declared for users, so open makes one per column of table "new", and close
        // drops them again.
        users.setConnection(&connection);
        users.setTableName(QStringLiteral("new"));
        source.setDataSet(&query);
        // Notices go from query to source and then to link; source.edit() starts editing through
        // the same chain.
        source.addLink(&link);
    }

    // The returned reference points into the field that query now owns, so it stays valid only
    // while query keeps its fields.
    Field& addField(const QString& name, FieldKind kind, int size = 0)
    {
        auto field = std::make_unique<Field>(name, kind, size);
        Field& ref = *field;
        query.addField(std::move(field));
        return ref;
    }

    // Adds ledger rows with a contract number and a quantity each.
    void addRows(std::initializer_list<std::pair<const char*, int>> rows)
    {
        // Every row gets income 25000, which the handler reads as 2.5, so each expected total is
        // the quantity × 2.5.
        for (const auto& [contract, quantity] : rows) {
            db->table("lodr").addByName(
                {{u"合同号"_qs, QString::fromUtf8(contract)}, {u"数量1"_qs, std::int32_t(quantity)}, {u"收入"_qs, Bcd{25000}}});
        }
    }

    QString current() { return query.fieldByName(u"合同号"_qs).asString(); }
    // Returned as a Value so that tests can tell a null total from 0.0.
    Value totalNow() { return query.fieldByName(u"合计"_qs).value(); }

    std::shared_ptr<MemoryEngine> engine = std::make_shared<MemoryEngine>();
    // Declared right after engine, so it is built from the already initialised pointer and comes
    // before the connection, query and table that use the engine.
    ScopedMemoryEngine installed{engine};
    std::shared_ptr<MemoryDatabase> db;
    Connection connection{QStringLiteral("ADOConnection1")};
    Query query{QStringLiteral("ADOQuery1")};
    Table users{QStringLiteral("ADOTable1")};
    RecordingLink link;
    DataSource source{QStringLiteral("DataSource1")};
    // Bumped once per run of the calculated-fields handler; ComputedValuesFollowTheirMoments
    // counts runs with it.
    int calcRuns = 0;
};

TEST_F(DatasetTest, OpenMakesTheFirstRowCurrentWithBof)
{
    addRows({{"A", 1}, {"B", 2}});
    query.open();
    EXPECT_EQ(query.state(), DatasetState::Browse);
    EXPECT_EQ(current(), "A");
    EXPECT_TRUE(query.bof());
    EXPECT_FALSE(query.eof());
    EXPECT_EQ(query.recordCount(), 2);
    EXPECT_TRUE(query.canModify());
    // Open sends three notices in this order: active, the Browse state, then that the rows
    // changed. No move notice is sent.
    EXPECT_EQ(link.events, QStringList({"open", "state1", "changed"}));
}

TEST_F(DatasetTest, EmptyResultHasBothFlagsAfterOpenAndFirst)
{
    // With no rows, open sets both flags at once, and the first, next and prior calls below raise
    // nothing and change neither flag.
    query.open();
    EXPECT_TRUE(query.bof() && query.eof());
    EXPECT_TRUE(query.isEmpty());
    query.first();
    EXPECT_TRUE(query.bof() && query.eof());
    query.next();
    query.prior();
    EXPECT_TRUE(query.bof() && query.eof());
}

TEST_F(DatasetTest, OpenOnAnOpenDatasetKeepsTheCurrentRow)
{
    addRows({{"A", 1}, {"B", 2}});
    query.open();
    query.next();
    // db->queries counts statements sent. An equal count after the second open shows the open did
    // nothing and the position stayed on B.
    const int queries = db->queries;
    query.open();
    EXPECT_EQ(current(), "B");
    EXPECT_EQ(db->queries, queries);
}

TEST_F(DatasetTest, StepsSetAndClearTheirFlags)
{
    addRows({{"A", 1}, {"B", 2}, {"C", 3}});
    query.open();
    query.next();
    EXPECT_FALSE(query.bof());  // a step forward clears Bof
    query.last();
    EXPECT_EQ(current(), "C");
    EXPECT_TRUE(query.eof());
    EXPECT_FALSE(query.bof());
    link.events.clear();
    // A next() at Eof sends no notice at all, so the link's events stay empty.
    query.next();               // Eof already set: nothing moves
    EXPECT_EQ(current(), "C");
    EXPECT_TRUE(link.events.isEmpty());
    query.prior();              // a step back clears Eof
    EXPECT_FALSE(query.eof());
    EXPECT_EQ(current(), "B");
    // The step back from C reports distance -1 even though Eof was set.
    EXPECT_EQ(link.events, QStringList({"moved-1"}));
    query.next();
    query.next();               // runs out of rows: Eof again, last row stays
    EXPECT_TRUE(query.eof());
    EXPECT_EQ(current(), "C");
    query.first();
    EXPECT_TRUE(query.bof());
    EXPECT_FALSE(query.eof());
    // A prior() on the first row keeps it current and leaves Bof set.
    query.prior();
    EXPECT_EQ(current(), "A");
    EXPECT_TRUE(query.bof());
}

TEST_F(DatasetTest, MoveByStopsAtTheEnds)
{
    addRows({{"A", 1}, {"B", 2}, {"C", 3}, {"D", 4}});
    query.open();
    query.moveBy(2);
    EXPECT_EQ(current(), "C");
    link.events.clear();
    // From C (index 2), only one row is left, so the move stops at D and reports the distance
    // actually taken (1), not the 5 asked for.
    query.moveBy(5);
    EXPECT_EQ(current(), "D");
    EXPECT_TRUE(query.eof());
    EXPECT_EQ(link.events, QStringList({"moved1"}));
    // Any step past the first row is clamped to A and sets Bof.
    query.moveBy(-10);
    EXPECT_EQ(current(), "A");
    EXPECT_TRUE(query.bof());
}

TEST_F(DatasetTest, OperationsOnAClosedDatasetNameIt)
{
    // The message is prefixed with the dataset's own name, as the Table case below shows with its
    // own name.
    const QString closed = u"ADOQuery1: 无法在关闭的数据集上执行该操作"_qs;
    const std::vector<std::function<void()>> operations = {
        [&] { query.first(); },  [&] { query.next(); },   [&] { query.prior(); },
        [&] { query.last(); },   [&] { query.insert(); }, [&] { query.append(); },
        [&] { query.edit(); },   [&] { query.deleteRecord(); },
        [&] { query.recordCount(); },
        [&] { query.locate(u"合同号"_qs, QString("A")); },
    };
    // The index is streamed into the failure text so a failing lambda can be found in the list.
    for (size_t i = 0; i < operations.size(); ++i) EXPECT_EQ(errorOf(operations[i]), closed) << "operation " << i;
    EXPECT_EQ(errorOf([&] { users.locate("us", QString("x")); }), u"ADOTable1: 无法在关闭的数据集上执行该操作"_qs);
    EXPECT_EQ(query.state(), DatasetState::Inactive);
}

TEST_F(DatasetTest, EmptyStatementFailsAndLeavesTheQueryClosed)
{
    query.clearSql();
    // The missing-statement error comes before any connection is made, and open leaves the query
    // inactive; execSql raises the same error.
    EXPECT_EQ(errorOf([&] { query.open(); }), u"ADOQuery1: 缺少 SQL 属性"_qs);
    EXPECT_FALSE(query.active());
    EXPECT_EQ(errorOf([&] { query.execSql(); }), u"ADOQuery1: 缺少 SQL 属性"_qs);
}

TEST_F(DatasetTest, RefusedStatementKeepsTheStatementAndStaysClosed)
{
    query.clearSql();
    query.addSql(u"select sum(数量1) as 合计1 from lodr group by n"_qs);
    const QString message = errorOf([&] { query.open(); });
    // Errors from the provider pass through without the dataset's name in front, unlike the
    // layer's own errors.
    EXPECT_TRUE(message.startsWith(u"语法错误"_qs)) << message.toStdString();  // the provider's own text, no name
    EXPECT_FALSE(query.active());
    EXPECT_EQ(query.sql(), QStringList({u"select sum(数量1) as 合计1 from lodr group by n"_qs}));
}

TEST_F(DatasetTest, BindingNamesTheFieldByItsLabel)
{
    struct Case {
        const char16_t* dropColumn;
        ColumnType retype;
        const char16_t* expected;
    };
    // The first two cases drop a column: the error names the field by its label (收入 → '入库单价') or,
    // with no label, by its name (合同号). The last two retype 数量1 and name the expected and actual
    // field types. retype is ignored when a column is dropped.
    const Case cases[] = {
        {u"收入", ColumnType::Currency, u"ADOQuery1: 未发现字段 '入库单价'"},
        {u"合同号", ColumnType::Currency, u"ADOQuery1: 未发现字段 '合同号'"},
        {nullptr, ColumnType::Text, u"ADOQuery1: 字段 '入库数量' 类型不匹配, 希望类型: Integer, 实际类型: WideString"},
        {nullptr, ColumnType::Double, u"ADOQuery1: 字段 '入库数量' 类型不匹配, 希望类型: Integer, 实际类型: Float"},
    };
    for (const Case& c : cases) {
        MemoryTable& t = db->table("lodr");
        // Assigning through the reference replaces the table held by db, so each case starts from
        // the full ledger.
        t = ledgerTable();
        if (c.dropColumn) {
            t.columns.erase(t.columns.begin() + t.columnIndex(QString::fromUtf16(c.dropColumn)));
        } else {
            t.columns[static_cast<size_t>(t.columnIndex(u"数量1"_qs))].type = c.retype;
        }
        // The query is inactive after each failed open, so the next case opens from scratch.
        EXPECT_EQ(errorOf([&] { query.open(); }), QString::fromUtf16(c.expected));
        EXPECT_FALSE(query.active());
    }
}

TEST_F(DatasetTest, WholeNumberAndFractionalColumnsOfOtherWidthsBind)
{
    MemoryTable& t = db->table("lodr");
    // An Integer16 column binds to an Integer field, and a Double column binds to a Decimal field,
    // without a mismatch error.
    t.columns[static_cast<size_t>(t.columnIndex(u"数量1"_qs))].type = ColumnType::Integer16;
    t.columns[static_cast<size_t>(t.columnIndex(u"收入"_qs))].type = ColumnType::Double;
    t.addByName({{u"数量1"_qs, std::int32_t(3)}, {u"收入"_qs, 2.12345}});
    query.open();
    // 2.12345 × 10000 = 21234.5, which rounds up to 21235.
    EXPECT_EQ(query.fieldByName(u"收入"_qs).asCurrency(), Bcd{21235});  // four decimals, half away from zero
}

TEST_F(DatasetTest, FieldLookupGoesByNameOnly)
{
    EXPECT_EQ(query.fieldByName(u"卡号"_qs).fieldName(), u"卡号"_qs);
    // findField returns null for an unknown name instead of throwing as fieldByName does.
    EXPECT_EQ(query.findField(u"CARD"_qs), nullptr);
    EXPECT_EQ(errorOf([&] { query.fieldByName(u"入库数量"_qs); }), u"ADOQuery1: 未发现字段 '入库数量'"_qs);
}

TEST_F(DatasetTest, UserTableMakesFieldsPerColumnAndChecksPositions)
{
    db->table("new").add({QString("admin"), QString("secret")});
    db->table("new").add({QString("nopass"), Value{}});
    users.open();
    ASSERT_EQ(users.fieldCount(), 2);
    EXPECT_EQ(users.field(0).fieldName(), "us");
    // Field positions are checked against the count, 0 to 1 here. Both 2 and -1 raise a message
    // that carries the bad index.
    EXPECT_EQ(errorOf([&] { users.field(2); }), u"列表索引越界 (2)"_qs);
    EXPECT_EQ(errorOf([&] { users.field(-1); }), u"列表索引越界 (-1)"_qs);
    users.next();
    // The second row's null password reads back as a null Value, not as an empty string.
    EXPECT_TRUE(isNull(users.field(1).value()));
    users.close();
    EXPECT_EQ(users.fieldCount(), 0);
}

TEST_F(DatasetTest, LocateFindsTheFirstMatchOrNothing)
{
    db->table("new").add({QString("admin"), QString("secret")});
    db->table("new").add({QString("Guest"), QString("")});
    users.open();
    // Matching ignores case: "guest" finds "Guest".
    EXPECT_TRUE(users.locate("us", QString("guest")));
    EXPECT_EQ(users.field(0).asString(), "Guest");
    EXPECT_FALSE(users.locate("us", QString("nobody")));
    EXPECT_EQ(users.field(0).asString(), "Guest");
    // A failed locate leaves the current row alone, and so does an unknown column or a null value.
    // These return false rather than throwing.
    EXPECT_FALSE(users.locate("nosuchcolumn", QString("admin")));
    EXPECT_FALSE(users.locate("us", Value{}));
    EXPECT_EQ(users.field(0).asString(), "Guest");
}

TEST_F(DatasetTest, InsertOnAnEmptyLedgerThenCancelWritesNothing)
{
    query.open();
    query.insert();
    EXPECT_EQ(query.state(), DatasetState::Insert);
    // The unsaved row already counts, so the dataset is not empty, and it sits at index 0.
    EXPECT_FALSE(query.isEmpty());
    EXPECT_EQ(query.currentIndex(), 0);
    query.cancel();
    EXPECT_TRUE(query.isEmpty());
    EXPECT_TRUE(query.bof() && query.eof());
    // Cancel removes the row, both flags come back, and nothing reaches the database.
    EXPECT_TRUE(db->insertsSent.empty());
}

TEST_F(DatasetTest, InsertPlacesTheRowBeforeTheCurrentOneAndCancelReturnsToIt)
{
    addRows({{"A", 1}, {"B", 2}});
    query.open();
    query.next();
    query.insert();
    // Insert puts the blank row at the current index (1, before B). Append below puts it after the
    // last row (index 2).
    EXPECT_EQ(query.currentIndex(), 1);
    EXPECT_EQ(current(), "");
    query.cancel();
    EXPECT_EQ(current(), "B");
    query.append();
    EXPECT_EQ(query.currentIndex(), 2);
    query.cancel();
    EXPECT_EQ(current(), "B");
}

TEST_F(DatasetTest, LeavingAnUntouchedNewRowDropsItAndATypedOneIsPosted)
{
    addRows({{"A", 1}});
    query.open();
    query.insert();
    // Moving off a new row with no written fields drops it without a post, so the count stays 1
    // and nothing is sent.
    query.first();
    EXPECT_EQ(query.recordCount(), 1);
    EXPECT_TRUE(db->insertsSent.empty());

    query.insert();
    query.fieldByName(u"合同号"_qs).setText("N");
    // With a field written, the move posts the row first and only then moves to the first row.
    query.first();
    EXPECT_EQ(query.state(), DatasetState::Browse);
    EXPECT_EQ(query.recordCount(), 2);
    EXPECT_EQ(current(), "N");  // the new row stood before A
    ASSERT_EQ(db->insertsSent.size(), 1u);
    EXPECT_EQ(db->insertsSent[0], ColumnValues({{u"合同号"_qs, QString("N")}}));  // only what was written
}

TEST_F(DatasetTest, EditSendsOnlyTheWrittenFieldsAndAClearedOneAsNull)
{
    addRows({{"A", 1}});
    query.open();
    query.edit();
    query.fieldByName(u"卡号"_qs).setText("K1");
    query.fieldByName(u"合同号"_qs).clear();
    query.post();
    ASSERT_EQ(db->updatesSent.size(), 1u);
    // Only the two written fields are sent; clear() sends the column as null, and the stored value
    // becomes null.
    EXPECT_EQ(db->updatesSent[0], ColumnValues({{u"合同号"_qs, Value{}}, {u"卡号"_qs, QString("K1")}}));
    EXPECT_TRUE(isNull(db->table("lodr").value(0, u"合同号"_qs)));
    EXPECT_EQ(query.state(), DatasetState::Browse);

    query.edit();  // an edit that writes nothing sends nothing
    query.post();
    EXPECT_EQ(db->updatesSent.size(), 1u);
}

TEST_F(DatasetTest, RefusedPostKeepsTheStateAndTheTypedValues)
{
    addRows({{"A", 1}});
    query.open();
    for (DatasetState begin : {DatasetState::Edit, DatasetState::Insert}) {
        begin == DatasetState::Edit ? query.edit() : query.insert();
        query.fieldByName(u"卡号"_qs).setText("K9");
        // refuseNextWrite refuses a single write, so the post made by next() below succeeds.
        db->refuseNextWrite = u"磁盘或网络错误。"_qs;
        EXPECT_EQ(errorOf([&] { query.post(); }), u"磁盘或网络错误。"_qs);
        EXPECT_EQ(query.state(), begin);
        EXPECT_EQ(query.fieldByName(u"卡号"_qs).asString(), "K9");
        EXPECT_EQ(errorOf([&] { query.next(); }), "<no error>");
        EXPECT_EQ(query.state(), DatasetState::Browse);  // the move posted it this time
    }
    // The edit changed A in place and the insert added one row, so the table ends with two rows.
    EXPECT_EQ(db->table("lodr").rows.size(), 2u);
}

TEST_F(DatasetTest, ARefusedMoveStaysWhereItWas)
{
    addRows({{"A", 1}, {"B", 2}});
    query.open();
    query.edit();
    query.fieldByName(u"卡号"_qs).setText("K");
    // With the database read-only, the post that next() makes fails, and the move does not happen.
    db->readOnly = true;
    EXPECT_NE(errorOf([&] { query.next(); }), "<no error>");
    EXPECT_EQ(current(), "A");
    EXPECT_EQ(query.state(), DatasetState::Edit);
    link.refuseUpdate = true;  // pending input that does not convert stops the move too
    db->readOnly = false;
    // The link's updateData throws before any post, and the dataset stays in Edit on A.
    EXPECT_EQ(errorOf([&] { query.next(); }), u"'x' 对于字段 '入库数量' 不是有效的整数值"_qs);
    EXPECT_EQ(current(), "A");
    EXPECT_EQ(query.state(), DatasetState::Edit);
}

TEST_F(DatasetTest, ARowChangedByAnotherProgramIsNotOverwritten)
{
    addRows({{"A", 1}});
    query.open();
    // The stored row now differs from what the query read, so the post's comparison finds a
    // changed row.
    db->table("lodr").value(0, u"卡号"_qs) = QString("other");  // changed after our read
    query.edit();
    query.fieldByName(u"卡号"_qs).setText("mine");
    const QString message = errorOf([&] { query.post(); });
    EXPECT_EQ(message, u"该行已被其他用户更改或删除。"_qs);
    EXPECT_EQ(db->table("lodr").value(0, u"卡号"_qs), Value(QString("other")));
    EXPECT_EQ(query.state(), DatasetState::Edit);
    query.cancel();
    // Delete compares against the same stale read and is refused with the same message. The row
    // stays.
    EXPECT_EQ(errorOf([&] { query.deleteRecord(); }), message);
    EXPECT_EQ(db->table("lodr").rows.size(), 1u);
}

TEST_F(DatasetTest, PostOutsideEditingIsRefused)
{
    addRows({{"A", 1}});
    query.open();
    // Post is refused in Browse. Writing a field is refused too, and the written value is rolled
    // back.
    EXPECT_EQ(errorOf([&] { query.post(); }), u"ADOQuery1: 数据集不在修改或插入模式"_qs);
    EXPECT_EQ(errorOf([&] { query.fieldByName(u"卡号"_qs).setText("x"); }),
              u"ADOQuery1: 数据集不在修改或插入模式"_qs);
    EXPECT_EQ(query.fieldByName(u"卡号"_qs).asString(), "");  // the write was undone
    EXPECT_EQ(current(), "A");
}

TEST_F(DatasetTest, DeleteKeepsACurrentRowWherePossible)
{
    query.open();
    // On an empty open dataset, delete raises its own message instead of doing nothing.
    EXPECT_EQ(errorOf([&] { query.deleteRecord(); }), u"ADOQuery1: 无法在空数据集上执行该操作"_qs);
    query.close();
    addRows({{"A", 1}, {"B", 2}, {"C", 3}});
    query.open();
    query.insert();  // in the insert state only the unsaved row goes
    query.deleteRecord();
    EXPECT_EQ(query.recordCount(), 3);
    // db->deletes stays 0: only the unsaved row was dropped.
    EXPECT_EQ(db->deletes, 0);
    query.next();
    query.deleteRecord();  // a middle row: the following one is current
    EXPECT_EQ(current(), "C");
    query.deleteRecord();  // the last row: the new last row is current
    EXPECT_EQ(current(), "A");
    EXPECT_FALSE(query.bof() || query.eof());
    query.edit();
    query.fieldByName(u"卡号"_qs).setText("typed");
    // Deleting while editing discards the typed value: no update is sent, the row goes, and the
    // dataset returns to Browse with both flags set.
    query.deleteRecord();  // the only row, while it is being edited
    EXPECT_EQ(query.state(), DatasetState::Browse);
    EXPECT_TRUE(query.bof() && query.eof());
    EXPECT_TRUE(db->table("lodr").rows.empty());
    EXPECT_TRUE(db->updatesSent.empty());
}

TEST_F(DatasetTest, StatementChangeWhileEditingDropsTheTypedValues)
{
    addRows({{"A", 1}});
    query.open();
    query.edit();
    query.fieldByName(u"卡号"_qs).setText("lost");
    // Changing the statement closes the dataset at once, without posting, so the typed value is
    // gone.
    query.clearSql();
    EXPECT_EQ(query.state(), DatasetState::Inactive);
    query.addSql("select * from lodr");
    query.open();
    EXPECT_EQ(query.fieldByName(u"卡号"_qs).asString(), "");
    EXPECT_TRUE(db->updatesSent.empty());
}

TEST_F(DatasetTest, ComputedValuesFollowTheirMoments)
{
    addRows({{"A", 4}});
    query.open();
    EXPECT_EQ(totalNow(), Value(10.0));  // on fetch
    const int afterOpen = calcRuns;
    query.edit();
    // Runs are counted from afterOpen: +1 when edit starts, and +1 for each of the two writes,
    // even the unchanged second one, giving +3.
    EXPECT_EQ(calcRuns, afterOpen + 1);  // at the start of an edit
    query.fieldByName(u"数量1"_qs).setText("2");
    EXPECT_EQ(totalNow(), Value(5.0));   // after each write
    query.fieldByName(u"数量1"_qs).setText("2");
    EXPECT_EQ(calcRuns, afterOpen + 3);  // even when the value did not change
    query.cancel();
    // Cancel restores the values read, so the total is 10.0 again.
    EXPECT_EQ(totalNow(), Value(10.0));
    query.insert();
    EXPECT_TRUE(isNull(totalNow()));     // never at insertion
    query.fieldByName(u"合同号"_qs).setText("N");
    // After the first write on a new row, the handler runs with null quantity and income, and the
    // product is 0.0.
    EXPECT_EQ(totalNow(), Value(0.0));   // empty operands count as zero
}

TEST_F(DatasetTest, OtherRowsComputeWhenShown)
{
    addRows({{"A", 1}, {"B", 2}, {"C", 3}});
    query.open();
    const int total = query.indexOfField(query.fieldByName(u"合计"_qs));
    // Row 2 is C with quantity 3, so its total is 3 × 2.5 = 7.5. It is computed for that row
    // without moving the dataset.
    EXPECT_EQ(query.valueAt(2, total), Value(7.5));
    EXPECT_EQ(query.valueAt(0, 0), Value(QString("A")));
    EXPECT_EQ(query.state(), DatasetState::Browse);
    EXPECT_EQ(current(), "A");  // the fields still show the current row
    EXPECT_EQ(totalNow(), Value(2.5));
}

TEST_F(DatasetTest, LinksHearEveryChangeAndWriteInputBeforeAPost)
{
    addRows({{"A", 1}, {"B", 2}});
    query.open();
    link.events.clear();
    link.onUpdate = [&] {
        if (query.state() == DatasetState::Edit && !query.isModified(query.fieldByName(u"卡号"_qs))) {
            query.fieldByName(u"卡号"_qs).setText("typed");
        }
    };
    EXPECT_TRUE(source.edit());  // automatic edit
    query.next();
    // Order of events: the automatic edit (state2), then next() asks for input ("update").
    // onUpdate types 卡号 ("field:卡号"). A second "update" follows in which onUpdate writes nothing,
    // as the field is now modified. Then the post (state1), the rows change, and the move is told.
    // Exactly one update reaches the database.
    EXPECT_EQ(link.events, QStringList({"state2", "update", "field:卡号", "update", "state1", "changed", "moved1"}));
    EXPECT_EQ(db->updatesSent.size(), 1u);
    link.events.clear();
    query.close();
    // Close sends the inactive notice before the Inactive state.
    EXPECT_EQ(link.events, QStringList({"close", "state0"}));
}

TEST_F(DatasetTest, AutomaticEditOnAnEmptyLedgerOpensANewRow)
{
    query.open();
    // With no rows, the automatic edit opens a new row instead of editing, so the state is Insert.
    EXPECT_TRUE(source.edit());
    EXPECT_EQ(query.state(), DatasetState::Insert);
    source.setAutoEdit(false);
    query.cancel();
    // With automatic editing off, edit() returns false, and the state stays Browse after the
    // cancel.
    EXPECT_FALSE(source.edit());
}

TEST_F(DatasetTest, ADataSourceOutlivingItsDatasetIsLeftEmpty)
{
    DataSource other;
    {
        Query temporary(QStringLiteral("Q"));
        other.setDataSet(&temporary);
    }
    // Destroying the query clears the data source's pointer to it, so other is left with no
    // dataset.
    EXPECT_EQ(other.dataSet(), nullptr);
}

// Destroys a data source when it hears that the rows changed, as a window
// closed by a notice takes its data source with it.
struct DestroyingLink : DataLink {
    // Points at the owner of the source to destroy. reset() destroys the source while it is still
    // sending the rows-changed notice.
    std::unique_ptr<DataSource>* victim = nullptr;  // none until armed
    void dataSetChanged() override
    {
        if (victim) victim->reset();
    }
};

TEST_F(DatasetTest, ADataSourceDestroyedDuringANoticeHearsNoMore)
{
    struct Case {
        const char* what;
        bool destroysItsOwnSource;
    };
    for (const Case& c : {Case{"a link destroys a later source", false}, Case{"a link destroys its own source", true}}) {
        SCOPED_TRACE(c.what);
        DestroyingLink destroyer;
        RecordingLink afterIt;
        auto first = std::make_unique<DataSource>();
        auto second = std::make_unique<DataSource>();
        first->addLink(&destroyer);
        (c.destroysItsOwnSource ? first : second)->addLink(&afterIt);
        first->setDataSet(&query);
        second->setDataSet(&query);
        // Armed only after both sources are wired, and afterIt's events are cleared, so only what
        // open sends counts.
        destroyer.victim = c.destroysItsOwnSource ? &first : &second;
        afterIt.events.clear();

        query.open();  // ASan reports any call into a destroyed source

        EXPECT_FALSE(c.destroysItsOwnSource ? first : second);
        // afterIt heard open and Browse, but not the rows-changed notice, because its source was
        // destroyed during that notice.
        EXPECT_EQ(afterIt.events, QStringList({"open", "state1"}));  // nothing after the source went
        link.events.clear();
        query.close();
        // The fixture's own source, wired before the other two, still gets notices after one
        // source was destroyed.
        EXPECT_EQ(link.events, QStringList({"close", "state0"}));  // the other sources still hear
    }
}

TEST_F(DatasetTest, ConnectionTriesAfreshWhileClosedAndStaysOpenAcrossReopens)
{
    engine->files.clear();
    // While the connection is closed, each open tries to connect again, so two failed opens count
    // two connects.
    EXPECT_EQ(errorOf([&] { query.open(); }), missingFileMessage(QDir::current().absoluteFilePath("tarv.mdb")));
    EXPECT_NE(errorOf([&] { users.open(); }), "<no error>");
    EXPECT_EQ(engine->connects, 2);
    engine->files[QDir::current().absoluteFilePath("tarv.mdb")] = db;
    query.open();
    query.close();
    query.open();
    users.open();
    // One successful connect serves the close, the reopen and the table's open, so the count goes
    // from 2 to 3 and the connection stays connected.
    EXPECT_EQ(engine->connects, 3);
    EXPECT_TRUE(connection.connected());
}

TEST_F(DatasetTest, ParametersFillTheStatementByName)
{
    addRows({{"A", 1}, {"B", 2}, {"a", 3}});
    query.clearSql();
    query.addSql(u"select * from lodr where 合同号 = :ht"_qs);
    ASSERT_EQ(query.parameters().size(), 1u);
    // Parameter names match without regard to case: "HT" fills :ht.
    query.setParameter("HT", QString("a"));
    query.open();
    // The in-memory comparison ignores case too, so "a" matches both "A" and "a", giving 2 rows.
    EXPECT_EQ(query.recordCount(), 2);
    EXPECT_EQ(errorOf([&] { query.setParameter("zz", 1); }), u"ADOQuery1: 未发现参数 'zz'"_qs);
}

TEST(ParameterNames, MarkersOutsideQuotedText)
{
    // Markers inside single quotes, double quotes or brackets are skipped, and a repeated :p is
    // listed once. "::" is not a marker, and an unclosed quote hides everything after it.
    const std::pair<const char16_t*, QStringList> cases[] = {
        {u"select * from lodr", {}},
        {u"select * from lodr where 合同号 = :ht", {u"ht"_qs}},
        {u"select * from t where a = :p and b = ':q' and c = \":r\" and [x:y] = :p", {"p"}},
        {u"select * from t where a = :a1 or b = :B_2 or c = ::lit", {"a1", "B_2"}},
        {u"select * from t where a = 'open", {}},
    };
    for (const auto& [statement, expected] : cases) {
        EXPECT_EQ(parameterNamesIn(QString::fromUtf16(statement)), expected) << QString::fromUtf16(statement).toStdString();
    }
}

}  // namespace

namespace {

TEST_F(DatasetTest, StateTableTransitions)
{
    using S = DatasetState;
    using Step = std::function<void(DatasetTest&)>;
    // Each Step brings a fresh fixture into a start state. editing and inserting write one field
    // so the row has input to post or lose.
    const Step closed = [](DatasetTest&) {};
    const Step browsing = [](DatasetTest& t) { t.query.open(); };
    const Step editing = [](DatasetTest& t) {
        t.query.open();
        t.query.edit();
        t.query.fieldByName(u"卡号"_qs).setText("typed");
    };
    const Step inserting = [](DatasetTest& t) {
        t.query.open();
        t.query.insert();
        t.query.fieldByName(u"卡号"_qs).setText("typed");
    };
    // Refuses one write, so the next post raises the given message.
    const Step refuseWrites = [](DatasetTest& t) { t.db->refuseNextWrite = QStringLiteral("refused"); };
    struct Row {
        const char* name;
        Step from;
        Step prepare;
        std::function<void(Query&)> event;
        S to;
    };
    // "open fails" clears the tables so the statement cannot run. "edit empty" deletes both rows
    // first, so edit opens a new row.
    const Row rows[] = {
        {"open", closed, {}, [](Query& q) { q.open(); }, S::Browse},
        {"open fails", closed, [](DatasetTest& t) { t.db->tables.clear(); },
         [](Query& q) { EXPECT_THROW(q.open(), Error); }, S::Inactive},
        {"close browse", browsing, {}, [](Query& q) { q.close(); }, S::Inactive},
        {"close edit", editing, {}, [](Query& q) { q.close(); }, S::Inactive},
        {"close insert", inserting, {}, [](Query& q) { q.close(); }, S::Inactive},
        {"edit", browsing, {}, [](Query& q) { q.edit(); }, S::Edit},
        {"edit empty", browsing, [](DatasetTest& t) { t.query.deleteRecord(); t.query.deleteRecord(); },
         [](Query& q) { q.edit(); }, S::Insert},
        {"insert from browse", browsing, {}, [](Query& q) { q.insert(); }, S::Insert},
        {"insert from edit", editing, {}, [](Query& q) { q.insert(); }, S::Insert},
        {"append from edit", editing, {}, [](Query& q) { q.append(); }, S::Insert},
        {"post edit", editing, {}, [](Query& q) { q.post(); }, S::Browse},
        {"post insert", inserting, {}, [](Query& q) { q.post(); }, S::Browse},
        {"cancel edit", editing, {}, [](Query& q) { q.cancel(); }, S::Browse},
        {"cancel insert", inserting, {}, [](Query& q) { q.cancel(); }, S::Browse},
        {"move from edit", editing, {}, [](Query& q) { q.next(); }, S::Browse},
        {"locate from insert", inserting, {}, [](Query& q) { q.locate(u"合同号"_qs, QString("B")); }, S::Browse},
        {"post edit fails", editing, refuseWrites, [](Query& q) { EXPECT_THROW(q.post(), Error); }, S::Edit},
        {"post insert fails", inserting, refuseWrites, [](Query& q) { EXPECT_THROW(q.post(), Error); }, S::Insert},
        {"delete browse", browsing, {}, [](Query& q) { q.deleteRecord(); }, S::Browse},
        {"delete edit", editing, {}, [](Query& q) { q.deleteRecord(); }, S::Browse},
        {"delete insert", inserting, {}, [](Query& q) { q.deleteRecord(); }, S::Browse},
    };
    for (const Row& row : rows) {
        // Closing first leaves the previous row's dataset inactive before its tables are replaced.
        // Then two rows are added, so every row starts from the same data.
        query.close();
        db->tables = {ledgerTable(), userTable()};
        addRows({{"A", 1}, {"B", 2}});
        row.from(*this);
        if (row.prepare) row.prepare(*this);
        row.event(query);
        EXPECT_EQ(query.state(), row.to) << row.name;
    }
}

// A walk's moves on a clock the test turns.
class PacedMovesTest : public DatasetTest {
public:
    void SetUp() override
    {
        DatasetTest::SetUp();
        // The lambda reads now on each call, so nextAt only has to set now before stepping.
        systemClock = setSteadyClock([this] { return now; });
        addRows({{"A", 1}, {"B", 2}, {"C", 3}, {"D", 4}, {"E", 5}, {"F", 6}, {"G", 7}, {"H", 8}});
        query.open();
        link.events.clear();
        // Events are cleared before pacing starts, so open's notices are not counted. Eight rows
        // leave room for the walks below.
        query.beginPacedMoves(frame);
    }
    void TearDown() override { setSteadyClock(systemClock); }

    // Moves on by one row at `ms` milliseconds on the clock.
    void nextAt(int ms)
    {
        now = std::chrono::steady_clock::time_point(std::chrono::milliseconds(ms));
        query.next();
    }

    // One frame is 16 ms. It is the shortest time a move is held after the links have caught up.
    static constexpr std::chrono::milliseconds frame{16};
    std::chrono::steady_clock::time_point now{};
    SteadyClock systemClock;
};

// Trace: at 0, A→B is told. The links took no time, so the moves at 1 and 10 are held until 0 +
// 16. At 17, the three held steps (B→E) go out as "moved3". The moves at 18 and 19 are held, and
// endPacedMoves flushes them as "moved2", leaving G current.
TEST_F(PacedMovesTest, LinksFollowOncePerFrameToTheRowThenCurrentAndOnceMoreAtTheEnd)
{
    nextAt(0);     // told at once
    nextAt(1);     // the links followed within 1 ms: held for a frame from then
    nextAt(10);
    EXPECT_EQ(link.events, QStringList({"moved1"}));
    nextAt(17);    // one frame after the links caught up: the three moves as one
    EXPECT_EQ(link.events, QStringList({"moved1", "moved3"}));
    nextAt(18);
    nextAt(19);
    query.endPacedMoves();
    EXPECT_EQ(link.events, QStringList({"moved1", "moved3", "moved2"}));
    EXPECT_EQ(current(), "G");
    nextAt(20);    // no longer paced
    EXPECT_EQ(link.events.last(), "moved1");
}

TEST_F(PacedMovesTest, SlowFollowingGivesTheWalkTwiceItsTimeBeforeTheNext)
{
    // Each notice moves the clock 30 ms, as if following a move takes that long.
    link.onMoved = [this] { now += std::chrono::milliseconds(30); };   // the windows paint slowly
    nextAt(0);     // told; the links take until 30 ms
    nextAt(31);    // they took 31 ms: held until 31 + 62
    // The links took 31 ms, so the hold is twice that, 62 ms. The moves at 31 and 92 stay held,
    // and the move at 93 releases B→E as "moved3".
    nextAt(92);
    EXPECT_EQ(link.events, QStringList({"moved1"}));
    nextAt(93);
    EXPECT_EQ(link.events, QStringList({"moved1", "moved3"}));
}

TEST_F(PacedMovesTest, AHeldMoveGoesOutBeforeAnyOtherNotice)
{
    nextAt(0);
    nextAt(1);     // held
    // Starting an edit first sends the held move, so the links reach C before they hear the Edit
    // state.
    EXPECT_TRUE(source.edit());
    EXPECT_EQ(link.events, QStringList({"moved1", "moved1", "state2"}));
    EXPECT_EQ(current(), "C");
}

}  // namespace
