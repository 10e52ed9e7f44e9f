/*
 * Tests the main window's behaviour: the status-bar clock, the page commands, the exit command,
 * and the about box run modally over the window. The clock tests pin the time with FixedClock and
 * drive the timer by hand: either by emitting its timeout or by calling Timer1Timer directly.
 * closeAboutBox queues a zero-delay timer that fires inside the modal loop started by N5Click.
 * That timer finds the active modal box, applies a closing action and records the resulting modal
 * result. The first test changes the long time format and puts the Chinese PRC settings back at
 * its end.
 */
#include "tests/platform/ui/app_fixture.h"
#include "tests/support/fixed_clock.h"

#include "ledger_window/about.h"
#include "ledger_window/main.h"

#include "data/regional_settings.h"

#include <QDate>
#include <QRegularExpression>
#include <QTabBar>
#include <QTest>

namespace {

using testing_support::AppTest;

TEST_F(AppTest, ClockPanelsAreEmptyUntilTheFirstTickThenShowTimeAndDate)
{
    data::RegionalSettings settings = data::RegionalSettings::chinesePrc();
    // A two-digit hour format, so 9:05:07 is expected as 09:05:07.
    settings.longTimeFormat = QStringLiteral("HH:mm:ss");
    data::setRegionalSettings(settings);
    testing_support::FixedClock clock(QDateTime(QDate(2003, 6, 10), QTime(9, 5, 7)));
    TForm1 form(nullptr);
    // Both clock panels stay empty until the timer has fired at least once.
    EXPECT_EQ(form.StatusBar1->panel(3)->text(), QString());
    EXPECT_EQ(form.StatusBar1->panel(4)->text(), QString());

    // The timer's first tick comes one interval after the window is built.
    EXPECT_TRUE(form.Timer1->timerEnabled());
    EXPECT_EQ(form.Timer1->interval(), 1000);
    // Emitting the timeout stands in for the first tick without waiting a second.
    emit form.Timer1->timeout();
    EXPECT_EQ(form.StatusBar1->panel(3)->text(), QStringLiteral("09:05:07"));
    EXPECT_EQ(form.StatusBar1->panel(4)->text(), QStringLiteral("2003年06月10日"));
    // Restores the default settings that other tests in this fixture rely on.
    data::setRegionalSettings(data::RegionalSettings::chinesePrc());
}

TEST_F(AppTest, ClockRedrawsThePanelsOnlyWhenTheirTextChanges)
{
    testing_support::FixedClock clock(QDateTime(QDate(2003, 6, 10), QTime(23, 59, 58)));
    TForm1 form(nullptr);
    // With the timer stopped, only the direct Timer1Timer calls below update the panels.
    form.Timer1->setTimerEnabled(false);
    form.Timer1Timer();
    // The second call sees the same time and date, so neither redraw count rises.
    form.Timer1Timer();
    // Two ticks within a second: each panel changed once.
    EXPECT_EQ(form.StatusBar1->panel(4)->redrawCount(), 1);
    EXPECT_EQ(form.StatusBar1->panel(3)->redrawCount(), 1);
    // Past midnight both change.
    clock.set(QDateTime(QDate(2003, 6, 11), QTime(0, 0, 1)));
    form.Timer1Timer();
    EXPECT_EQ(form.StatusBar1->panel(4)->redrawCount(), 2);
    EXPECT_EQ(form.StatusBar1->panel(3)->redrawCount(), 2);
    EXPECT_EQ(form.StatusBar1->panel(4)->text(), QStringLiteral("2003年06月11日"));
    // Panel 1 keeps the fixed date it was laid out with; the tick does not update it.
    EXPECT_EQ(form.StatusBar1->panel(1)->text(), QStringLiteral("2003年6月10日"));
}

TEST_F(AppTest, PageCommandsShowTheirPages)
{
    TForm1 form(nullptr);
    form.show();
    // N10 shows TabSheet3, N12 shows TabSheet5, and N8 shows TabSheet1.
    form.N10Click();
    EXPECT_EQ(form.PageControl1->currentWidget(), form.TabSheet3);
    form.N12Click();
    EXPECT_EQ(form.PageControl1->currentWidget(), form.TabSheet5);
    form.N8Click();
    EXPECT_EQ(form.PageControl1->currentWidget(), form.TabSheet1);
}

TEST_F(AppTest, ExitCommandEndsTheMainWindowsModalRunAndTerminates)
{
    // Allocated on the heap and deleted by hand once its modal run has returned.
    auto* form = new TForm1(nullptr);
    // The exit command is triggered only once the modal loop is running.
    whenLoopRuns([form] { form->N14->trigger(); });
    // Exit ends the modal run with Cancel, marks the application as terminated and asks no
    // question.
    EXPECT_EQ(form->showModal(), ui::ModalResult::Cancel);
    EXPECT_TRUE(app->terminated());
    EXPECT_TRUE(boxes.shown.empty());   // no question asked
    delete form;
}

// Runs the about command and closes the box that it shows with `close`.
ui::ModalResult closeAboutBox(TForm1& form, const std::function<void(TAboutBox&)>& close,
                              std::vector<TAboutBox*>* seen = nullptr)
{
    ui::ModalResult result = ui::ModalResult::None;
    // Delay 0 means the lambda runs once N5Click's modal loop processes events, while the box is
    // still up; result is therefore set before N5Click returns.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<TAboutBox*>(ui::Application::instance()->activeModalForm());
        ASSERT_NE(box, nullptr);
        if (seen)
            seen->push_back(box);
        // Makes the box the active window, so the simulated keys reach it.
        QApplication::setActiveWindow(box);
        close(*box);
        // A key that does not close the box leaves it up; end the wait.
        result = box->modalResult();
        if (result == ui::ModalResult::None)
            box->setModalResult(ui::ModalResult::Cancel);
    });
    form.N5Click();
    return result;
}

