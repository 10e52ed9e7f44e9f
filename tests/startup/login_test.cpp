/*
 * Tests the login window over a ledger file or an in-memory user table: its fixed layout, tab
 * order and focus drawing, the names it lists when created, and how a typed name and password
 * decide between opening the main window, ending the program, or staying for another try. Each
 * test places the store through the StoreTest fixture, creates the data module and the login
 * window, then drives the controls with simulated clicks and keys. Message boxes raised along the
 * way are checked through boxes.shown, and app->terminated() tells whether the program was ended.
 */
#include "tests/startup/store_fixture.h"
#include "tests/platform/ui/focus_rectangle.h"

#include "ledger_window/main.h"

#include <QLineEdit>
#include <QTest>

namespace {

using testing_support::StoreTest;

// Collects every item text in index order, so a test can compare the whole list, order included,
// with a single vector.
std::vector<std::string> listed(const ui::ComboBox* box)
{
    std::vector<std::string> names;
    for (int i = 0; i < box->count(); ++i)
        names.push_back(box->itemText(i).toStdString());
    return names;
}

// Types a name and a password and presses "登录"; reports whether the main
// window came up (it is closed again by its exit command at once).
bool logIn(const QString& name, const QString& password)
{
    bool mainWindowShown = false;
    // The zero-delay timer is armed before the click because a good login enters the main window's
    // modal loop, and the click returns only after that window closes. The timer fires inside that
    // loop, notes the window and triggers N14. On a failed login no TForm1 is the active modal
    // form, so the flag stays false.
    QTimer::singleShot(0, denglu, [&mainWindowShown] {
        if (auto* main = qobject_cast<TForm1*>(ui::Application::instance()->activeModalForm())) {
            mainWindowShown = true;
            main->N14->trigger();
        }
    });
    // Setting the edit text directly lets names that are not in the list, and the empty name, be
    // tried as well.
    denglu->ComboBox1->setEditText(name);
    denglu->MaskEdit1->setText(password);
    QTest::mouseClick(denglu->BitBtn1, Qt::LeftButton);
    return mainWindowShown;
}

TEST_F(StoreTest, LoginWindowHasTheLaidOutControlsAndTabOrder)
{
    placeFixture("tarv_plain.mdb");
    createStoreAndLogin();
    denglu->show();
    QApplication::setActiveWindow(denglu);
    EXPECT_EQ(denglu->windowTitle(), QStringLiteral("登录"));
    EXPECT_EQ(denglu->clientSize(), QSize(243, 162));
    EXPECT_FALSE(denglu->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    // Equal minimum and maximum sizes keep the window at one fixed size.
    EXPECT_EQ(denglu->minimumSize(), denglu->maximumSize());
    struct Placed {
        QWidget* control;
        QRect geometry;
        const char* caption;
    };
    // Geometries are compared in the parent's coordinates. Captions are read through the generic
    // "text" property, so one loop covers both labels and buttons; the edit boxes have no caption
    // to check.
    for (const Placed& p : {Placed{denglu->Label1, {24, 32, 48, 16}, "用户名："},
                            Placed{denglu->ComboBox1, {80, 24, 121, 24}, nullptr},
                            Placed{denglu->Label2, {32, 88, 36, 16}, "密码："},
                            Placed{denglu->MaskEdit1, {80, 80, 121, 24}, nullptr},
                            Placed{denglu->BitBtn1, {32, 128, 75, 25}, "登录"},
                            Placed{denglu->BitBtn2, {136, 128, 75, 25}, "取消"}}) {
        SCOPED_TRACE(p.control->objectName().toStdString());
        EXPECT_EQ(p.control->geometry(), p.geometry);
        if (p.caption) {
            EXPECT_EQ(p.control->property("text").toString().toStdString(), p.caption);
        }
    }
    EXPECT_EQ(denglu->MaskEdit1->echoMode(), QLineEdit::Password);
    EXPECT_EQ(denglu->ComboBox1->maxVisibleItems(), 8);
    // First focus on "登录", then the tab order: "取消", the name box, the password box.
    EXPECT_EQ(QApplication::focusWidget(), denglu->BitBtn1);
    std::vector<QWidget*> order{QApplication::focusWidget()};
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order.push_back(QApplication::focusWidget());
    }
    EXPECT_EQ(order[1], denglu->BitBtn2);
    EXPECT_EQ(order[2]->window(), denglu);
    // An editable combo box may hand the focus to its inner line edit, so either the box itself or
    // any widget inside it is accepted.
    EXPECT_TRUE(order[2] == denglu->ComboBox1 || denglu->ComboBox1->isAncestorOf(order[2]));
    EXPECT_EQ(order[3], denglu->MaskEdit1);
}

TEST_F(StoreTest, TheLoginButtonWithTheFocusShowsTheFocusRectangle)
{
    placeFixture("tarv_plain.mdb");
    createStoreAndLogin();
    denglu->show();
    QApplication::setActiveWindow(denglu);
    struct Step {
        int tabs;   // pressed before the look
        ui::BitBtn* focused;
    };
    // "登录" first, "取消" after one Tab, "登录" again after the Tabs round
    // the name box and the password box.
    for (const Step& step : {Step{0, denglu->BitBtn1}, Step{1, denglu->BitBtn2}, Step{3, denglu->BitBtn1}}) {
        // The focus is not reset between steps, so each step's Tabs count from where the previous
        // step left it: 0, then 1, then 3 more.
        for (int i = 0; i < step.tabs; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), step.focused);
        for (ui::BitBtn* button : {denglu->BitBtn1, denglu->BitBtn2}) {
            SCOPED_TRACE(button->text().toStdString() + " with the focus on " + step.focused->text().toStdString());
            // The focused button must show at least as much ink in its focus row as a dotted focus
            // rectangle gives, and the other button none at all.
            const int ink = testing_support::focusRowInk(button);
            if (button == step.focused)
                EXPECT_GE(ink, testing_support::dottedFocusRowInk(button));
            else
                EXPECT_EQ(ink, 0);
        }
    }
}

