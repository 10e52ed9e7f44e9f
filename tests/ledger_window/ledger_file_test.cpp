// The query page over a real ledger file made by the file engine: search,
// grid edits and deletes reach the file and survive reopening it.

#include "tests/ledger_window/grid_typing.h"
#include "tests/ledger_window/ledger_file_fixture.h"
#include "ui/dataset_model.h"
#include "ui/db_grid.h"

#include <QLineEdit>
#include <QTest>

namespace {

// The seventh row's contract number mixes Chinese characters, a quote and a percent sign; the
// search test expects exactly this row back when it is typed.
const std::u16string kOddContract = u"合同 O'Brien 50%";

class LedgerFileTest : public testing_support::LedgerFileFixture {
protected:
    void SetUp() override
    {
        LedgerFileFixture::SetUp();
        // Without the entered folder there is nowhere to write the file, so setup stops here.
        if (HasFatalFailure())
            return;
        std::vector<jet::ColumnValues> rows;
        for (int n = 0; n < 6; ++n) rows.push_back(jettool::demoLedgerRow(n));
        // Row 6 of the demo set, with its first column value replaced by the odd contract number.
        jet::ColumnValues odd = jettool::demoLedgerRow(6);
        odd[0].second = kOddContract;
        rows.push_back(odd);
        createLedgerFile(rows);
        // The file is complete before open() runs, because the data module loads it when created.
        open();
    }
    // The module comes before the window that uses it. The window is shown and made active,
    // N10Click switches its page, and DBGrid1 gets the focus so press() keys land in the grid.
    // processEvents lets these take effect. Called again after close(), it rereads the file.
    void open()
    {
        module = std::make_unique<Tdm2>();
        form = std::make_unique<TForm1>(nullptr);
        form->show();
        QApplication::setActiveWindow(form.get());
        form->N10Click();
        form->DBGrid1->setFocus();
        QCoreApplication::processEvents();
    }
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        testing_support::pressIn(form->DBGrid1, key, modifiers);
    }
    data::Query& query() { return *module->ADOQuery1; }
};

TEST_F(LedgerFileTest, SearchFindsQuotesAndPercentSignsAsPlainText)
{
    ASSERT_TRUE(loadErrors.shown.empty());
    ASSERT_EQ(query().recordCount(), 7);
    form->FormActivate();
    // A leading space and a trailing tab surround the text; one record back shows they are trimmed
    // before comparing.
    form->Edit1->setText(QStringLiteral(" ") + QString::fromStdU16String(kOddContract) + QStringLiteral("\t"));
    form->BitBtn14->click();
    ASSERT_TRUE(boxes.shown.empty());
    ASSERT_EQ(query().recordCount(), 1);
    EXPECT_EQ(module->ADOQuery1DSDesigner6->asString(), QString::fromStdU16String(kOddContract));

    form->Edit1->setText(QStringLiteral("HT2003-001"));
    form->BitBtn14->click();
    // Two of the demo rows carry this number.
    EXPECT_EQ(query().recordCount(), 2);
    // DBGrid3 on the other page shows the same found rows.
    EXPECT_EQ(form->DBGrid3->datasetModel()->rowCount(), 2);
    form->BitBtn19->click();
    EXPECT_EQ(query().recordCount(), 7);
}

TEST_F(LedgerFileTest, RowsAppendedAndDeletedInTheGridReachTheFile)
{
    // Ctrl+End goes to the last row, and Down past it appends a new row.
    press(Qt::Key_End, Qt::ControlModifier);
    press(Qt::Key_Down);   // a new row past the last
    testing_support::typeInto(form->DBGrid1, QStringLiteral("HT-NEW"));
    press(Qt::Key_Up);     // leaving it saves it
    ASSERT_TRUE(boxes.shown.empty());
    ASSERT_EQ(query().recordCount(), 8);

    press(Qt::Key_Home, Qt::ControlModifier);
    // The confirmation question is answered OK in advance; Ctrl+Delete then removes the first row.
    boxes.answer = ui::ButtonOk;
    press(Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_EQ(boxes.shown.size(), 1u);   // the question only
    EXPECT_EQ(query().recordCount(), 7);

    // Releasing the window and module frees the file; reopening reads back seven rows and the one
    // typed HT-NEW, so both the append and the delete were written.
    close();
    open();
    ASSERT_EQ(query().recordCount(), 7);
    form->FormActivate();
    form->Edit1->setText(QStringLiteral("HT-NEW"));
    form->BitBtn14->click();
    EXPECT_EQ(query().recordCount(), 1);
}

}  // namespace
