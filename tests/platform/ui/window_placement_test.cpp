// Windows centred on the screen: the whole frame, to the pixel.

#include "tests/platform/ui/app_fixture.h"
#include "tests/platform/ui/centring.h"

#include "placement/screen_centring.h"
#include "ui/form.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTest>

namespace {

using testing_support::AppTest;

// On failure it prints the offset from centre in pixels, so a one-pixel rounding slip is visible
// in the message.
void expectCentred(const QRect& frame, const QRect& screen)
{
    EXPECT_TRUE(testing_support::isCentred(frame, screen))
        << "off centre by " << testing_support::offCentre(frame, screen).x() << ", "
        << testing_support::offCentre(frame, screen).y();
}

TEST(WindowPlacement, CentredTopLeftSharesTheSpaceEqually)
{
    struct Case {
        QRect screen;
        QSize frame;
        QPoint topLeft;
    };
    // Each top-left is the screen origin plus half the spare space, with halves dropped. For 302 x
    // 221 on 1280 x 1024: (1280 - 302) / 2 = 489, and (1024 - 221) / 2 = 401.5 gives 401. A frame
    // larger than the screen gives a negative offset: (800 - 900) / 2 = -50.
    const Case cases[] = {
        {{0, 0, 1280, 1024}, {300, 200}, {490, 412}},   // the splash
        {{0, 0, 1280, 1024}, {302, 221}, {489, 401}},   // a framed 300 x 200 client
        {{0, 0, 1024, 768}, {243, 162}, {390, 303}},
        {{1280, 0, 1920, 1080}, {500, 500}, {1990, 290}}, // a second screen
        {{0, 0, 800, 600}, {900, 700}, {-50, -50}},       // larger than the screen
    };
    for (const Case& c : cases) {
        EXPECT_EQ(placement::centredTopLeft(c.screen, c.frame), c.topLeft) << c.frame.width() << "x" << c.frame.height();
        expectCentred(QRect(placement::centredTopLeft(c.screen, c.frame), c.frame), c.screen);
    }
}

TEST_F(AppTest, AWindowCentredOnTheScreenIsCentredEachTimeItIsShown)
{
    testing_support::CentredForm form;
    form.show();
    expectCentred(form.frameGeometry(), form.screen()->geometry());
    form.hide();
    // Moving the hidden form away checks that centring is applied again on every show, not only
    // the first.
    form.move(3, 5);
    form.show();
    expectCentred(form.frameGeometry(), form.screen()->geometry());
}

TEST_F(AppTest, AMessageBoxAskedToBeCentredOnTheScreenIsNotPlacedOverItsWindow)
{
    // With no presenter, showMessage opens a real QMessageBox, which the loop callback can then
    // find and click.
    ui::setMessagePresenter(nullptr);  // the real box
    QWidget window;
    window.setGeometry(10, 10, 200, 120);
    window.show();

    for (bool onScreen : {true, false}) {
        window.activateWindow();
        // Each pass activates the window again, since the previous box took activation while it
        // was shown.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QRect boxFrame;
        whenLoopRuns([&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;  // no box showing: boxFrame stays empty
            boxFrame = box->frameGeometry();
            box->buttons().front()->click();
        });
        ui::showMessage(testing_support::deleteQuestion(onScreen));
        // An empty frame means the callback ran while no modal box was showing.
        ASSERT_FALSE(boxFrame.isNull());
        if (onScreen) {
            expectCentred(boxFrame, window.screen()->geometry());
        } else {
            // Qt's own place for a box: centred over the window it belongs to.
            EXPECT_LE((boxFrame.center() - window.frameGeometry().center()).manhattanLength(), 2);
        }
    }
}

}  // namespace