TEST_F(AppTest, AboutBoxClosesWithEnterOrOkAndIgnoresEsc)
{
    TForm1 form(nullptr);
    form.show();
    std::vector<TAboutBox*> boxesSeen;
    auto pressEnter = [](TAboutBox& box) { QTest::keyClick(box.OKButton, Qt::Key_Return); };
    auto clickOk = [](TAboutBox& box) { QTest::mouseClick(box.OKButton, Qt::LeftButton); };
    auto pressEsc = [](TAboutBox& box) { QTest::keyClick(box.OKButton, Qt::Key_Escape); };
    auto closeBox = [](TAboutBox& box) { box.close(); };

    EXPECT_EQ(closeAboutBox(form, pressEnter, &boxesSeen), ui::ModalResult::Ok);
    EXPECT_EQ(closeAboutBox(form, clickOk, &boxesSeen), ui::ModalResult::Ok);
    // Esc is ignored: the box reports None until the helper closes it.
    EXPECT_EQ(closeAboutBox(form, pressEsc, &boxesSeen), ui::ModalResult::None);
    // Closing the window without a button gives Cancel.
    EXPECT_EQ(closeAboutBox(form, closeBox, &boxesSeen), ui::ModalResult::Cancel);
    ASSERT_EQ(boxesSeen.size(), 4u);
    EXPECT_NE(boxesSeen[0], boxesSeen[1]);   // a fresh box on every use
    // The about box leaves the current page unchanged.
    EXPECT_EQ(form.PageControl1->currentWidget(), form.TabSheet1);
}

TEST_F(AppTest, TheAboutBoxHoldsUpTheMainWindowUntilItCloses)
{
    TForm1 form(nullptr);
    form.show();
    QTabBar* tabs = form.PageControl1->tabBar();
    // Tab index 2 is the print page.
    auto clickPrintTab = [tabs] { QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center()); };
    closeAboutBox(form, [&](TAboutBox& box) {
        // While the box is up, the main window is disabled and a click on a tab does not switch
        // pages.
        EXPECT_TRUE(ui::Application::instance()->isDisabled(&form));
        clickPrintTab();
        EXPECT_EQ(form.PageControl1->currentWidget(), form.TabSheet1);
        box.close();
    });
    EXPECT_FALSE(ui::Application::instance()->isDisabled(&form));
    clickPrintTab();
    // Once the box has closed, the same click reaches the tab bar.
    EXPECT_EQ(form.PageControl1->currentWidget(), form.TabSheet5);
}

TEST_F(AppTest, TheClockKeepsRunningWhileTheAboutBoxIsOpen)
{
    TForm1 form(nullptr);
    form.show();
    QString timeUnderTheBox;
    // 1300 ms is longer than the clock's 1000 ms interval, so at least one tick falls while the
    // box is modal.
    QTimer::singleShot(1300, [&form, &timeUnderTheBox] {
        timeUnderTheBox = form.StatusBar1->panel(3)->text();
        if (auto* box = qobject_cast<TAboutBox*>(ui::Application::instance()->activeModalForm()))
            box->close();
    });
    form.N5Click();
    EXPECT_FALSE(timeUnderTheBox.isEmpty());
}

}  // namespace
