// The data module over ledger files that the engine builds for each case:
// a table missing, a column missing or of the wrong type, extra columns.

#include "tests/support/current_folder.h"

#include "data/error_display.h"
#include "jet/database_creator.h"
#include "jet/format.h"
#include "store/dm.h"

#include "tools/ledger_demo.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace data;
namespace ct = jet::format::column_type;

namespace {

// Each test works in a fresh current folder, where tarv.mdb is created and then opened by Tdm2.
// Boxes are sent to a recording display for as long as the fixture lives.
class CreatedFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.enter());
    }

    // Creates tarv.mdb with the given tables and one row in each (the ledger
    // row holds `ledgerRow`, every other stored field empty).
    void create(std::vector<jet::NewTable> tables, const jet::ColumnValues& ledgerRow = {})
    {
        // The cases below loop over the same folder, so the previous file is removed before
        // tarv.mdb is built again.
        QFile::remove(folder.filePath("tarv.mdb"));
        jet::DatabaseCreator creator(folder.filePath("tarv.mdb").toStdString());
        for (const auto& t : tables) creator.addTable(t);
        for (const auto& t : tables) {
            // Only "new" and "lodr" get a row. The user row holds just the name "admin", and every
            // other field stays empty.
            if (t.name == "new") creator.insertRow("new", {{"us", std::u16string(u"admin")}});
            if (t.name == "lodr") creator.insertRow("lodr", ledgerRow);
        }
        creator.commit();
    }

    testing_support::TemporaryCurrentFolder folder;
    RecordingErrorDisplay boxes;
    ScopedErrorDisplay showing{&boxes};
};

TEST_F(CreatedFileTest, EachBrokenPartGivesOneBoxInOrder)
{
    struct Case {
        const char* name;
        std::function<std::vector<jet::NewTable>()> tables;
        std::vector<QString> shown;
        bool queryOpen, tableOpen;
    };
    // Builds a generator that takes the standard ledger table, finds the named column, lets change
    // erase or retype it, and pairs the result with the user table. The vector is passed along
    // with the iterator so the erasing case can remove the column.
    const auto withColumn = [](const char* column, std::function<void(std::vector<jet::NewColumn>&,
                                                                        std::vector<jet::NewColumn>::iterator)> change) {
        return [=] {
            jet::NewTable lodr = jettool::ledgerTable();
            auto it = std::find_if(lodr.columns.begin(), lodr.columns.end(),
                                   [&](const jet::NewColumn& c) { return c.name == column; });
            change(lodr.columns, it);
            return std::vector<jet::NewTable>{lodr, jettool::userTable()};
        };
    };
    // A missing or mistyped ledger column fails the query, and the message names the field by its
    // shown name: 收入 appears as 入库单价 and 数量1 as 入库数量. A missing "lodr" leaves the user table open,
    // while a missing "new" leaves the query open instead.
    const Case cases[] = {
        {"no lodr", [] { return std::vector<jet::NewTable>{jettool::userTable()}; }, {}, false, true},
        {"no 收入", withColumn("收入", [](auto& cols, auto it) { cols.erase(it); }),
         {u"ADOQuery1: 未发现字段 '入库单价'"_qs}, false, true},
        {"数量1 as text", withColumn("数量1", [](auto&, auto it) { it->type = ct::kText; it->textChars = 10; }),
         {u"ADOQuery1: 字段 '入库数量' 类型不匹配, 希望类型: Integer, 实际类型: WideString."_qs}, false, true},
        {"日期 as a number", withColumn("日期", [](auto&, auto it) { it->type = ct::kDouble; }),
         {u"ADOQuery1: 字段 '日期' 类型不匹配, 希望类型: DateTime, 实际类型: Float."_qs}, false, true},
        {"no new", [] { return std::vector<jet::NewTable>{jettool::ledgerTable()}; }, {}, true, false},
    };
    for (const Case& c : cases) {
        create(c.tables());
        boxes.shown.clear();
        // Constructing the module connects and opens both datasets, so the boxes are counted right
        // after it is built. The connection itself succeeds in every case.
        Tdm2 module;
        ASSERT_EQ(boxes.shown.size(), 1u) << c.name;
        if (!c.shown.empty()) EXPECT_EQ(boxes.shown, c.shown) << c.name;
        if (c.shown.empty()) {  // the database's own message, naming the table it lacks
            EXPECT_TRUE(boxes.shown[0].contains(c.queryOpen ? "new" : "lodr")) << boxes.shown[0].toStdString();
        }
        EXPECT_TRUE(module.ADOConnection1->connected()) << c.name;
        EXPECT_EQ(module.ADOQuery1->active(), c.queryOpen) << c.name;
        EXPECT_EQ(module.ADOTable1->active(), c.tableOpen) << c.name;
    }
}

