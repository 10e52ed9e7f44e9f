/*
 * Checks the fixed layout of the main window and the about box: window geometry and flags, the
 * three pages and the rectangles they fill, the status-bar panels, the menu captions, and which
 * widget gets focus first. Each test builds its own window on the stack. captionsOf flattens a
 * menu into its captions, with "-" for separators, so a whole menu is compared in one expectation.
 * Heights are derived so that menu, page control and status bar stack exactly within the frame.
 */
#include "tests/platform/ui/app_fixture.h"

#include "ledger_window/about.h"
#include "ledger_window/main.h"

#include <QMenu>
#include <QMenuBar>
#include <QTabBar>

namespace {

using testing_support::AppTest;

// Returns one entry per menu action, with "-" standing in for a separator, in menu order.
std::vector<std::string> captionsOf(const QMenu* menu)
{
    std::vector<std::string> captions;
    for (const QAction* item : menu->actions())
        captions.push_back(item->isSeparator() ? "-" : item->text().toStdString());
    return captions;
}

TEST_F(AppTest, MainWindowFrameHasTheLaidOutPlaceSizeAndBorder)
{
    TForm1 form(nullptr);
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Brivane应用程序"));
    EXPECT_EQ(form.clientSize(), QSize(951, 478));
    EXPECT_EQ(form.pos(), QPoint(144, 389));
    // Equal minimum and maximum sizes mean the window cannot be resized.
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_TRUE(form.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(form.font().pixelSize(), 13);

    // The client area is 478 pixels high, so whatever the frame is taller than that is taken as
    // the menu's height. The page control (459) and status bar (19) then add up to the 478 below
    // it.
    const int menuHeight = form.height() - 478;
    EXPECT_EQ(form.MainMenu1->geometry().bottom() + 1, menuHeight);
    EXPECT_EQ(form.PageControl1->geometry(), QRect(0, menuHeight, 951, 459));
    EXPECT_EQ(form.StatusBar1->geometry(), QRect(0, menuHeight + 459, 951, 19));
}

TEST_F(AppTest, MainWindowHasItsThreePagesWithTheEntryPageActive)
{
    TForm1 form(nullptr);
    ASSERT_EQ(form.PageControl1->count(), 3);
    const std::pair<QWidget*, const char*> pages[] = {
        {form.TabSheet1, "增添记录"}, {form.TabSheet3, "查询信息"}, {form.TabSheet5, "打印数据"}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(form.PageControl1->widget(i), pages[i].first);
        EXPECT_EQ(form.PageControl1->tabText(i).toStdString(), pages[i].second);
    }
    EXPECT_EQ(form.PageControl1->currentWidget(), form.TabSheet1);
}

TEST_F(AppTest, SheetsHaveThePageControlsDisplayAreaAndThePagesFillThem)
{
    TForm1 form(nullptr);
    form.show();
    // Below the tab row, 4 pixels in from the page control's edges.
    const QRect sheet(4, 24, 943, 431);
    EXPECT_LT(form.PageControl1->tabBar()->geometry().bottom(), sheet.top());
    for (QWidget* page : {form.TabSheet1, form.TabSheet3, form.TabSheet5}) {
        form.PageControl1->setCurrentWidget(page);
        // Lets the page control lay out the newly current page before its geometry is read.
        QCoreApplication::processEvents();
        EXPECT_EQ(page->geometry(), QRect(QPoint(0, 0), sheet.size())) << page->objectName().toStdString();
        // Each page fills its parent, and that parent is the sheet rectangle.
        EXPECT_EQ(page->parentWidget()->geometry(), sheet) << page->objectName().toStdString();
    }
    // The query and print pages: the panel fills the sheet, and the search
    // bar and the grid reach its bevel, 2 pixels in, on the right too.
    const std::tuple<QWidget*, QWidget*, QWidget*> pages[] = {{form.Panel8, form.Panel9, form.DBGrid1},
                                                              {form.Panel13, form.Panel14, form.DBGrid3}};
    for (const auto& [panel, bar, grid] : pages) {
        SCOPED_TRACE(panel->objectName().toStdString());
        EXPECT_EQ(panel->geometry(), QRect(QPoint(0, 0), sheet.size()));
        // 943 - 2 x 2 = 939 wide; the grid runs from 50 to 429, that is 431 - 2.
        EXPECT_EQ(bar->geometry(), QRect(2, 2, 939, 39));
        EXPECT_EQ(grid->geometry(), QRect(2, 50, 939, 379));
        EXPECT_EQ(panel->width() - 2, bar->geometry().right() + 1);
    }
}

TEST_F(AppTest, StatusBarHasFiveCentredPanelsTheLastReachingTheEnd)
{
    TForm1 form(nullptr);
    form.show();
    struct Expected {
        int left, width;
        bool raised;
        const char* text;
    };
    // The widths 200 + 150 + 120 + 150 + 331 add up to 951, the window's client width. Each left
    // edge is the sum of the widths before it.
    const Expected expected[] = {{0, 200, false, "Haldrin"},
                                 {200, 150, true, "2003年6月10日"},
                                 {350, 120, false, "当前时间"},
                                 {470, 150, false, ""},
                                 {620, 331, false, ""}};
    const QList<ui::StatusPanel*> panels = form.StatusBar1->panels();
    ASSERT_EQ(panels.size(), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(panels[i]->geometry(), QRect(expected[i].left, 0, expected[i].width, 19));
        // Only panel 1 has a raised edge.
        EXPECT_EQ(panels[i]->raisedEdge(), expected[i].raised);
        EXPECT_EQ(panels[i]->text().toStdString(), expected[i].text);
        EXPECT_EQ(panels[i]->alignment(), Qt::AlignCenter);
    }
    // The status bar keeps the system's status-bar font, not the window's.
    EXPECT_NE(form.StatusBar1->font().pixelSize(), 13);
}

TEST_F(AppTest, MainMenuHasTheExactCaptionsAndNoShortcuts)
{
    TForm1 form(nullptr);
    const QList<QAction*> top = form.MainMenu1->actions();
    ASSERT_EQ(top.size(), 3);
    // Each top-level caption ends in a space; the & marks the mnemonic letter.
    EXPECT_EQ(top[0]->text().toStdString(), "菜单项[&M] ");
    EXPECT_EQ(top[1]->text().toStdString(), "编辑[&E] ");
    EXPECT_EQ(top[2]->text().toStdString(), "帮助[&H] ");
    EXPECT_EQ(captionsOf(form.N1),
              (std::vector<std::string>{"增加数据", "查询信息", "打印数据", "-", "退\u3000\u3000出"}));
    EXPECT_EQ(captionsOf(form.N2), (std::vector<std::string>{"添加记录", "删除记录", "保存记录"}));
    EXPECT_EQ(captionsOf(form.N4), (std::vector<std::string>{"关于..."}));
    for (QMenu* menu : {form.N1, form.N2, form.N4})
        for (const QAction* item : menu->actions())
            EXPECT_TRUE(item->shortcut().isEmpty()) << item->text().toStdString();
}

TEST_F(AppTest, MainWindowFirstFocusIsThePageControlsTabRow)
{
    TForm1 form(nullptr);
    form.show();
    form.activateWindow();
    // Making the window active lets Qt settle focus on the first focusable widget.
    QApplication::setActiveWindow(&form);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), form.PageControl1->tabBar());
}

