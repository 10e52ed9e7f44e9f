// The two ledger grids: keys, editing, deleting, columns shared between the
// grids, over the main window's ledger in memory.

#include "tests/ledger_window/grid_typing.h"
#include "tests/ledger_window/ledger_window_fixture.h"

#include "ui/beep.h"
#include "ui/dataset_model.h"
#include "ui/db_grid.h"
#include "ui/grid_columns.h"

#include <QHeaderView>
#include <QLineEdit>

namespace {

using testing_support::LedgerWindowTest;

// Opens the window, switches to the query page with N10Click and puts focus in DBGrid1. The ledger
// starts with four rows, so indices 0 to 3 are valid.
class GridTest : public LedgerWindowTest {
protected:
    void SetUp() override
    {
        LedgerWindowTest::SetUp();
        showWindow();
        form->N10Click();
        grid = form->DBGrid1;
        grid->setFocus();
        // Lets the page switch and the focus change take effect before the first key is sent.
        QCoreApplication::processEvents();
    }

    // A key as the user presses it: into the cell editor while it is open.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { testing_support::pressIn(grid, key, modifiers); }
    void type(const QString& text) { testing_support::typeInto(grid, text); }
    // Goes to column 0 with Home, then presses Right once for each column before the field's
    // column, and checks the grid landed on that field.
    void goToColumn(const data::Field* field)
    {
        press(Qt::Key_Home);
        for (int i = 0; i < grid->datasetModel()->columnOf(*field); ++i) press(Qt::Key_Right);
        ASSERT_EQ(grid->currentField(), field);
    }
    int rows() { return query().recordCount(); }

