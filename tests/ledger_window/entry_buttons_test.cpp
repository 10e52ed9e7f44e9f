// The entry page's buttons: the add-record mouse step after each kind of
// release, and the record buttons' effects on the edits.

#include "tests/ledger_window/entry_page_fixture.h"
#include "tests/platform/ui/focus_rectangle.h"

#include "ui/action_list.h"

namespace {

using testing_support::EntryPageTest;
using testing_support::retype;

// Gives the centre in the widget's own coordinates, which is what the QTest mouse calls expect, so
// a press here lands on the button itself.
QPoint centreOf(QWidget* w)
{
    return w->rect().center();
}

TEST_F(EntryPageTest, ReleasesThatClickNothingStillMoveTheFocusToTheContractNumber)
{
    // One mouse release that ends without a click: the button pressed and how far from the press
    // point it is let go.
    struct Case {
        const char* name;
        Qt::MouseButton button;
        QPoint releasedAt;   // relative to the button's centre
    };
    // Right and middle releases over the button, and a left release 200 pixels right and below the
    // centre and so off the button; none of them is a click, yet each still runs the focus step.
    const Case cases[] = {
        {"right over the button", Qt::RightButton, {0, 0}},
        {"middle over the button", Qt::MiddleButton, {0, 0}},
        {"left dragged off the button", Qt::LeftButton, {200, 200}},
    };
    // The row's last value is the unit price in ten-thousandths of a yuan: 20000 is 2 yuan, as the
    // ¥20.00 amount for 10 units in the edit tests shows.
    addRow({"HT-1", "C1", 10, 20000});
    openWindow();
    for (const Case& c : cases) {
        // The focus starts on another edit each time, so a move to the contract-number edit is
        // visible and is not left over from the case before.
        form->DBEdit11->setFocus(Qt::TabFocusReason);
        QTest::mousePress(form->BitBtn5, c.button, {}, centreOf(form->BitBtn5));
        QTest::mouseRelease(form->BitBtn5, c.button, {}, centreOf(form->BitBtn5) + c.releasedAt);
        // The release added no record: the ledger still browses its single row.
        EXPECT_EQ(ledger().state(), data::DatasetState::Browse) << c.name;
        EXPECT_EQ(ledger().recordCount(), 1) << c.name;
        EXPECT_EQ(form->focusWidget(), form->DBEdit4) << c.name;
        EXPECT_EQ(form->DBEdit4->selectedText(), QStringLiteral("HT-1")) << c.name;
    }
}

TEST_F(EntryPageTest, RightOrMiddleReleaseAwayFromTheButtonAndKeyboardPressesRunNoStep)
{
    addRow({"HT-1", "C1", 10, 20000});
    openWindow();
    form->DBEdit11->setFocus(Qt::TabFocusReason);
    QTest::mousePress(form->BitBtn5, Qt::RightButton, {}, centreOf(form->BitBtn5));
    // The point is in the button's coordinates, so (-30, -30) lies above and left of it, outside
    // the button.
    QTest::mouseRelease(form->BitBtn5, Qt::RightButton, {}, QPoint(-30, -30));
    EXPECT_EQ(form->focusWidget(), form->DBEdit11);

    // A Space key on the button runs its action by keyboard, which leaves the focus on the button
    // rather than moving it to the contract number.
    form->BitBtn5->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form->BitBtn5, Qt::Key_Space);
    EXPECT_EQ(form->focusWidget(), form->BitBtn5);
}

// Typed text in the card-number edit is not written when the release inserts nothing: the edit
// shows the stored card number again and the field keeps it.
TEST_F(EntryPageTest, ReleaseWithoutInsertPutsTheStoredCardNumberBack)
{
    addRow({"HT-1", "C1", 10, 20000});
    openWindow();
    retype(form->DBEdit1, QStringLiteral("C-typed"));   // the focus stays there: no press takes it
    QTest::mouseClick(form->BitBtn5, Qt::RightButton, {}, centreOf(form->BitBtn5));
    EXPECT_EQ(form->DBEdit1->text(), QStringLiteral("C1"));
    EXPECT_EQ(form->focusWidget(), form->DBEdit4);
    EXPECT_EQ(ledger().fieldByName(QStringLiteral("卡号")).asString(), QStringLiteral("C1"));
}

