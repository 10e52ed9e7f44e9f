// Typing into the entry page's edits: what each kind of field takes, when the
// text reaches the field, and what a text the field rejects does.

#include "tests/ledger_window/entry_page_fixture.h"

#include "data/field.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QGuiApplication>

namespace {

using testing_support::EntryPageTest;
using testing_support::retype;

// %1 is the rejected text and %2 the field's display label; the message box adds a final full
// stop, which the checks append.
const QString kIntegerMessage = QStringLiteral("'%1' 对于字段 '%2' 不是有效的整数值");
const QString kFloatMessage = QStringLiteral("'%1' 对于字段 '%2' 不是有效的浮点值");
// The date message names only the text, not the field.
const QString kDateMessage = QStringLiteral("'%1' 不是一个有效的日期和时间");

TEST_F(EntryPageTest, TypedCharactersFollowTheFieldKind)
{
    addRow({"HT-1", "C1", 10, 20000});
    openWindow();
    struct Case {
        const char* edit;
        QString typed;
        // Examples: DBEdit2 given "a.5+" drops 'a' and '.', one beep each, and keeps "5+"; the
        // computed DBEdit3 swallows every key silently and keeps its text.
        QString shown;   // empty: the edit's text before typing
        int beeps;
    };
    const Case cases[] = {
        {"DBEdit2", "a.5+", "5+", 2},          // whole number: signs and digits
        {"DBEdit6", "-3e", "-3", 1},
        {"DBEdit5", "1.5x", "1.5", 1},         // decimal: and the decimal separator
        {"DBEdit8", "8,2", "82", 1},
        {"DBEdit4", "A-7 号.", "A-7 号.", 0},   // text: everything
        {"DBEdit10", "2024-1-x", "2024-1-x", 0},
        {"DBEdit3", "5E.e-", "", 0},           // computed: taken without a beep, changes nothing
        {"DBEdit7", "a", "", 1},
    };
    for (const Case& c : cases) {
        auto* edit = form->findChild<ui::DBEdit*>(QLatin1String(c.edit));
        ASSERT_NE(edit, nullptr) << c.edit;
        const QString before = edit->text();
        // Beeps are counted afresh for each edit, so each count belongs to its own case.
        beeps = 0;
        retype(edit, c.typed);
        EXPECT_EQ(edit->text(), c.shown.isEmpty() ? before : c.shown) << c.edit;
        EXPECT_EQ(beeps, c.beeps) << c.edit;
        // Escape puts the field's value back into the edit, so the next case starts from the
        // stored row.
        QTest::keyClick(edit, Qt::Key_Escape);
    }
}

TEST_F(EntryPageTest, DecimalSeparatorIsTheOneInForceWhenTheProgramStarted)
{
    addRow({"HT-1", "C1", 10, 20000});
    openWindow();
    // The separator is changed only after the program has started, so the edit keeps accepting '.'
    // and rejects ',' with one beep: "1,5.5" becomes "15.5".
    data::RegionalSettings changed = data::RegionalSettings::chinesePrc();
    changed.decimalSeparator = u',';
    data::setRegionalSettings(changed);
    retype(form->DBEdit5, QStringLiteral("1,5.5"));
    EXPECT_EQ(form->DBEdit5->text(), QStringLiteral("15.5"));
    EXPECT_EQ(beeps, 1);
}

TEST_F(EntryPageTest, RejectedCharacterLeavesTheLedgerBrowsing)
{
    addRow({"HT-1", "C1", 10, 20000});
    openWindow();
    // A character the edit rejects starts no editing; the ledger keeps browsing.
    retype(form->DBEdit2, QStringLiteral("a"));
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(ledger().state(), data::DatasetState::Browse);
    // The computed edit takes no change at all, so it starts no editing either.
    retype(form->DBEdit3, QStringLiteral("5"));
    EXPECT_EQ(ledger().state(), data::DatasetState::Browse);
}

TEST_F(EntryPageTest, FirstKeystrokeStartsEditingOrOnAnEmptyLedgerOpensANewRow)
{
    addRow({"HT-1", "C1", 10, 20000});
    openWindow();
    retype(form->DBEdit11, QStringLiteral("钢"));
    EXPECT_EQ(ledger().state(), data::DatasetState::Edit);
    EXPECT_EQ(form->DBEdit11->text(), QStringLiteral("钢"));

    // Emptying the table and reopening the ledger leaves it with no rows, so the next keystroke
    // inserts a new row instead of editing.
    db->table(QStringLiteral("lodr")).rows.clear();
    ledger().cancel();
    ledger().close();
    ledger().open();
    retype(form->DBEdit4, QStringLiteral("H"));
    EXPECT_EQ(ledger().state(), data::DatasetState::Insert);
    EXPECT_EQ(form->DBEdit4->text(), QStringLiteral("H"));
}

TEST_F(EntryPageTest, TabWritesBackAndComputedEditsKeepTheirValueUntilTheSave)
{
    // 10 units at 2 yuan give the ¥20.00 stored-in amount shown before any edit.
    addRow({"HT-1", "C1", 10, 20000});   // 10 t at 2 yuan
    openWindow();
    EXPECT_EQ(form->DBEdit3->text(), QStringLiteral("¥20.00"));
    retype(form->DBEdit2, QStringLiteral("25"));
    EXPECT_TRUE(form->DBEdit2->modifiedSinceWrite());
    QTest::keyClick(form->DBEdit2, Qt::Key_Tab);
    EXPECT_EQ(form->focusWidget(), form->DBEdit9);   // the tab order, not the visual one
    // Tab writes the typed 25 into the field, yet the computed amount keeps ¥20.00 until the save
    // recomputes it as 25 × 2 = ¥50.00.
    EXPECT_EQ(ledger().fieldByName(QStringLiteral("数量1")).asInteger(), 25);
    EXPECT_FALSE(form->DBEdit2->modifiedSinceWrite());
    EXPECT_EQ(form->DBEdit3->text(), QStringLiteral("¥20.00"));   // as when editing began

    ledger().post();
    EXPECT_EQ(form->DBEdit3->text(), QStringLiteral("¥50.00"));
    EXPECT_EQ(std::get<std::int32_t>(stored(0, 7)), 25);
}

TEST_F(EntryPageTest, NewRowShowsEveryEditEmptyAndItsAmountOnlyOnceSaved)
{
    addRow({"HT-1", "C1", 10, 20000});
    openWindow();
    ledger().insert();
    for (ui::DBEdit* edit : form->TabSheet1->findChildren<ui::DBEdit*>())
        EXPECT_EQ(edit->text(), QString()) << edit->objectName().toStdString();
    // 3 units at 1.5 yuan: the amount edit stays empty after Tab and shows ¥4.50 only after the
    // post.
    retype(form->DBEdit2, QStringLiteral("3"));
    retype(form->DBEdit5, QStringLiteral("1.5"));
    QTest::keyClick(form->DBEdit5, Qt::Key_Tab);
    EXPECT_EQ(form->DBEdit3->text(), QString());
    ledger().post();
    EXPECT_EQ(form->DBEdit3->text(), QStringLiteral("¥4.50"));
}

TEST_F(EntryPageTest, EveryActionFirstWritesThePendingText)
{
    struct Case {
        const char* name;
        std::function<void(data::Dataset&)> action;
    };
    const Case cases[] = {
        {"post", [](data::Dataset& d) { d.post(); }},   {"next", [](data::Dataset& d) { d.next(); }},
        {"first", [](data::Dataset& d) { d.first(); }}, {"last", [](data::Dataset& d) { d.last(); }},
        {"insert", [](data::Dataset& d) { d.insert(); }},
    };
    addRow({"HT-1", "C1", 10, 20000});
    addRow({"HT-2", "C2", 5, 10000});
    openWindow();
    for (const Case& c : cases) {
        // Every case starts on the first row, so the typed text always belongs to row 0, whose
        // contract number is checked in the table.
        ledger().first();
        const QString typed = QStringLiteral("改-%1").arg(QLatin1String(c.name));
        retype(form->DBEdit4, typed);   // the focus stays in the edit, as with the Edit menu
        // Each dataset operation must first write the edit's pending text; the checks then find it
        // in the table, the edit no longer marked as changed, and its text matching the field's
        // display text.
        c.action(ledger());
        EXPECT_EQ(std::get<QString>(stored(0, 0)), typed) << c.name;
        EXPECT_FALSE(form->DBEdit4->modifiedSinceWrite()) << c.name;
        EXPECT_EQ(form->DBEdit4->text(), ledger().fieldByName(QStringLiteral("合同号")).displayText()) << c.name;
        // Cancel drops any insert or edit left by the operation before the next case.
        ledger().cancel();
    }
}

TEST_F(EntryPageTest, RejectedTextKeepsTextMarkAndFocusAndStopsTheSave)
{
    struct Case {
        const char* edit;
        QString typed;
        QString message;
    };
    // Each text passes the keystroke filter, being made only of signs, digits, separators and
    // dashes, so only the conversion on leaving rejects it: too large, two signs, two separators,
    // a lone sign, month 13.
    const Case cases[] = {
        {"DBEdit2", "99999999999", kIntegerMessage.arg("99999999999", "入库数量")},
        {"DBEdit6", "+-1", kIntegerMessage.arg("+-1", "销售数量")},
        {"DBEdit5", "1.2.3", kFloatMessage.arg("1.2.3", "入库单价")},
        {"DBEdit9", "--5", kFloatMessage.arg("--5", "收汇（美元）")},
        {"DBEdit8", "+", kFloatMessage.arg("+", "汇率")},
        {"DBEdit10", "2024-13-45", kDateMessage.arg("2024-13-45")},
    };
    addRow({"HT-1", "C1", 10, 20000});
    openWindow();
    for (const Case& c : cases) {
        auto* edit = form->findChild<ui::DBEdit*>(QLatin1String(c.edit));
        data::Field* field = edit->field();
        const data::Value before = field->value();
        retype(edit, c.typed);
        QTest::keyClick(edit, Qt::Key_Tab);
        EXPECT_EQ(lastBoxText(), c.message + u'.') << c.edit;
        EXPECT_EQ(form->focusWidget(), edit) << c.edit;
        EXPECT_EQ(edit->selectedText(), c.typed) << c.edit;
        EXPECT_TRUE(edit->modifiedSinceWrite()) << c.edit;
        // The field keeps its earlier value, so nothing of the rejected text reached it.
        EXPECT_EQ(field->value(), before) << c.edit;

        // The save converts again, fails again, and saves nothing.
        EXPECT_THROW(ledger().post(), data::Error) << c.edit;
        EXPECT_EQ(ledger().state(), data::DatasetState::Edit) << c.edit;
        EXPECT_EQ(edit->text(), c.typed) << c.edit;
        EXPECT_TRUE(db->updatesSent.empty()) << c.edit;
        // Escape restores the edit and cancel ends the editing, so each case starts browsing with
        // no pending text.
        QTest::keyClick(edit, Qt::Key_Escape);
        ledger().cancel();
    }
}

// Escape restores only its own edit; the product name already written by Tab stays, and the row
// remains in editing.
TEST_F(EntryPageTest, EscPutsTheFieldsValueBackAndKeepsTheRowInEditing)
{
    addRow({"HT-1", "C1", 10, 20000});
    openWindow();
    retype(form->DBEdit11, QStringLiteral("铜"));
    QTest::keyClick(form->DBEdit11, Qt::Key_Tab);   // written
    retype(form->DBEdit4, QStringLiteral("HT-9"));
    QTest::keyClick(form->DBEdit4, Qt::Key_Escape);
    EXPECT_EQ(form->DBEdit4->text(), QStringLiteral("HT-1"));
    EXPECT_EQ(form->DBEdit4->selectedText(), QStringLiteral("HT-1"));
    EXPECT_FALSE(form->DBEdit4->modifiedSinceWrite());
    EXPECT_EQ(ledger().state(), data::DatasetState::Edit);
    EXPECT_EQ(form->DBEdit11->text(), QStringLiteral("铜"));
}

TEST_F(EntryPageTest, CardNumberTakesTenBytesOfTheChineseCodePage)
{
    // An empty card number lets each case start from an empty edit.
    addRow({"HT-1", "", 10, 20000});
    openWindow();
    struct Case {
        QString typed;
        QString kept;
    };
    // The limit is 10 bytes with each Chinese character taking two: five of them fill it, "ab"
    // plus four fill it, and nine digits leave one byte, too little for a whole character.
    const Case cases[] = {
        {"12345678901", "1234567890"},
        {"一二三四五六", "一二三四五"},
        {"ab一二三四五", "ab一二三四"},
        {"123456789一", "123456789"},   // no room for half a character
    };
    for (const Case& c : cases) {
        retype(form->DBEdit1, c.typed);
        EXPECT_EQ(form->DBEdit1->text(), c.kept) << c.typed.toStdString();
        // Pasting over the whole text is cut to the same limit as typing.
        QGuiApplication::clipboard()->setText(c.typed);
        form->DBEdit1->selectAll();
        QTest::keyClick(form->DBEdit1, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(form->DBEdit1->text(), c.kept) << "pasted " << c.typed.toStdString();
    }
    // Other edits have no limit.
    retype(form->DBEdit10, QStringLiteral("2024-01-02 12:00:00 ..."));
    EXPECT_EQ(form->DBEdit10->text(), QStringLiteral("2024-01-02 12:00:00 ..."));
}

// Text committed by an input method puts the ledger into editing and is cut to the same 10 bytes:
// six characters keep five.
TEST_F(EntryPageTest, InputMethodTextAsksForEditStateAndKeepsToTheFieldsSize)
{
    addRow({"HT-1", "", 10, 20000});
    openWindow();
    form->DBEdit1->setFocus(Qt::TabFocusReason);
    QInputMethodEvent composed;
    composed.setCommitString(QStringLiteral("一二三四五六"));
    QApplication::sendEvent(form->DBEdit1, &composed);
    EXPECT_EQ(ledger().state(), data::DatasetState::Edit);
    EXPECT_EQ(form->DBEdit1->text(), QStringLiteral("一二三四五"));
    EXPECT_TRUE(form->DBEdit1->modifiedSinceWrite());
}

// Opens the edit's own menu and hands it back.
QMenu* openContextMenu(QLineEdit* edit)
{
    edit->setFocus(Qt::MouseFocusReason);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), edit->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(edit, &event);
    // The edit's menu is read back as the application's active popup; the callers assert it is not
    // null.
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

TEST_F(EntryPageTest, ContextMenuPasteAsksForEditStateAndKeepsToTheFieldsSize)
{
    addRow({"HT-1", "C1", 10, 20000});
    openWindow();
    QGuiApplication::clipboard()->setText(QStringLiteral("一二三四五六"));
    QMenu* menu = openContextMenu(form->DBEdit1);
    ASSERT_NE(menu, nullptr);
    form->DBEdit1->selectAll();
    // "edit-paste" is the object name Qt gives the paste action of a line edit's standard menu.
    menu->findChild<QAction*>(QStringLiteral("edit-paste"))->trigger();
    menu->close();
    EXPECT_EQ(ledger().state(), data::DatasetState::Edit);
    EXPECT_EQ(form->DBEdit1->text(), QStringLiteral("一二三四五"));
    EXPECT_TRUE(form->DBEdit1->modifiedSinceWrite());

    // The computed amount's menu offers paste disabled, as the edit takes no change.
    menu = openContextMenu(form->DBEdit3);   // a computed amount
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->findChild<QAction*>(QStringLiteral("edit-paste"))->isEnabled());
    menu->close();
}

TEST_F(EntryPageTest, PastedTextIsNotFilteredAndFailsOnlyWhenWritten)
{
    addRow({"HT-1", "C1", 10, 20000});
    openWindow();
    form->DBEdit2->setFocus(Qt::TabFocusReason);
    QGuiApplication::clipboard()->setText(QStringLiteral("12a"));
    QTest::keyClick(form->DBEdit2, Qt::Key_V, Qt::ControlModifier);
    // Pasted text skips the keystroke filter, so "12a" stands without a beep and fails only when
    // Tab writes it.
    EXPECT_EQ(form->DBEdit2->text(), QStringLiteral("12a"));
    EXPECT_EQ(beeps, 0);
    QTest::keyClick(form->DBEdit2, Qt::Key_Tab);
    EXPECT_EQ(lastBoxText(), kIntegerMessage.arg("12a", "入库数量") + u'.');
}

TEST_F(EntryPageTest, EmptiedQuantityBecomesEmptyAndCountsAsZero)
{
    addRow({"HT-1", "C1", 10, 20000});
    openWindow();
    form->DBEdit2->setFocus(Qt::TabFocusReason);
    // Tab focus selected the whole text, so Delete empties the edit and the quantity field becomes
    // null.
    QTest::keyClick(form->DBEdit2, Qt::Key_Delete);   // the whole text was selected
    QTest::keyClick(form->DBEdit2, Qt::Key_Tab);
    EXPECT_TRUE(ledger().fieldByName(QStringLiteral("数量1")).isNull());
    ledger().post();
    EXPECT_TRUE(std::holds_alternative<std::monostate>(stored(0, 7)));
    // The null quantity is stored as empty and counts as zero, so the amount is ¥0.00.
    EXPECT_EQ(form->DBEdit3->text(), QStringLiteral("¥0.00"));
}

TEST_F(EntryPageTest, NumbersStandRightWithoutTheFocusAndLeftWithIt)
{
    addRow({"HT-1", "C1", 10, 20000});
    openWindow();
    const auto horizontal = [](QLineEdit* e) { return e->alignment() & Qt::AlignHorizontal_Mask; };
    // The quantity, unit price and computed amount edits align right until focused, then left with
    // all their text selected.
    for (QLineEdit* number : {static_cast<QLineEdit*>(form->DBEdit2), static_cast<QLineEdit*>(form->DBEdit5),
                              static_cast<QLineEdit*>(form->DBEdit3)}) {
        EXPECT_EQ(horizontal(number), Qt::AlignRight) << number->objectName().toStdString();
        number->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(horizontal(number), Qt::AlignLeft) << number->objectName().toStdString();
        EXPECT_EQ(number->selectedText(), number->text()) << number->objectName().toStdString();
    }
    form->DBEdit4->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(horizontal(form->DBEdit2), Qt::AlignRight);
    // Judging by its text, the date edit aligns left even without the focus.
    EXPECT_EQ(horizontal(form->DBEdit10), Qt::AlignLeft);
    EXPECT_EQ(horizontal(form->DBEdit4), Qt::AlignLeft);
}

TEST_F(EntryPageTest, ClickingIntoAnEditPlacesTheCaretInsteadOfSelecting)
{
    addRow({"HT-12345", "C1", 10, 20000});
    openWindow();
    // A mouse click into the edit places the caret and selects nothing, unlike focusing by Tab.
    QTest::mouseClick(form->DBEdit4, Qt::LeftButton, {}, QPoint(4, 10));
    EXPECT_EQ(form->focusWidget(), form->DBEdit4);
    EXPECT_FALSE(form->DBEdit4->hasSelectedText());
}

TEST_F(EntryPageTest, ReadOnlyWhileBrowsingUntilFocusedAndAlwaysForComputedFields)
{
    addRow({"HT-1", "C1", 10, 20000});
    openWindow();
    form->DBEdit4->setFocus(Qt::TabFocusReason);
    // While browsing, the focused edit is writable and the others are read-only; the computed
    // amount stays read-only even in editing.
    EXPECT_FALSE(form->DBEdit4->isReadOnly());   // the double-byte systems' rule
    EXPECT_TRUE(form->DBEdit11->isReadOnly());
    EXPECT_TRUE(form->DBEdit3->isReadOnly());
    ledger().edit();
    EXPECT_FALSE(form->DBEdit11->isReadOnly());
    EXPECT_TRUE(form->DBEdit3->isReadOnly());
    // Closing the ledger empties the edits and makes them read-only, so typing changes nothing.
    ledger().close();
    EXPECT_EQ(form->DBEdit4->text(), QString());
    EXPECT_TRUE(form->DBEdit4->isReadOnly());
    retype(form->DBEdit4, QStringLiteral("x"));
    EXPECT_EQ(form->DBEdit4->text(), QString());
}

TEST_F(EntryPageTest, MenuPageSwitchWithRejectedTextKeepsThePageAndTheFocus)
{
    addRow({"HT-1", "C1", 10, 20000});
    openWindow();
    retype(form->DBEdit10, QStringLiteral("明天"));
    // Switching pages from the menu writes the pending date first; the rejected text keeps the
    // entry page shown and the focus in the date edit.
    form->N10Click();
    EXPECT_EQ(lastBoxText(), kDateMessage.arg("明天") + u'.');
    EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheet1);
    EXPECT_EQ(form->focusWidget(), form->DBEdit10);
}

}  // namespace