    ui::DbGrid* grid = nullptr;
};

TEST_F(GridTest, ColumnsFollowTheVisibleFieldsWithTheirLabelsAndWidths)
{
    ui::DatasetTableModel* model = grid->datasetModel();
    // Fifteen visible fields; 序号 is not among the columns, as the loop checks.
    ASSERT_EQ(model->columnCount(), 15);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("合同号"));
    EXPECT_EQ(model->headerData(14, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("毛利"));
    for (int column = 0; column < model->columnCount(); ++column) {
        const data::Field& field = *model->fieldAt(column);
        EXPECT_NE(field.fieldName(), QStringLiteral("序号"));
        EXPECT_EQ(grid->columnWidth(column), ui::columnPixelWidth(field, grid->fontMetrics())) << column;
        // A column is never narrower than its title plus 4 pixels.
        EXPECT_GE(grid->columnWidth(column), grid->fontMetrics().horizontalAdvance(field.displayLabel()) + 4);
    }
    // Row 1 holds a quantity of 10, shown right-aligned.
    const int quantity = model->columnOf(*module->ADOQuery1DSDesigner1);
    EXPECT_EQ(model->data(model->index(1, quantity), Qt::DisplayRole).toString(), QStringLiteral("10"));
    EXPECT_TRUE(model->data(model->index(1, quantity), Qt::TextAlignmentRole).value<Qt::Alignment>() &
                Qt::AlignRight);
    // The computed total column is never editable.
    EXPECT_FALSE(model->flags(model->index(0, model->columnOf(*module->ADOQuery1total))) & Qt::ItemIsEditable);
    // Row 0 is current, so its vertical header carries the indicator; other rows' headers are
    // empty.
    EXPECT_FALSE(model->headerData(0, Qt::Vertical, Qt::DisplayRole).toString().isEmpty());   // the indicator
    EXPECT_TRUE(model->headerData(1, Qt::Vertical, Qt::DisplayRole).toString().isEmpty());
}

TEST_F(LedgerWindowTest, GridWidthsComeFromTheFontTheCellsAreDrawnInFromTheFirstPaint)
{
    // The platform's own default font is smaller than the window's 宋体 of
    // 13 pixels; the grids must not keep widths measured in it.
    const QFont platformFont = QApplication::font();
    // The 9-pixel application font is only in force while the window is constructed, then the
    // platform font is put back.
    QFont small = platformFont;
    small.setPixelSize(9);
    QApplication::setFont(small);
    form = std::make_unique<TForm1>(nullptr);
    QApplication::setFont(platformFont);
    // The window as it first shows: no page switched, nothing searched.
    showWindow();
    for (ui::DbGrid* g : {form->DBGrid1, form->DBGrid3}) {
        // grab() forces a paint, as when the page is first shown.
        g->grab();   // painted once, as the user sees it on turning to its page
        const QFontMetrics cells(g->font());
        EXPECT_EQ(g->font().pixelSize(), 13) << "the window's 宋体, 13 pixels high";
        ui::DatasetTableModel* model = g->datasetModel();
        ASSERT_EQ(model->columnCount(), 15);
        for (int column = 0; column < model->columnCount(); ++column)
            EXPECT_EQ(g->columnWidth(column), ui::columnPixelWidth(*model->fieldAt(column), cells))
                << model->fieldAt(column)->fieldName().toStdString();
        // The row height is the cell font's height plus 4 pixels.
        EXPECT_EQ(g->verticalHeader()->defaultSectionSize(), cells.height() + 4);
    }
}

TEST_F(GridTest, DownPastTheLastRowAppendsAndTypedRowIsSavedOnLeaving)
{
    press(Qt::Key_End, Qt::ControlModifier);
    // Ctrl+End goes to index 3, the last of the four rows.
    ASSERT_EQ(query().currentIndex(), 3);
    // Down past the last row appends a fifth row in Insert state.
    press(Qt::Key_Down);
    EXPECT_EQ(query().state(), data::DatasetState::Insert);
    EXPECT_EQ(rows(), 5);
    press(Qt::Key_Down);   // an untouched new row at the end: nothing happens
    EXPECT_EQ(rows(), 5);
    EXPECT_EQ(query().state(), data::DatasetState::Insert);

    type(QStringLiteral("HT-9"));
    press(Qt::Key_Up);   // leaving the row saves it
    EXPECT_EQ(query().state(), data::DatasetState::Browse);
    // Exactly one insert reached the table, which now holds five rows.
    ASSERT_EQ(db->insertsSent.size(), 1u);
    EXPECT_EQ(db->table("lodr").rows.size(), 5u);
    // Up leaves the saved new row at index 4 and lands on index 3.
    EXPECT_EQ(query().currentIndex(), 3);
}

TEST_F(GridTest, UntouchedNewRowsAreDropped)
{
    press(Qt::Key_End, Qt::ControlModifier);
    press(Qt::Key_Down);
    ASSERT_EQ(rows(), 5);
    press(Qt::Key_Up);   // at the end: Up drops it
    EXPECT_EQ(rows(), 4);
    EXPECT_EQ(query().state(), data::DatasetState::Browse);

    press(Qt::Key_Home, Qt::ControlModifier);
    press(Qt::Key_Down);
    // Insert on row 1 puts the new row at index 1, before the row that was there.
    press(Qt::Key_Insert);   // a new row in the middle
    ASSERT_EQ(rows(), 5);
    EXPECT_EQ(query().currentIndex(), 1);
    press(Qt::Key_Down);   // elsewhere: Down drops it
    EXPECT_EQ(rows(), 4);
    EXPECT_EQ(query().currentIndex(), 1);

    press(Qt::Key_Insert);
    form->Edit1->setFocus();   // leaving the grid drops it too
    QCoreApplication::processEvents();
    EXPECT_EQ(rows(), 4);
    // None of the three untouched rows was ever sent as an insert.
    EXPECT_TRUE(db->insertsSent.empty());
}

TEST_F(GridTest, EscFirstUndoesTheEditorThenTheRow)
{
    // Row 0's contract number is HT-1.
    const data::Field* contract = module->ADOQuery1DSDesigner6;
    goToColumn(contract);
    type(QStringLiteral("XY"));
    ASSERT_NE(grid->cellEditor(), nullptr);
    EXPECT_EQ(grid->cellEditor()->text(), QStringLiteral("XY"));
    EXPECT_EQ(query().state(), data::DatasetState::Edit);
    EXPECT_EQ(contract->asString(), QStringLiteral("HT-1"));   // not written yet

    // The first Esc only closes the cell editor; the row stays in Edit state.
    press(Qt::Key_Escape);
    EXPECT_EQ(grid->cellEditor(), nullptr);
    EXPECT_EQ(query().state(), data::DatasetState::Edit);
    // The second Esc cancels the row edit, and nothing is sent to the table.
    press(Qt::Key_Escape);
    EXPECT_EQ(query().state(), data::DatasetState::Browse);
    EXPECT_EQ(contract->asString(), QStringLiteral("HT-1"));
    EXPECT_TRUE(db->updatesSent.empty());

    // Written with Enter, the change is undone by Esc on the row.
    type(QStringLiteral("Z"));
    // Enter writes the text into the field without saving the row; the following Esc on the row
    // restores HT-1.
    press(Qt::Key_Return);
    EXPECT_EQ(contract->asString(), QStringLiteral("Z"));
    press(Qt::Key_Escape);
    EXPECT_EQ(contract->asString(), QStringLiteral("HT-1"));
    EXPECT_TRUE(db->updatesSent.empty());
}

TEST_F(GridTest, CtrlDeleteAsksAndDeletesOnlyOnOk)
{
    // The first press is answered with Cancel, the second with Ok; both ask the question.
    for (int answer : {int(ui::ButtonCancel), int(ui::ButtonOk)}) {
        boxes.answer = answer;
        press(Qt::Key_Delete, Qt::ControlModifier);
    }
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].caption, QStringLiteral("确认"));
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("删除当前记录吗?"));
    EXPECT_EQ(boxes.shown[0].icon, ui::MessageIcon::Question);
    EXPECT_EQ(boxes.shown[0].buttons, ui::ButtonOk | ui::ButtonCancel);
    EXPECT_TRUE(boxes.shown[0].centredOnScreen);
    // Only the Ok answer deleted a row: 4 rows become 3.
    EXPECT_EQ(db->deletes, 1);
    EXPECT_EQ(rows(), 3);
    EXPECT_EQ(db->table("lodr").rows.size(), 3u);

    // On a new row never saved, "确定" drops it without touching the table.
    press(Qt::Key_Insert);
    // The answer is still Ok; the unsaved new row is dropped without another delete.
    press(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(db->deletes, 1);
    EXPECT_EQ(rows(), 3);
}

