/*
 * Tests the main window's page-switching commands over a ledger copied from a fixture file, after
 * the store is created and the login done. One test puts a text that is not a number in the
 * quantity box and triggers the page command: one message appears, the entry page stays and the
 * focus goes back to the box. After the text is corrected, the same command changes the page. The
 * other test checks that focus on the tab row stays there when the page changes.
 */
#include "tests/startup/store_fixture.h"

#include "ledger_window/main.h"
#include "ui/db_edit.h"

#include <QTabBar>
#include <QTest>

namespace {

using testing_support::StoreTest;

class PageCommands : public StoreTest {
protected:
    void openMainWindow()
    {
        placeFixture("tarv_plain.mdb");
        createStoreAndLogin();
        // The main window is parented to the login window, as the program opens it.
        form = new TForm1(denglu);
        form->show();
        QApplication::setActiveWindow(form);
    }
    // Finds the DBEdit on the entry page bound to the named field, or null if none is, which the
    // test asserts against before using it.
    ui::DBEdit* editOf(const char* fieldName) const
    {
        for (ui::DBEdit* edit : form->TabSheet1->findChildren<ui::DBEdit*>())
            if (edit->dataField() == QString::fromUtf8(fieldName))
                return edit;
        return nullptr;
    }

    TForm1* form = nullptr;
};

TEST_F(PageCommands, ARejectedTextKeepsTheEntryPageAndTheFocusInItsBox)
{
    openMainWindow();
    ui::DBEdit* quantity = editOf("数量1");
    ASSERT_NE(quantity, nullptr);
    quantity->setFocus();
    quantity->selectAll();
    // A minus sign alone cannot be read as a number, so leaving the box must fail.
    QTest::keyClicks(quantity, QStringLiteral("-"));   // typed, but no number

    form->N10->trigger();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheet1);
    EXPECT_EQ(QApplication::focusWidget(), quantity);

    // Corrected, the page changes and the focus moves to its first control.
    quantity->selectAll();
    QTest::keyClicks(quantity, QStringLiteral("12"));
    form->N10->trigger();
    // Still one: the corrected text raises no second message.
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheet3);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_TRUE(form->TabSheet3->isAncestorOf(QApplication::focusWidget()));
}

TEST_F(PageCommands, WithTheFocusOnTheTabRowItStaysThere)
{
    openMainWindow();
    ASSERT_EQ(QApplication::focusWidget(), form->PageControl1->tabBar());
    form->N12->trigger();
    EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheet5);
    EXPECT_EQ(QApplication::focusWidget(), form->PageControl1->tabBar());
    EXPECT_TRUE(boxes.shown.empty());
}

}  // namespace
