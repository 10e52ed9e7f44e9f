// The data module's layout and its loading over present, missing and broken
// databases (held in memory here; real files in dm_file_test.cpp).

#include "data/connection_string.h"
#include "data/error_display.h"
#include "store/dm.h"
#include "tests/platform/data/memory_database.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace data;
using namespace testing_support;

namespace {

// An in-memory database with a ledger table and a user table, one row each, is filed under the
// absolute path of tarv.mdb in the current folder. Tdm2 loads it through the installed
// MemoryEngine. Tests change db or engine->files before building a module, and boxes are recorded
// rather than shown.
class DataModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db->tables.push_back(ledgerTable());
        db->tables.push_back(userTable());
        db->table("lodr").addByName(
            {{QString("合同号"), QString("HT-1")}, {QString("数量1"), std::int32_t(10)}, {QString("收入"), Bcd{12345678}}});
        db->table("new").add({QString("admin"), QString("secret")});
        // The key is the absolute path because the connection resolves "tarv.mdb" against the
        // current folder.
        engine->files[QDir::current().absoluteFilePath("tarv.mdb")] = db;
    }

    std::shared_ptr<MemoryDatabase> db = std::make_shared<MemoryDatabase>();
    std::shared_ptr<MemoryEngine> engine = std::make_shared<MemoryEngine>();
    ScopedMemoryEngine installed{engine};
    RecordingErrorDisplay boxes;
    ScopedErrorDisplay showing{&boxes};
};

TEST_F(DataModuleTest, ConnectionStringHoldsTheTwentyKeysInOrder)
{
    Tdm2 module;
    const QString text = module.ADOConnection1->connectionString().toString();
    // The full text is compared only by its length. The pairs below are checked by position,
    // because the parse keeps their order.
    EXPECT_EQ(text.size(), 599);
    const auto pairs = ConnectionString::parse(text).pairs();
    ASSERT_EQ(pairs.size(), 20u);
    const std::pair<int, ConnectionString::Pair> samples[] = {
        {0, {"Provider", "Microsoft.Jet.OLEDB.4.0"}},
        {2, {"Data Source", "tarv.mdb"}},
        {3, {"Mode", "Share Deny None"}},
        {4, {"Extended Properties", ""}},
        {5, {"Locale Identifier", "2052"}},
        {11, {"Jet OLEDB:Database Locking Mode", "1"}},
        {12, {"Jet OLEDB:Global Partial Bulk Ops", "2"}},
        {17, {"Jet OLEDB:Don't Copy Locale on Compact", "False"}},
        {19, {"Jet OLEDB:SFP", "False"}},
    };
    // Nine of the twenty pairs are sampled, including the empty Extended Properties value, which
    // is still kept as a pair.
    for (const auto& [index, pair] : samples) EXPECT_EQ(pairs[static_cast<size_t>(index)], pair) << index;
    EXPECT_FALSE(module.ADOConnection1->loginPrompt());
    EXPECT_EQ(module.ADOConnection1->mode(), ConnectMode::ShareDenyNone);
    EXPECT_EQ(module.ADOConnection1->databasePath(), QDir::current().absoluteFilePath("tarv.mdb"));
}

TEST_F(DataModuleTest, LoadsOverAGoodDatabase)
{
    Tdm2 module;
    // dm2 points at the module once construction has finished.
    EXPECT_EQ(dm2, &module);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(module.ADOConnection1->connected());
    EXPECT_TRUE(module.ADOQuery1->active());
    EXPECT_TRUE(module.ADOTable1->active());
    EXPECT_EQ(module.ADOQuery1->sql(), QStringList({"select * from lodr"}));
    EXPECT_EQ(module.ADOTable1->tableName(), "new");
    ASSERT_EQ(module.ADOQuery1->fieldCount(), 18);
    EXPECT_EQ(module.ADOQuery1->field(0).fieldName(), u"合同号"_qs);
    EXPECT_EQ(module.ADOQuery1DSDesigner7->fieldName(), u"卡号"_qs);
    EXPECT_EQ(module.ADOQuery1->fieldByName(u"卡号"_qs).componentName(), "ADOQuery1DSDesigner7");
    // 10 × 1234.5678 gives 12345.678.
    EXPECT_EQ(module.ADOQuery1total->asFloat(), 12345.678);  // computed on fetch
    EXPECT_EQ(module.findDataset("ADOQuery1"), module.ADOQuery1);
    EXPECT_EQ(module.ADOTable1->field(0).asString(), "admin");
}

// With no file registered, each of the three connect attempts fails with the same missing-file
// box. Loading still finishes, with everything closed and dm2 set.
TEST_F(DataModuleTest, MissingDatabaseGivesThreeBoxesAndLoadingGoesOn)
{
    engine->files.clear();
    Tdm2 module;
    const QString message = missingFileMessage(QDir::current().absoluteFilePath("tarv.mdb"));
    EXPECT_EQ(boxes.shown, std::vector<QString>(3, message));  // ends in "'": no full stop added
    EXPECT_FALSE(module.ADOConnection1->connected());
    EXPECT_FALSE(module.ADOQuery1->active());
    EXPECT_FALSE(module.ADOTable1->active());
    EXPECT_EQ(dm2, &module);
    EXPECT_EQ(engine->connects, 3);
}