TEST_F(GridTest, CharactersAreFilteredByTheColumnsKind)
{
    const struct {
        data::Field* field;
        QString typed;
        bool opensEditor;
    } cases[] = {
        {module->ADOQuery1DSDesigner1, "a", false},   // integer: a letter beeps
        {module->ADOQuery1DSDesigner1, "-", true},
        {module->ADOQuery1DSDesigner11, "x", false},  // decimal
        {module->ADOQuery1DSDesigner11, ".", true},
        {module->ADOQuery1total, "5", false},         // computed: never edited
        {module->ADOQuery1DSDesigner8, "x", true},    // text
    };
    // Static, so the capture-less lambda handed to setBeepSound can count into it.
    static int beeps = 0;
    const ui::BeepSound platformBeep = ui::setBeepSound([] { ++beeps; });
    for (const auto& c : cases) {
        goToColumn(c.field);
        beeps = 0;
        type(c.typed);
        // One beep for a refused key on an editable field; none when the editor opens or when the
        // field is computed. For example, "a" on the integer column gives 1, and "5" on the total
        // gives 0.
        EXPECT_EQ(beeps, c.field->isCalculated() || c.opensEditor ? 0 : 1) << c.typed.toStdString();
        EXPECT_EQ(grid->cellEditor() != nullptr, c.opensEditor) << c.field->fieldName().toStdString() << c.typed.toStdString();
        EXPECT_EQ(query().state(), c.opensEditor ? data::DatasetState::Edit : data::DatasetState::Browse);
        // Two presses: the first closes any editor, the second cancels any row edit, so each case
        // starts in Browse.
        press(Qt::Key_Escape);
        press(Qt::Key_Escape);
    }
    ui::setBeepSound(platformBeep);
    EXPECT_TRUE(db->updatesSent.empty());
}

TEST_F(GridTest, TextThatDoesNotConvertIsReportedAndTheFieldKeepsItsValue)
{
    data::Field* quantity = module->ADOQuery1DSDesigner1;
    goToColumn(quantity);
    // "1-2" does not convert to an integer; the error box leaves the field at 10.
    type(QStringLiteral("1-2"));
    press(Qt::Key_Return);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].icon, ui::MessageIcon::Error);
    EXPECT_EQ(quantity->asInteger(), 10);
    ASSERT_NE(grid->cellEditor(), nullptr);   // the text stays for mending
    press(Qt::Key_Down);                      // and the row cannot be left with it
    EXPECT_EQ(query().currentIndex(), 0);

    grid->cellEditor()->setText(QStringLiteral("12"));
    // setText does not emit textEdited, so the signal is emitted by hand for the grid to take the
    // text as typed.
    Q_EMIT grid->cellEditor()->textEdited(QStringLiteral("12"));
    press(Qt::Key_Down);
    EXPECT_EQ(query().currentIndex(), 1);
    ASSERT_EQ(db->updatesSent.size(), 1u);
    // Leaving the row sent one update, and row 0's 数量1 now holds 12.
    EXPECT_EQ(std::get<std::int32_t>(db->table("lodr").value(0, QStringLiteral("数量1"))), 12);
}

