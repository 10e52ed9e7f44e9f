#include "tests/startup/store_fixture.h"

#include "startup/logosrc.h"
#include "startup/tarv_program.h"

#include <QFile>
#include <QTest>

namespace {

using testing_support::StoreTest;

// What stood on screen when a message box came up during start-up.
struct Moment {
    QString text;
    bool splashShowingPainted;
    bool storeExists;
    bool loginExists;
};

class StartupSequence : public StoreTest {
protected:
    void recordMoments()
    {
        boxes.onShow = [this](const ui::MessageBoxRequest& request) {
            moments.push_back({request.text, logo && logo->isVisible() && logo->Image1->paintCount() > 0,
                               dm2 != nullptr, denglu != nullptr});
        };
    }
    // Presses "取消" once the message loop shows the login window (a timer
    // only fires in a message loop, which start-up runs from its last step).
    void cancelWhenLoginShows()
    {
        QTimer::singleShot(300, app.get(), [this] {
            loginShownByTheLoop = denglu && denglu->isVisible();
            splashGone = logo == nullptr;
            QTest::mouseClick(denglu->BitBtn2, Qt::LeftButton);
        });
    }

    std::vector<Moment> moments;
    bool loginShownByTheLoop = false;
    bool splashGone = false;
};

TEST_F(StartupSequence, ABrokenDatabaseIsReportedWhileTheSplashIsUpThenTheLoginShows)
{
    QFile broken(folder.filePath(QStringLiteral("tarv.mdb")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write(QByteArray(4096, 'x'));   // not a database
    broken.close();
    recordMoments();
    cancelWhenLoginShows();
    runTarv(*app);

    ASSERT_GE(moments.size(), 2u);
    for (const Moment& moment : moments) {
        SCOPED_TRACE(moment.text.toStdString());
        EXPECT_TRUE(moment.splashShowingPainted);
    }
    // The store's boxes come before the login window exists; the login's own
    // box (its user table is closed) comes while it is being created.
    EXPECT_FALSE(moments.front().loginExists);
    EXPECT_TRUE(moments.front().storeExists);   // dm2 names the module while it loads
    // Creating the login opens the user table once more: the same failure again.
    EXPECT_TRUE(moments.back().loginExists);
    EXPECT_EQ(moments.back().text, moments.front().text);

    EXPECT_TRUE(loginShownByTheLoop);
    EXPECT_TRUE(splashGone);
    EXPECT_EQ(app->mainForm(), denglu);
    EXPECT_TRUE(app->terminated());
}

TEST_F(StartupSequence, OverAGoodDatabaseTheLoginListsTheUsersFromTheStore)
{
    placeFixture("tarv_plain.mdb");
    recordMoments();
    cancelWhenLoginShows();
    runTarv(*app);
    EXPECT_TRUE(moments.empty());
    EXPECT_TRUE(loginShownByTheLoop);
    EXPECT_EQ(denglu->ComboBox1->count(), 4);
    EXPECT_EQ(app->mainForm(), denglu);   // the splash was made first, yet is not the main window
}

}  // namespace
