// The entry page over a real ledger file: rows typed and saved on the page
// are read back from the file through the engine.

#include "tests/ledger_window/entry_page_fixture.h"
#include "tests/ledger_window/ledger_file_fixture.h"

#include "jet/database.h"

#include <QDate>

namespace {

using testing_support::retype;

// Fixture over a real ledger file that holds one demo row. Text is typed into the entry page's
// edits, and the rows are read back from the file with the engine, independently of the program's
// dataset.
class EntryPageFileTest : public testing_support::LedgerFileFixture {
protected:
    void SetUp() override
    {
        LedgerFileFixture::SetUp();
        // A fatal failure in the base setup leaves the fixture unready, so no file is created on
        // top of it.
        if (HasFatalFailure())
            return;
        // Set before the window exists, so dates and currency are typed and shown under these
        // settings for the whole test.
        data::setRegionalSettings(data::RegionalSettings::chinesePrc());
        // A single demo row: the new-row test therefore expects two stored rows, and the
        // correction test edits this one as the current row.
        createLedgerFile({jettool::demoLedgerRow(1)});
    }

    void openWindow()
    {
        module = std::make_unique<Tdm2>();
        // The query must already be open when the form binds to it. On failure, the message shows
        // the first load error the program reported, if any.
        ASSERT_TRUE(module->ADOQuery1->active()) << (loadErrors.shown.empty() ? "" : loadErrors.shown[0].toStdString());
        form = std::make_unique<TForm1>(nullptr);
        form->show();
        form->activateWindow();
        // Key clicks sent later are only delivered as typing once the window is really active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    // Types each text into its edit (an empty one empties it) and leaves it
    // with Tab.
    void typeRow(const std::vector<std::pair<QLineEdit*, QString>>& texts)
    {
        for (const auto& [edit, text] : texts) {
            retype(edit, text);
            // For an empty text, retype selects everything and types nothing, so Delete is what
            // clears the selection.
            if (text.isEmpty())
                QTest::keyClick(edit, Qt::Key_Delete);
            QTest::keyClick(edit, Qt::Key_Tab);
            // Checked after every edit, so a box raised by one value names that value's text
            // before the next edit is typed.
            ASSERT_TRUE(boxes.shown.empty()) << lastBox();
        }
    }

    // The file's ledger rows, read afresh once the program has let go of it.
    std::vector<std::map<std::string, jet::Value>> storedRows()
    {
        // The program must let go of the file before the engine opens it again, so any check on
        // the form has to come before this call.
        close();
        jet::Database file = jet::Database::open("tarv.mdb");
        const jet::TableDef& table = file.table("lodr");
        std::vector<std::map<std::string, jet::Value>> rows;
        for (const jet::Row& row : file.readAll(table)) {
            std::map<std::string, jet::Value>& named = rows.emplace_back();
            // Values are matched to column names by position; at() throws if a row holds fewer
            // values than the table has columns.
            for (size_t i = 0; i < table.columns.size(); ++i) named[table.columns[i].name] = row.values.at(i);
        }
        return rows;
    }

    std::string lastBox() const { return boxes.shown.empty() ? "" : boxes.shown.back().text.toStdString(); }
};

double jetDays(QDate date)
{
    // Day count from 1899-12-30, the zero day of the serial dates the file stores. For example,
    // 1899-12-31 gives 1.0 and 1900-01-01 gives 2.0.
    return static_cast<double>(QDate(1899, 12, 30).daysTo(date));
}

TEST_F(EntryPageFileTest, NewRowTypedOnThePageIsWhatTheFileHoldsAfterTheSave)
{
    openWindow();
    // Insert state makes the typed values go into a new row rather than the current one.
    module->ADOQuery1->insert();
    typeRow({{form->DBEdit4, "HT-2026"},
             {form->DBEdit12, "记字第7号"},
             {form->DBEdit10, "2026-12-14"},
             {form->DBEdit1, "卡一二三四"},
             {form->DBEdit11, "水泥"},
             {form->DBEdit2, "12"},
             {form->DBEdit5, "1234.5678"},
             {form->DBEdit6, "-5"},
             {form->DBEdit9, "1000.5"},
             {form->DBEdit8, "8.2765"}});
    module->ADOQuery1->post();
    // 12 x 1234.5678 is 14814.8136, shown rounded to two places with the currency sign and a
    // thousands separator. Likewise, 8280.63825 below shows as 8,280.64.
    EXPECT_EQ(form->DBEdit3->text(), QStringLiteral("¥14,814.81"));   // 12 x 1234.5678
    EXPECT_EQ(form->DBEdit7->text(), QStringLiteral("¥8,280.64"));    // 1000.5 x 8.2765

    const auto rows = storedRows();
    ASSERT_EQ(rows.size(), 2u);
    // The order in which the file returns rows is not assumed; the new row is picked out by its
    // contract number.
    const auto& row = rows[0].at("合同号") == jet::Value(std::u16string(u"HT-2026")) ? rows[0] : rows[1];
    EXPECT_EQ(row.at("合同号"), jet::Value(std::u16string(u"HT-2026")));
    EXPECT_EQ(row.at("凭证号"), jet::Value(std::u16string(u"记字第7号")));
    EXPECT_EQ(row.at("日期"), jet::Value(jet::DateTime{jetDays(QDate(2026, 12, 14))}));
    EXPECT_EQ(row.at("卡号"), jet::Value(std::u16string(u"卡一二三四")));
    EXPECT_EQ(row.at("产品名称"), jet::Value(std::u16string(u"水泥")));
    EXPECT_EQ(row.at("数量1"), jet::Value(std::int32_t(12)));
    // Currency is stored as an integer count of ten-thousandths: 1234.5678 becomes 12345678, and
    // 1000.5 below becomes 10005000.
    EXPECT_EQ(row.at("收入"), jet::Value(jet::Currency{12345678}));
    EXPECT_EQ(row.at("数量2"), jet::Value(std::int32_t(-5)));
    EXPECT_EQ(row.at("收汇"), jet::Value(jet::Currency{10005000}));
    const auto* rate = std::get_if<jet::Decimal>(&row.at("汇率"));
    ASSERT_NE(rate, nullptr);
    // 8.2765 is stored as the digits 82765 with scale 4, that is 82765 / 10^4.
    EXPECT_EQ(rate->low, 82765u);
    EXPECT_EQ(rate->scale, 4);
    EXPECT_FALSE(rate->negative);
    for (const char* hidden : {"序号", "经手人", "支出"})   // no edit on the page writes them
        EXPECT_TRUE(jet::isNull(row.at(hidden))) << hidden;
}

TEST_F(EntryPageFileTest, CorrectedRowKeepsItsOtherValuesInTheFile)
{
    // Taken before the edit, so every column the edit did not touch can be compared with the demo
    // row.
    const jet::ColumnValues original = jettool::demoLedgerRow(1);
    openWindow();
    // No insert here, so the edits change the one existing row; the empty text clears 数量1.
    typeRow({{form->DBEdit11, "铜线"}, {form->DBEdit2, ""}});
    module->ADOQuery1->post();

    const auto rows = storedRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at("产品名称"), jet::Value(std::u16string(u"铜线")));
    EXPECT_TRUE(jet::isNull(rows[0].at("数量1")));   // emptied: Null, not 0
    // Every other column of the demo row must read back unchanged.
    for (const auto& [column, value] : original) {
        if (column != "产品名称" && column != "数量1")
            EXPECT_EQ(rows[0].at(column), value) << column;
    }
}

}  // namespace