TEST_F(GridTest, TextCellsTakeNoMoreCharactersThanTheFieldHolds)
{
    goToColumn(module->ADOQuery1DSDesigner7);   // 卡号, ten characters
    press(Qt::Key_F2);
    ASSERT_NE(grid->cellEditor(), nullptr);
    type(QStringLiteral("K1234567890123"));
    // Fourteen typed characters are cut to the first ten.
    EXPECT_EQ(grid->cellEditor()->text(), QStringLiteral("K123456789"));
}

TEST_F(GridTest, ASearchDropsTheTextStillInTheCellEditor)
{
    goToColumn(module->ADOQuery1DSDesigner8);
    type(QStringLiteral("abc"));
    form->BitBtn15->click();   // show-all reopens the ledger
    EXPECT_EQ(grid->cellEditor(), nullptr);
    grid->setFocus();
    // Moving down and back up after the reopen shows no pending edit: no box, no update, still
    // Browse.
    press(Qt::Key_Down);
    press(Qt::Key_Up);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(db->updatesSent.empty());
    EXPECT_EQ(query().state(), data::DatasetState::Browse);
}

TEST_F(GridTest, TabWrapsToTheNeighbouringRows)
{
    // End goes to the last column of row 0, so Tab wraps to column 0 of row 1.
    press(Qt::Key_End);
    press(Qt::Key_Tab);
    EXPECT_EQ(query().currentIndex(), 1);
    EXPECT_EQ(grid->currentIndex().column(), 0);
    // Shift+Tab from column 0 wraps back to column 14 of row 0.
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(query().currentIndex(), 0);
    EXPECT_EQ(grid->currentIndex().column(), 14);
}

TEST_F(GridTest, PageKeysMoveByTheRowsShown)
{
    // Sixty more rows make 64 in all, so 63 is the last index; the show-all button reloads them.
    for (int i = 0; i < 60; ++i) addRow(QStringLiteral("P-%1").arg(i));
    form->BitBtn15->click();
    grid->setFocus();
    const int page = grid->visibleRowCount();
    ASSERT_GT(page, 1);
    press(Qt::Key_PageDown);
    // PageDown moves by exactly the number of rows the grid shows.
    EXPECT_EQ(query().currentIndex(), page);
    press(Qt::Key_PageUp);
    EXPECT_EQ(query().currentIndex(), 0);
    press(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(query().currentIndex(), 63);
    press(Qt::Key_Up, Qt::ControlModifier);   // first row shown
    EXPECT_EQ(query().currentIndex(), grid->rowAt(0));
    EXPECT_LT(query().currentIndex(), 63);
}

TEST_F(GridTest, BothGridsShowTheSameRowAndShareColumns)
{
    press(Qt::Key_Down);
    // DBGrid3 follows the same current row as DBGrid1.
    EXPECT_EQ(form->DBGrid3->currentIndex().row(), 1);

    grid->horizontalHeader()->moveSection(0, 3);   // the user drags 合同号 right
    const auto titles = [](ui::DbGrid* g) {
        QStringList t;
        for (int c = 0; c < 4; ++c) t << g->datasetModel()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        return t;
    };
    // Moving section 0 to position 3 shifts the next three titles left.
    const QStringList moved{"凭证号", "日期", "卡号", "合同号"};
    EXPECT_EQ(titles(form->DBGrid1), moved);
    EXPECT_EQ(titles(form->DBGrid3), moved);

    // The hidden lists and the search still use the declared order.
    form->FormActivate();
    EXPECT_EQ(form->ComboBox1->currentText(), QStringLiteral("合同号"));
    form->Edit1->setText(QStringLiteral("HT-2"));
    form->BitBtn14->click();
    EXPECT_EQ(contractsShown(), QStringList{"HT-2"});

    // A column dragged narrow keeps at least its title's width, in both grids.
    const int column = form->DBGrid1->datasetModel()->columnOf(*module->ADOQuery1DSDesigner8);
    // A 300-pixel width becomes a display width in characters: (300 - 3) divided by the average
    // character width, rounded.
    form->DBGrid1->horizontalHeader()->resizeSection(column, 300);
    const QFontMetrics metrics = form->DBGrid1->fontMetrics();
    EXPECT_EQ(module->ADOQuery1DSDesigner8->displayWidth(), qRound((300 - 3) / double(metrics.averageCharWidth())));
    const int wide = ui::columnPixelWidth(*module->ADOQuery1DSDesigner8, metrics);
    // Both grids recompute the column's width from the new display width.
    EXPECT_EQ(form->DBGrid1->columnWidth(column), wide);
    EXPECT_EQ(form->DBGrid3->columnWidth(column), wide);
    // At 2 pixels the display width rounds to 0, and the column falls back to its title's width
    // plus 4.
    form->DBGrid1->horizontalHeader()->resizeSection(column, 2);
    EXPECT_EQ(module->ADOQuery1DSDesigner8->displayWidth(), 0);
    EXPECT_EQ(form->DBGrid3->columnWidth(column),
              form->DBGrid3->fontMetrics().horizontalAdvance(QStringLiteral("产品名称")) + 4);
}

}  // namespace

