// The entry page's buttons: the add-record mouse step after each kind of
// release, and the record buttons' effects on the edits.

#include "entry_page_fixture.h"

namespace {

using testing_entry::EntryPageTest;
using testing_entry::retype;

QPoint centreOf(QWidget* w)
{
    return w->rect().center();
}

TEST_F(EntryPageTest, ReleasesThatClickNothingStillMoveTheFocusToTheContractNumber)
{
    struct Case {
        const char* name;
        Qt::MouseButton button;
        QPoint releasedAt;   // relative to the button's centre
    };
    const Case cases[] = {
        {"right over the button", Qt::RightButton, {0, 0}},
        {"middle over the button", Qt::MiddleButton, {0, 0}},
        {"left dragged off the button", Qt::LeftButton, {200, 200}},
    };
    addRow({"HT-1", "C1", 10, 20000});
    openWindow();
    for (const Case& c : cases) {
        form->DBEdit11->setFocus(Qt::TabFocusReason);
        QTest::mousePress(form->BitBtn5, c.button, {}, centreOf(form->BitBtn5));
        QTest::mouseRelease(form->BitBtn5, c.button, {}, centreOf(form->BitBtn5) + c.releasedAt);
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
    QTest::mouseRelease(form->BitBtn5, Qt::RightButton, {}, QPoint(-30, -30));
    EXPECT_EQ(form->focusWidget(), form->DBEdit11);

    form->BitBtn5->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form->BitBtn5, Qt::Key_Space);
    EXPECT_EQ(form->focusWidget(), form->BitBtn5);
}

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

}  // namespace
