// The search by contract number, show-all, the hidden field-name lists and
// the window's activation, on the main window over a ledger in memory.

#include "tests/ledger_window/ledger_window_fixture.h"

#include "ui/db_grid.h"
#include "ui/dataset_model.h"

namespace {

using testing_support::LedgerWindowTest;

// Every search must leave this parameterised statement in the query; the typed text is bound as
// the value and never joins the SQL text.
const QString kSearchStatement = QStringLiteral("select * from lodr where 合同号 = :value");

class SearchTest : public LedgerWindowTest {
protected:
    QList<QVariant> initialContracts() const override
    {
        // Duplicates, a quote, a percent sign, an empty string, a row without a number (the
        // invalid QVariant) and one led by an ideographic space.
        return {QStringLiteral("HT-1"), QStringLiteral("HT-2"),   QStringLiteral("HT-1"),
                QStringLiteral("O'Brien"), QStringLiteral("50%"), QStringLiteral(""),
                QVariant(),               QStringLiteral("\u3000HT-3")};
    }
};

TEST_F(SearchTest, ComparesTheTrimmedTextAsPlainTextOnly)
{
    // Each case gives the text typed and the contract numbers the query must then hold, in order.
    const struct {
        QString typed;
        QStringList found;
    } cases[] = {
        {"HT-1", {"HT-1", "HT-1"}},
        {"  HT-1\t ", {"HT-1", "HT-1"}},
        {"ht-2", {"HT-2"}},                       // the database's equality ignores letter case
        {"O'Brien", {"O'Brien"}},
        {"50%", {"50%"}},
        {"5%", {}},                               // no wildcard
        {"HT-1' or '1'='1", {}},
        {"", {""}},                               // the empty text, not the rows without a number
        {"   ", {""}},
        {"\u3000HT-3", {"\u3000HT-3"}},          // the ideographic space is kept
        {"HT-3", {}},
    };
    // One activation before the searches, as the shown window would get.
    form->FormActivate();
    for (const auto& c : cases) {
        form->Edit1->setText(c.typed);
        form->BitBtn14->click();
        // The typed text is streamed with each failure, so the failing case can be identified.
        EXPECT_TRUE(boxes.shown.empty()) << c.typed.toStdString();
        EXPECT_EQ(query().sqlText(), kSearchStatement) << c.typed.toStdString();
        EXPECT_EQ(contractsShown(), c.found) << c.typed.toStdString();
        // Only the compared text is trimmed; Edit1 still shows the spaces and tab.
        EXPECT_EQ(form->Edit1->text(), c.typed);   // the edit keeps what was typed
    }
}

// With no match, the query stays open with zero rows and both grids empty, and the Insert key can
// still start a new row.
TEST_F(SearchTest, NoMatchLeavesTheLedgerOpenAndEmptyAndStillInsertable)
{
    form->FormActivate();
    form->Edit1->setText(QStringLiteral("nothing"));
    form->BitBtn14->click();
    ASSERT_TRUE(query().active());
    EXPECT_EQ(query().recordCount(), 0);
    EXPECT_EQ(form->DBGrid1->datasetModel()->rowCount(), 0);
    EXPECT_EQ(form->DBGrid3->datasetModel()->rowCount(), 0);
    EXPECT_EQ(module->ADOQuery1DSDesigner6->asString(), QString());

    // The key reaches DBGrid1 only with the window shown, its page current and the grid focused.
    showWindow();
    form->N10Click();
    form->DBGrid1->setFocus();
    QTest::keyClick(form->DBGrid1, Qt::Key_Insert);
    EXPECT_EQ(query().state(), data::DatasetState::Insert);
}

TEST_F(SearchTest, ShowAllOnEitherPageBringsBackEveryRow)
{
    form->FormActivate();
    form->Edit1->setText(QStringLiteral("HT-1"));
    form->BitBtn14->click();
    ASSERT_EQ(query().recordCount(), 2);
    EXPECT_EQ(form->DBGrid3->datasetModel()->rowCount(), 2);   // the other page shows the found rows

    // Show-all puts back the unfiltered statement and leaves both search edits as they were.
    form->BitBtn19->click();   // "全部" on the print page
    EXPECT_EQ(query().sqlText(), QStringLiteral("select * from lodr"));
    EXPECT_EQ(query().recordCount(), 8);
    EXPECT_EQ(form->DBGrid1->datasetModel()->rowCount(), 8);
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("HT-1"));
    EXPECT_EQ(form->Edit3->text(), QString());