TEST_F(CreatedFileTest, ColumnsOfOtherWidthsAndExtraColumnsStillBind)
{
    jet::NewTable lodr = jettool::ledgerTable();
    for (auto& c : lodr.columns) {
        // The query still opens when 数量2 is a 16-bit integer, 收入 is floating point, an
        // auto-numbered ID comes first and a memo column is appended.
        if (c.name == "数量2") c.type = ct::kInteger;   // 16 bits
        if (c.name == "收入") c.type = ct::kDouble;     // floating point
    }
    jet::NewColumn id{"ID", ct::kLong};
    id.autoNumber = true;
    lodr.columns.insert(lodr.columns.begin(), id);
    lodr.columns.push_back(jet::NewColumn{"备注", ct::kMemo});
    create({lodr, jettool::userTable()});
    Tdm2 module;
    EXPECT_TRUE(boxes.shown.empty()) << (boxes.shown.empty() ? "" : boxes.shown[0].toStdString());
    ASSERT_TRUE(module.ADOQuery1->active());
    // A row with every stored field empty: zero in all five computed fields.
    EXPECT_TRUE(module.ADOQuery1DSDesigner2->isNull());
    EXPECT_EQ(module.ADOQuery1total->value(), Value(0.0));
    EXPECT_EQ(module.ADOQuery1Field2->value(), Value(std::int32_t{0}));
    EXPECT_EQ(module.ADOQuery1Field4->value(), Value(0.0));

    module.ADOQuery1->edit();
    module.ADOQuery1DSDesigner2->setText("2.125");
    module.ADOQuery1DSDesigner22->setText("3");
    module.ADOQuery1->post();
    // A second module rereads the file, so the checked values are the ones posted to it, not the
    // ones still held by the first module.
    Tdm2 reread;
    EXPECT_EQ(reread.ADOQuery1DSDesigner2->asCurrency(), Bcd{21250});
    EXPECT_EQ(reread.ADOQuery1DSDesigner22->asInteger(), 3);
}

TEST_F(CreatedFileTest, AFloatingPointValueBeyondFourDecimalsKeepsItsSignAndSize)
{
    jet::NewTable lodr = jettool::ledgerTable();
    for (auto& c : lodr.columns)
        if (c.name == "收入") c.type = ct::kDouble;
    struct Case {
        double price;
        const char* shownPrice;
        // The amount is the price times 10, shown with ¥, thousands separators and two decimals.
        // For example, 2.5 × 10 gives "¥25.00", and 1e20 × 10 gives the 22-digit figure, with the
        // sign kept on the negative case.
        const char* amount;  // 数量1 is 10
    };
    const Case cases[] = {
        {1e20, "100000000000000000000", "¥1,000,000,000,000,000,000,000.00"},
        {-1e20, "-100000000000000000000", "¥-1,000,000,000,000,000,000,000.00"},
        {2.5, "2.5", "¥25.00"},
    };
    for (const Case& c : cases) {
        create({lodr, jettool::userTable()}, {{"收入", c.price}, {"数量1", std::int32_t{10}}});
        Tdm2 module;
        ASSERT_TRUE(module.ADOQuery1->active()) << c.price;
        EXPECT_TRUE(boxes.shown.empty());
        EXPECT_EQ(module.ADOQuery1DSDesigner2->displayText(), QString(c.shownPrice)) << c.price;
        EXPECT_EQ(module.ADOQuery1total->displayText(), QString::fromUtf8(c.amount)) << c.price;
    }

    // A fixed-point read of such a value is refused, never wrapped around.
    create({lodr, jettool::userTable()}, {{"收入", 1e20}});
    Tdm2 module;
    // asCurrency must throw here, so reaching the next line counts as a failure. The message names
    // the field as 入库单价 and shows the value in full.
    try {
        module.ADOQuery1DSDesigner2->asCurrency();
        ADD_FAILURE() << "a value beyond the range was read as fixed point";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QString("'100000000000000000000' 对于字段 '入库单价' 不是有效的浮点值"));
    }
}

}  // namespace