// 99999999999 is above the largest 32-bit integer, so leaving the quantity edit fails; the message
// is shown once, the focus and selection stay on the rejected text and the button is not left
// drawn as pressed.
TEST_F(EntryPageTest, LeftPressThatCannotLeaveARejectedTextNeitherPushesNorSteps)
{
    addRow({"HT-1", "C1", 10, 20000});
    openWindow();
    retype(form->DBEdit2, QStringLiteral("99999999999"));
    QTest::mouseClick(form->BitBtn5, Qt::LeftButton, {}, centreOf(form->BitBtn5));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("'99999999999' 对于字段 '入库数量' 不是有效的整数值."));
    EXPECT_EQ(form->focusWidget(), form->DBEdit2);
    EXPECT_EQ(form->DBEdit2->selectedText(), QStringLiteral("99999999999"));
    EXPECT_FALSE(form->BitBtn5->isDown());
}

TEST_F(EntryPageTest, LeftClickOnAddRecordSavesThePendingRowAndStartsAtTheContractNumber)
{
    addRow({"HT-1", "C1", 10, 20000});
    openWindow();
    retype(form->DBEdit11, QStringLiteral("钢"));   // typed, not yet written
    QTest::mouseClick(form->BitBtn5, Qt::LeftButton, {}, centreOf(form->BitBtn5));
    EXPECT_TRUE(boxes.shown.empty());
    // Exactly one update reached the database; column index 5 matches 产品名称 in kLedgerColumns, the
    // field behind DBEdit11.
    ASSERT_EQ(db->updatesSent.size(), 1u);
    EXPECT_EQ(std::get<QString>(stored(0, 5)), QStringLiteral("钢"));
    EXPECT_EQ(ledger().state(), data::DatasetState::Insert);
    // After the save the add step inserts a new row, so every edit on the entry page shows empty.
    for (ui::DBEdit* edit : form->TabSheet1->findChildren<ui::DBEdit*>())
        EXPECT_EQ(edit->text(), QString()) << edit->objectName().toStdString();
    EXPECT_EQ(form->focusWidget(), form->DBEdit4);
}

TEST_F(EntryPageTest, RefusedSaveOnAddRecordIsShownAndTheStepStillMovesTheFocus)
{
    addRow({"HT-1", "C1", 10, 20000});
    openWindow();
    retype(form->DBEdit11, QStringLiteral("钢"));
    // The next write is refused with this text; the message box shows it with a full stop
    // appended.
    db->refuseNextWrite = QStringLiteral("磁盘已满");
    QTest::mouseClick(form->BitBtn5, Qt::LeftButton, {}, centreOf(form->BitBtn5));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("磁盘已满."));
    EXPECT_EQ(ledger().state(), data::DatasetState::Edit);   // the row stands as it was
    EXPECT_EQ(form->DBEdit11->text(), QStringLiteral("钢"));
    // The card number is still the stored one, which shows no new row was inserted after the
    // failed save.
    EXPECT_EQ(form->DBEdit1->text(), QStringLiteral("C1"));
    EXPECT_EQ(form->focusWidget(), form->DBEdit4);
}

// The focus move belongs to the mouse step only: adding by the Space key or by the Edit menu item
// N15 inserts a row but leaves the focus alone.
TEST_F(EntryPageTest, AddingByKeyboardOrEditMenuLeavesTheFocusWhereItWas)
{
    addRow({"HT-1", "C1", 10, 20000});
    openWindow();
    form->BitBtn5->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form->BitBtn5, Qt::Key_Space);
    EXPECT_EQ(ledger().state(), data::DatasetState::Insert);
    EXPECT_EQ(form->focusWidget(), form->BitBtn5);

    // Cancelling returns the ledger to browsing, so the Insert state checked next comes from the
    // menu item alone.
    ledger().cancel();
    form->DBEdit11->setFocus(Qt::TabFocusReason);
    form->N15->trigger();
    EXPECT_EQ(ledger().state(), data::DatasetState::Insert);
    EXPECT_EQ(form->focusWidget(), form->DBEdit11);
}