    // BitBtn18 searches by Edit3 on the print page, and BitBtn15 shows all again from the entry
    // page.
    form->Edit3->setText(QStringLiteral("HT-2"));
    form->BitBtn18->click();
    EXPECT_EQ(contractsShown(), QStringList{"HT-2"});
    form->BitBtn15->click();
    EXPECT_EQ(query().recordCount(), 8);
}

TEST_F(LedgerWindowTest, AFailedOpenIsShownAndLeavesTheQueryClosedUntilALaterOneWorks)
{
    form->FormActivate();
    auto& tables = db->tables;
    // Removing lodr from the in-memory database makes the next open fail; a copy is kept so it can
    // be restored.
    const auto ledger = std::find_if(tables.begin(), tables.end(), [](auto& t) { return t.name == "lodr"; });
    const testing_support::MemoryTable kept = *ledger;
    tables.erase(ledger);

    form->Edit1->setText(QStringLiteral("HT-1"));
    form->BitBtn14->click();
    // The engine's message reaches one error box. The query stays closed, it keeps the failed
    // statement, and both grids lose their rows and columns.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].text.startsWith(QStringLiteral("找不到输入表或查询 'lodr'"))) << boxes.shown[0].text.toStdString();
    EXPECT_EQ(boxes.shown[0].icon, ui::MessageIcon::Error);
    EXPECT_FALSE(query().active());
    EXPECT_EQ(query().sqlText(), kSearchStatement);   // the failed statement stays
    EXPECT_EQ(form->DBGrid1->datasetModel()->rowCount(), 0);
    EXPECT_EQ(form->DBGrid3->datasetModel()->columnCount(), 0);

    // With the table restored, show-all opens the four starting rows without another box.
    db->tables.push_back(kept);
    form->BitBtn15->click();
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(query().recordCount(), 4);
    EXPECT_EQ(form->DBGrid1->datasetModel()->rowCount(), 4);
}

TEST_F(LedgerWindowTest, SearchAndShowAllDropAPendingEditUnsaved)
{
    ASSERT_TRUE(query().active());
    // An unsaved change to the first row's contract: show-all reopens the query, sends no update,
    // and the first row reads HT-1 again.
    query().edit();
    module->ADOQuery1DSDesigner6->setText(QStringLiteral("changed"));
    form->FormActivate();
    form->BitBtn15->click();
    EXPECT_TRUE(db->updatesSent.empty());
    EXPECT_EQ(contractsShown().first(), QStringLiteral("HT-1"));
}

TEST_F(LedgerWindowTest, HiddenListsHoldTheSeventeenFieldNamesAndAreNeverShown)
{
    // Until the first activation the list shows its object name as text.
    EXPECT_EQ(form->ComboBox1->currentText(), QStringLiteral("ComboBox1"));   // until the first activation
    form->FormActivate();
    // Activation fills both hidden lists with the seventeen field names, from 合同号 to 结存金额, and
    // selects the first.
    for (QComboBox* box : {form->ComboBox1, form->ComboBox3}) {
        ASSERT_EQ(box->count(), 17);
        EXPECT_EQ(box->itemText(0), QStringLiteral("合同号"));
        EXPECT_EQ(box->itemText(16), QStringLiteral("结存金额"));
        EXPECT_EQ(box->currentIndex(), 0);
        EXPECT_EQ(box->currentText(), QStringLiteral("合同号"));
    }
    showWindow();
    EXPECT_FALSE(form->ComboBox1->isVisible());
    EXPECT_FALSE(form->ComboBox3->isVisible());
}

TEST_F(LedgerWindowTest, ActivationFillsTheListsShowsTheEntryPageAndLeavesTheRowAlone)
{
    showWindow();   // the first showing activates
    EXPECT_EQ(form->ComboBox3->currentText(), QStringLiteral("合同号"));
    EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheet1);

    // The page, the row position and a pending edit are set apart from the entry state. A second
    // activation resets the page and ComboBox1, but keeps row 2, the Edit state and the typed
    // value.
    form->N10Click();
    query().next();
    query().next();
    query().edit();
    module->ADOQuery1DSDesigner9->setText(QStringLiteral("V-9"));
    form->ComboBox1->setCurrentIndex(3);
    form->FormActivate();
    EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheet1);
    EXPECT_EQ(form->ComboBox1->currentText(), QStringLiteral("合同号"));
    EXPECT_EQ(query().currentIndex(), 2);
    EXPECT_EQ(query().state(), data::DatasetState::Edit);
    EXPECT_EQ(module->ADOQuery1DSDesigner9->asString(), QStringLiteral("V-9"));
}