// Each kind of damage is applied to a copy of the good database and gives exactly one box. The
// connection stays up, and only the dataset over the damaged table stays closed. Messages about a
// column name the field by its label, not by the column.
TEST_F(DataModuleTest, EachBrokenPartGivesOneBoxAndStaysClosed)
{
    struct Case {
        const char* name;
        std::function<void(MemoryDatabase&)> damage;
        std::vector<QString> boxes;
        bool queryOpen, tableOpen;
    };
    const Case cases[] = {
        {"no lodr", [](MemoryDatabase& d) { std::erase_if(d.tables, [](auto& t) { return t.name == "lodr"; }); },
         {u"找不到输入表或查询 'lodr'"_qs}, false, true},
        {"no column 收入",
         [](MemoryDatabase& d) {
             auto& t = d.table("lodr");
             t.columns[static_cast<size_t>(t.columnIndex(u"收入"_qs))].name = "x";
         },
         {u"ADOQuery1: 未发现字段 '入库单价'"_qs}, false, true},
        {"数量2 as text",
         [](MemoryDatabase& d) {
             auto& t = d.table("lodr");
             t.columns[static_cast<size_t>(t.columnIndex(u"数量2"_qs))].type = ColumnType::Text;
         },
         {u"ADOQuery1: 字段 '销售数量' 类型不匹配, 希望类型: Integer, 实际类型: WideString."_qs}, false, true},
        {"no new", [](MemoryDatabase& d) { std::erase_if(d.tables, [](auto& t) { return t.name == "new"; }); },
         {u"找不到输入表或查询 'new'"_qs}, true, false},
    };
    for (const Case& c : cases) {
        // Damage goes to a copy, so every case starts from the same good database.
        auto broken = std::make_shared<MemoryDatabase>(*db);
        c.damage(*broken);
        engine->files[QDir::current().absoluteFilePath("tarv.mdb")] = broken;
        boxes.shown.clear();
        Tdm2 module;
        EXPECT_EQ(boxes.shown, c.boxes) << c.name;
        EXPECT_TRUE(module.ADOConnection1->connected()) << c.name;
        EXPECT_EQ(module.ADOQuery1->active(), c.queryOpen) << c.name;
        EXPECT_EQ(module.ADOTable1->active(), c.tableOpen) << c.name;
    }
}

// Without a data access layer, constructing Tdm2 throws, shows no box, and leaves dm2 null.
// installDataAccessLayer returns the layer it replaces, so the old one can be put back at the end.
TEST_F(DataModuleTest, WithoutTheDataAccessLayerCreationFailsAndClearsDm2)
{
    const auto saved = installDataAccessLayer(nullptr);
    try {
        Tdm2 module;
        ADD_FAILURE() << "creation succeeded";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), u"创建对象错误.  请检查 Microsoft Data Access Components 2.1 (或更高版本) 是否被完全安装"_qs);
    }
    EXPECT_EQ(dm2, nullptr);
    EXPECT_TRUE(boxes.shown.empty());
    installDataAccessLayer(saved);
}

// The wrapper engine records dm2 at connect time. This shows dm2 already names the module while it
// connects during construction, and is null again once the module is freed.
TEST_F(DataModuleTest, Dm2NamesTheModuleWhileItLoads)
{
    struct WatchingEngine : DatabaseEngine {
        std::shared_ptr<MemoryEngine> inner;
        Tdm2* seen = nullptr;
        std::unique_ptr<DatabaseSession> connect(const ConnectRequest& r) override
        {
            seen = dm2;
            return inner->connect(r);
        }
    };
    auto watching = std::make_shared<WatchingEngine>();
    watching->inner = engine;
    auto layer = std::make_shared<DataAccessLayer>();
    // The provider name matches the Provider key of the connection string, so every connect goes
    // through the wrapper.
    layer->registerProvider("Microsoft.Jet.OLEDB.4.0", [watching] { return watching; });
    const auto saved = installDataAccessLayer(layer);
    {
        Tdm2 module;
        EXPECT_EQ(watching->seen, &module);
    }
    EXPECT_EQ(dm2, nullptr);
    installDataAccessLayer(saved);
}

TEST_F(DataModuleTest, FreeingTheModuleDropsAPendingEditOrInsert)
{
    {
        Tdm2 module;
        module.ADOQuery1->edit();
        module.ADOQuery1DSDesigner7->setText("typed");
    }
    {
        Tdm2 module;
        module.ADOQuery1->insert();
        module.ADOQuery1DSDesigner6->setText("HT-2");
    }
    // No update or insert reached the database, and the ledger still holds its single row.
    EXPECT_TRUE(db->updatesSent.empty());
    EXPECT_TRUE(db->insertsSent.empty());
    EXPECT_EQ(db->table("lodr").rows.size(), 1u);
}

// errorBoxText appends a full stop only after a letter, a digit or a Chinese character. Messages
// ending in a quote, a parenthesis or a full stop are left as they are, and empty text stays
// empty.
TEST(ErrorBox, AddsAFullStopAfterLettersDigitsAndChineseOnly)
{
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"ADOTable1: 无法在关闭的数据集上执行该操作", u"ADOTable1: 无法在关闭的数据集上执行该操作."},
        {u"ADOQuery1: 未发现字段 '卡号'", u"ADOQuery1: 未发现字段 '卡号'"},
        {u"不能进行变量转换: 类型 (Null) 到 类型 (String)", u"不能进行变量转换: 类型 (Null) 到 类型 (String)"},
        {u"ends with a dot.", u"ends with a dot."},
        {u"digit 5", u"digit 5."},
        {u"", u""},
    };
    for (const auto& [message, shown] : cases) {
        EXPECT_EQ(errorBoxText(QString::fromUtf16(message)), QString::fromUtf16(shown));
    }
}

}  // namespace