TEST_F(AppTest, AboutBoxHasTheLaidOutControls)
{
    TAboutBox box(nullptr);
    box.show();
    QApplication::setActiveWindow(&box);
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Ostrel"));
    EXPECT_EQ(box.clientSize(), QSize(298, 213));
    EXPECT_FALSE(box.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(box.Panel1->geometry(), QRect(8, 8, 281, 161));
    EXPECT_EQ(box.ProgramIcon->geometry(), QRect(8, 8, 65, 57));
    EXPECT_TRUE(box.ProgramIcon->stretch());
    // The decoded icon is 32x32 while shown stretched into a 65x57 area.
    EXPECT_EQ(box.ProgramIcon->decoded().size(), QSize(32, 32));
    EXPECT_EQ(box.ProductName->pos(), QPoint(82, 78));
    EXPECT_EQ(box.ProductName->text(), QStringLiteral("Haldrin"));
    EXPECT_EQ(box.ProductName->font().pixelSize(), 14);
    EXPECT_EQ(box.CompanyCaption->pos(), QPoint(8, 80));
    EXPECT_EQ(box.Label1->pos(), QPoint(8, 112));
    EXPECT_EQ(box.Label1->text(), QStringLiteral("网   址："));
    EXPECT_EQ(box.Label2->pos(), QPoint(88, 112));
    EXPECT_EQ(box.OKButton->geometry(), QRect(111, 180, 75, 25));
    EXPECT_EQ(box.OKButton->text(), QStringLiteral("确定"));
    // The OK button holds focus as soon as the box is active.
    EXPECT_EQ(QApplication::focusWidget(), box.OKButton);
}

}  // namespace