TEST_F(LedgerWindowTest, ComingBackFromAnotherWindowActivatesAgainButNotAfterAModalBox)
{
    showWindow();
    form->N12Click();
    query().next();
    query().edit();
    module->ADOQuery1DSDesigner9->setText(QStringLiteral("V-1"));

    // Leaving for another non-modal window and coming back counts as an activation: the page
    // returns to TabSheet1 from N12's TabSheet5, and the row and pending edit stay.
    QWidget preview;   // another non-modal window of the program, as the report's preview
    preview.show();
    QApplication::setActiveWindow(&preview);
    QApplication::setActiveWindow(form.get());
    EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheet1);
    EXPECT_EQ(query().currentIndex(), 1);
    EXPECT_EQ(query().state(), data::DatasetState::Edit);
    EXPECT_EQ(module->ADOQuery1DSDesigner9->asString(), QStringLiteral("V-1"));

    form->N12Click();
    // While the modal about box runs its loop, this makes the box active and closes it, so N5Click
    // returns.
    whenLoopRuns([] {
        if (QWidget* box = ui::Application::instance()->activeModalForm()) {
            QApplication::setActiveWindow(box);
            box->close();
        }
    });
    form->N5Click();   // the about box, modal
    QApplication::setActiveWindow(form.get());
    // Coming back from the modal box is no activation, so the page N12Click chose stays.
    EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheet5);
}

TEST_F(LedgerWindowTest, WarningDeleteAsksFirstAndDeletesOnlyOnOk)
{
    // Cancel first: the warning appears and nothing is deleted. Then OK deletes one row, leaving
    // three of the four.
    boxes.answer = ui::ButtonCancel;
    form->BitBtn13Click();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, QStringLiteral("警告"));
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("你确信要删除记录?"));
    EXPECT_EQ(boxes.shown[0].buttons, ui::ButtonOk | ui::ButtonCancel);
    EXPECT_EQ(db->deletes, 0);

    boxes.answer = ui::ButtonOk;
    form->BitBtn13Click();
    EXPECT_EQ(db->deletes, 1);
    EXPECT_EQ(query().recordCount(), 3);
}

TEST_F(LedgerWindowTest, EmptyingTheTableReopensTheWholeLedger)
{
    // Emptying lodr reopens the whole-ledger statement on an empty table.
    form->SpeedButton1Click();
    EXPECT_TRUE(db->table("lodr").rows.empty());
    EXPECT_TRUE(query().active());
    EXPECT_EQ(query().sqlText(), QStringLiteral("select * from lodr"));
    EXPECT_EQ(query().recordCount(), 0);

    form->BitBtn17Click();
    EXPECT_TRUE(query().active());
}

TEST_F(LedgerWindowTest, SumStatementLeavesTheQueryClosedWithIt)
{
    // The ledger has no column n: the failure reaches the error box.
    ui::runGuarded([this] { form->runHandler(QStringLiteral("heji")); });
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_FALSE(query().active());
    // After the failure the query stays closed with the failed statement; dispall then reopens all
    // four rows.
    EXPECT_EQ(query().sqlText(), QStringLiteral("select sum(数量1) as 合计1 from lodr group by n"));
    form->runHandler(QStringLiteral("dispall"));
    EXPECT_EQ(query().recordCount(), 4);
}

TEST_F(LedgerWindowTest, PagesAreLaidOutAsDesigned)
{
    EXPECT_EQ(form->BitBtn14->text(), QStringLiteral("查询"));
    EXPECT_EQ(form->BitBtn15->text(), QStringLiteral("全部"));
    EXPECT_EQ(form->BitBtn19->text(), QStringLiteral("全部"));
    EXPECT_EQ(form->BitBtn21->text(), QStringLiteral("打印数据"));
    EXPECT_EQ(form->Label28->text(), QStringLiteral("按合同号查询："));
    EXPECT_EQ(form->Edit1->geometry(), QRect(126, 9, 121, 21));
    EXPECT_EQ(form->BitBtn21->geometry(), QRect(461, 4, 113, 33));
    EXPECT_EQ(form->BitBtn21->parentWidget(), form->Panel13);
    EXPECT_FALSE(form->BitBtn21->icon().isNull());
    // Both grids share DataSource1, so the entry and print pages show the same rows.
    EXPECT_EQ(form->DBGrid1->dataSource(), &form->DataSource1);
    EXPECT_EQ(form->DBGrid3->dataSource(), &form->DataSource1);
    // No default button: Enter in a search edit does not search.
    for (QPushButton* b : {form->BitBtn14, form->BitBtn15, form->BitBtn18, form->BitBtn19, form->BitBtn21})
        EXPECT_FALSE(b->isDefault()) << b->objectName().toStdString();
}

}  // namespace
