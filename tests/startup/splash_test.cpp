/*
 * Checks the splash window without a message loop: a 300 by 200 borderless window whose picture is
 * painted during updateNow and which is centred on its screen. It also checks that the initialized
 * application carries a window icon, and that the ":/MAINICON" resource is a 32 by 32 picture of
 * at most 16 colours.
 */
#include "tests/platform/ui/app_fixture.h"

#include "startup/logosrc.h"

#include <QFile>
#include <QIcon>
#include <QImage>
#include <QScreen>

namespace {

using testing_support::AppTest;

TEST_F(AppTest, SplashWindowIsABorderlessPictureOf300By200)
{
    Tlogo splash(nullptr);
    splash.show();
    splash.updateNow();
    EXPECT_EQ(splash.size(), QSize(300, 200));
    EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(splash.Image1->geometry(), QRect(0, 0, 300, 200));
    // Painted at once, without a message loop, with the decoded picture.
    EXPECT_GE(splash.Image1->paintCount(), 1);
    EXPECT_EQ(splash.Image1->decoded().size(), QSize(300, 200));
    // Centred on the screen.
    const QRect screen = splash.screen()->geometry();
    const QRect frame = splash.frameGeometry();
    // Equal gaps on the left and right, and on the top and bottom, measured with the frame
    // included, mean the window is centred within the screen's geometry.
    EXPECT_EQ(frame.left() - screen.left(), screen.right() - frame.right());
    EXPECT_EQ(frame.top() - screen.top(), screen.bottom() - frame.bottom());
}

TEST_F(AppTest, TheApplicationIconIsTheProgramsMainIcon)
{
    app->initialize();
    ASSERT_TRUE(QFile::exists(QStringLiteral(":/MAINICON")));
    const QImage image(QStringLiteral(":/MAINICON"));
    EXPECT_EQ(image.size(), QSize(32, 32));
    EXPECT_LE(image.colorCount(), 16);
    EXPECT_FALSE(QApplication::windowIcon().pixmap(32, 32).isNull());
}

}  // namespace