namespace {

TEST_F(GridTest, ClickingARowMakesItCurrentAndSavesTheRowLeft)
{
    goToColumn(module->ADOQuery1DSDesigner8);
    type(QStringLiteral("S"));
    // The centre of the row-2 cell in column 0 is where the mouse click lands.
    const QRect cell = grid->visualRect(grid->datasetModel()->index(2, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QCoreApplication::processEvents();
    EXPECT_EQ(query().currentIndex(), 2);
    EXPECT_EQ(form->DBGrid3->currentIndex().row(), 2);
    // Leaving row 0 by the click saved the typed "S" with one update.
    ASSERT_EQ(db->updatesSent.size(), 1u);
    EXPECT_EQ(std::get<QString>(db->table("lodr").value(0, QStringLiteral("产品名称"))), QStringLiteral("S"));
}

}  // namespace

namespace {

TEST_F(GridTest, AGridOutlivingItsLedgerShowsNothing)
{
    module.reset();   // the dataset goes first
    // With the dataset gone, the model reports no rows and no columns.
    EXPECT_EQ(grid->datasetModel()->rowCount(), 0);
    EXPECT_EQ(grid->datasetModel()->columnCount(), 0);
    // Painting and a key press on the empty grid must still run through.
    grid->repaint();
    press(Qt::Key_Down);
}

}  // namespace

namespace {

// The rows a grid shows stand whole below its title row, and the last row of
// the ledger is wholly in view.
void expectWholeRowsDownToTheLast(const ui::DbGrid& g, int lastRow)
{
    // The first pixel below the title row, in the grid's coordinates.
    const int titlesBottom = g.horizontalHeader()->geometry().bottom() + 1;
    const QRect rowsArea = g.viewport()->geometry();
    // Walks from the first row shown up to the last ledger row.
    for (int row = g.rowAt(0); row >= 0 && row <= lastRow; ++row) {
        const int top = rowsArea.top() + g.rowViewportPosition(row);
        // Rows starting at or below the bottom of the viewport are not on screen and are not
        // checked.
        if (top >= rowsArea.bottom()) break;
        EXPECT_GE(top, titlesBottom) << "row " << row << " starts under the titles";
    }
    // The last row must start inside the viewport and end within its height.
    EXPECT_GE(g.rowViewportPosition(lastRow), 0);
    EXPECT_LE(g.rowViewportPosition(lastRow) + g.rowHeight(lastRow), rowsArea.height())
        << "the last row is cut at the bottom";
}

TEST_F(GridTest, TheLastRowReachedShowsWithWholeRowsAboveIt)
{
    for (int i = 0; i < 60; ++i) addRow(QStringLiteral("P-%1").arg(i));
    form->BitBtn15->click();
    const int lastRow = 63;
    struct Case {
        const char* how;
        std::function<void()> reachTheEnd;
    };
    // Two ways of reaching the last row: Ctrl+End in the grid, and a first-to-eof walk over the
    // dataset.
    const Case cases[] = {
        {"Ctrl+End in the grid",
         [&] {
             grid->setFocus();
             press(Qt::Key_End, Qt::ControlModifier);
         }},
        {"a walk over the ledger, as the report makes",
         [&] {
             for (query().first(); !query().eof(); query().next()) QCoreApplication::processEvents();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Each grid's page is current in turn while the end is reached; then both grids are
        // checked.
        for (auto [page, g] : {std::pair{form->TabSheet3, form->DBGrid1}, std::pair{form->TabSheet5, form->DBGrid3}}) {
            query().first();
            form->PageControl1->setCurrentWidget(page);
            c.reachTheEnd();
            ASSERT_EQ(query().currentIndex(), lastRow);
            for (ui::DbGrid* shown : {form->DBGrid1, form->DBGrid3}) {
                // The grid's grandparent is the page holding it, so that page is made current
                // before the check.
                form->PageControl1->setCurrentWidget(shown->parentWidget()->parentWidget());
                QCoreApplication::processEvents();
                SCOPED_TRACE(shown->objectName().toStdString() + " after " + g->objectName().toStdString());
                expectWholeRowsDownToTheLast(*shown, lastRow);
            }
        }
    }
}

}  // namespace