TEST_F(StoreTest, CreationListsTheUserNamesInTableOrderAndSelectsTheFirst)
{
    placeFixture("tarv_plain.mdb");
    createStoreAndLogin();
    EXPECT_EQ(listed(denglu->ComboBox1), (std::vector<std::string>{"admin", "Guest", "张三", "nopass"}));
    EXPECT_EQ(denglu->ComboBox1->currentIndex(), 0);
    EXPECT_EQ(denglu->ComboBox1->currentText(), QStringLiteral("admin"));
    EXPECT_TRUE(boxes.shown.empty());
}

// programEnds is true for every listed name, even with a wrong password, and false only for
// "nobody" and the empty name, which match no row in the table.
struct LoginCase {
    const char* name;
    const char* password;
    bool mainWindowShown;
    bool programEnds;
};

class LoginOutcome : public StoreTest, public ::testing::WithParamInterface<LoginCase> {};

TEST_P(LoginOutcome, FollowsTheExactComparison)
{
    placeFixture("tarv_plain.mdb");
    createStoreAndLogin();
    denglu->show();
    const LoginCase& c = GetParam();
    EXPECT_EQ(logIn(QString::fromUtf8(c.name), QString::fromUtf8(c.password)), c.mainWindowShown);
    EXPECT_EQ(app->terminated(), c.programEnds);
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown[0].text.toStdString();
    if (!c.programEnds) {
        // A name not found changes nothing: both texts stay for another try.
        EXPECT_TRUE(denglu->isVisible());
        EXPECT_EQ(denglu->ComboBox1->currentText(), QString::fromUtf8(c.name));
        EXPECT_EQ(denglu->MaskEdit1->text(), QString::fromUtf8(c.password));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Users, LoginOutcome,
    ::testing::Values(LoginCase{"admin", "secret", true, true},
                      LoginCase{"张三", "密码123", true, true},
                      LoginCase{"Guest", "", true, true},          // an empty stored text equals an empty password
                      LoginCase{"admin", "Secret", false, true},   // case counts
                      LoginCase{"admin", "secret ", false, true},  // nothing trimmed
                      LoginCase{"admin", "", false, true},
                      LoginCase{"nopass", "", false, true},        // Null equals no password at all
                      LoginCase{"nobody", "secret", false, false},
                      LoginCase{"", "", false, false}));

TEST_F(StoreTest, ANameNotFoundThenTheRightOneOpensTheMainWindow)
{
    placeFixture("tarv_plain.mdb");
    createStoreAndLogin();
    denglu->show();
    EXPECT_FALSE(logIn(QStringLiteral("nobody"), QStringLiteral("x")));
    EXPECT_FALSE(app->terminated());
    // The earlier failed lookup leaves the window usable, and the program ends only after the
    // second, correct login.
    EXPECT_TRUE(logIn(QStringLiteral("admin"), QStringLiteral("secret")));
    EXPECT_TRUE(app->terminated());
}

TEST_F(StoreTest, CancelAndTheCloseBoxEndTheProgram)
{
    placeFixture("tarv_plain.mdb");
    createStoreAndLogin();
    denglu->show();
    QTest::mouseClick(denglu->BitBtn2, Qt::LeftButton);
    EXPECT_TRUE(app->terminated());
}

TEST_F(StoreTest, ClosingTheLoginWindowEndsTheProgram)
{
    placeFixture("tarv_plain.mdb");
    createStoreAndLogin();
    denglu->show();
    denglu->close();
    EXPECT_TRUE(app->terminated());
}

TEST_F(StoreTest, EnterAtOnceTriesTheFirstNameWithAnEmptyPassword)
{
    placeFixture("tarv_plain.mdb");
    createStoreAndLogin();
    denglu->show();
    QApplication::setActiveWindow(denglu);
    ASSERT_EQ(QApplication::focusWidget(), denglu->BitBtn1);
    // Return on the focused default button presses it with the preselected first name and an empty
    // password box.
    QTest::keyClick(denglu->BitBtn1, Qt::Key_Return);
    // "admin" holds a password that is not empty: the program ends.
    EXPECT_TRUE(app->terminated());
}

TEST_F(StoreTest, EmptyUserTableListsNothingAndEveryLoginDoesNothing)
{
    placeInMemory({});
    createStoreAndLogin();
    EXPECT_EQ(denglu->ComboBox1->count(), 0);
    EXPECT_EQ(denglu->ComboBox1->currentIndex(), -1);
    // With nothing listed, the index stays -1 and the edit keeps the text "ComboBox1". That text
    // is then tried as a name below and still matches no user.
    EXPECT_EQ(denglu->ComboBox1->currentText(), QStringLiteral("ComboBox1"));
    denglu->show();
    EXPECT_FALSE(logIn(QStringLiteral("ComboBox1"), QString()));
    EXPECT_FALSE(logIn(QStringLiteral("admin"), QStringLiteral("secret")));
    EXPECT_FALSE(app->terminated());
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(StoreTest, ANullNameStopsTheListAtItsRowWithTheConversionMessage)
{
    placeInMemory({{QStringLiteral("admin"), QStringLiteral("secret")},
                   {data::Value{}, QStringLiteral("x")},
                   {QStringLiteral("later"), QStringLiteral("pw")}});
    createStoreAndLogin();
    // Reading the Null name raises a conversion error, shown once as a box. The listing stops at
    // that row, so only "admin" is listed, and nothing is selected.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("不能进行变量转换: 类型 (Null) 到 类型 (String)"));
    EXPECT_EQ(listed(denglu->ComboBox1), (std::vector<std::string>{"admin"}));
    EXPECT_EQ(denglu->ComboBox1->currentIndex(), -1);
    EXPECT_EQ(denglu->ComboBox1->currentText(), QStringLiteral("ComboBox1"));
    // A name after the failing row can still be typed.
    denglu->show();
    EXPECT_TRUE(logIn(QStringLiteral("later"), QStringLiteral("pw")));
}

TEST_F(StoreTest, WithoutADatabaseTheLoginFailsOnTheClosedTableAndStays)
{
    createStoreAndLogin();   // no tarv.mdb in the folder
    ASSERT_FALSE(dm2->ADOTable1->active());
    EXPECT_EQ(denglu->ComboBox1->count(), 0);
    EXPECT_EQ(denglu->ComboBox1->currentText(), QStringLiteral("ComboBox1"));
    // Creation over a missing file already shows boxes. They are cleared so that the single box
    // counted comes from the lookup on the closed table.
    boxes.shown.clear();
    denglu->show();
    EXPECT_FALSE(logIn(QStringLiteral("admin"), QStringLiteral("secret")));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("ADOTable1: 无法在关闭的数据集上执行该操作."));
    EXPECT_FALSE(app->terminated());
    EXPECT_TRUE(denglu->isVisible());
}

TEST_F(StoreTest, AutoCompletionKeepsTheTypedCaseAndThatTextIsLookedUp)
{
    placeFixture("tarv_plain.mdb");
    createStoreAndLogin();
    denglu->show();
    denglu->ComboBox1->setEditText(QString());
    denglu->ComboBox1->setFocus();
    QTest::keyClicks(denglu->ComboBox1, QStringLiteral("gu"));
    // Typing "gu" completes to the listed "Guest" but keeps the typed lower case, giving "guest"
    // with the completed part "est" selected.
    EXPECT_EQ(denglu->ComboBox1->currentText(), QStringLiteral("guest"));
    EXPECT_EQ(denglu->ComboBox1->lineEdit()->selectedText(), QStringLiteral("est"));
}

}  // namespace