TEST_F(EntryPageTest, NavigationButtonSavesTheTypedTextAndShowsTheNextRow)
{
    addRow({"HT-1", "C1", 10, 20000});
    addRow({"HT-2", "C2", 5, 10000});
    openWindow();
    retype(form->DBEdit4, QStringLiteral("HT-1a"));
    // The next-record button writes the edited contract number into row 0 before moving, and the
    // edits then show the second row.
    QTest::mouseClick(form->BitBtn3, Qt::LeftButton, {}, centreOf(form->BitBtn3));
    EXPECT_EQ(std::get<QString>(stored(0, 0)), QStringLiteral("HT-1a"));
    EXPECT_EQ(form->DBEdit4->text(), QStringLiteral("HT-2"));
    EXPECT_EQ(form->DBEdit1->text(), QStringLiteral("C2"));
}

// The buttons follow their actions' enabled state, which refresh() recomputes from the ledger each
// time it is called.
TEST_F(EntryPageTest, ButtonsAreEnabledWithTheirActions)
{
    openWindow();   // an empty ledger
    const auto refresh = [&] {
        for (ui::DatasetAction* action : form->ActionList1->actions())
            action->refresh();
    };
    refresh();
    // On an empty ledger the four navigation buttons are disabled, adding is allowed, and BitBtn10
    // waits for a row being inserted or edited.
    for (ui::BitBtn* stepper : {form->BitBtn1, form->BitBtn2, form->BitBtn3, form->BitBtn4})
        EXPECT_FALSE(stepper->isEnabled()) << stepper->text().toStdString();
    EXPECT_TRUE(form->BitBtn5->isEnabled());
    EXPECT_FALSE(form->BitBtn10->isEnabled());
    ledger().insert();
    refresh();
    EXPECT_TRUE(form->BitBtn10->isEnabled());
    // A closed ledger disables every button on the entry page.
    ledger().close();
    refresh();
    for (ui::BitBtn* button : form->TabSheet1->findChildren<ui::BitBtn*>())
        EXPECT_FALSE(button->isEnabled()) << button->text().toStdString();
}

TEST_F(EntryPageTest, TheButtonWithTheKeyboardFocusShowsAFocusRectangle)
{
    addRow({"HT-1", "C1", 10, 20000});
    addRow({"HT-2", "C2", 10, 20000});
    openWindow();
    form->BitBtn3->setFocus(Qt::TabFocusReason);   // 下一条
    const std::vector<ui::BitBtn*> buttons{form->BitBtn1, form->BitBtn2, form->BitBtn3,
                                           form->BitBtn4, form->BitBtn5, form->BitBtn10};
    // Two rounds: the focused button must show at least a dotted rectangle's ink on its focus row
    // and every other button none; then Tab moves the focus on.
    for (int step = 0; step < 2; ++step) {
        ui::BitBtn* focused = qobject_cast<ui::BitBtn*>(QApplication::focusWidget());
        ASSERT_NE(focused, nullptr);
        for (ui::BitBtn* button : buttons) {
            const int ink = testing_support::focusRowInk(button);
            if (button == focused)
                EXPECT_GE(ink, testing_support::dottedFocusRowInk(button)) << button->text().toStdString();
            else
                EXPECT_EQ(ink, 0) << button->text().toStdString();
        }
        QTest::keyClick(focused, Qt::Key_Tab);   // the rectangle follows the focus
        // Stops once Tab leaves the focus where it was or moves it off the buttons, where the
        // check no longer applies.
        if (focused == QApplication::focusWidget() || !qobject_cast<ui::BitBtn*>(QApplication::focusWidget()))
            break;
    }
}

}  // namespace
