// The splash under a window manager: the manager maps the window in its own
// time after it is shown, and no message loop runs during start-up, so the
// picture must be on the screen when the start-up's paint returns. Runs under
// tests/platform/ui/under_window_manager.sh.

#include "startup/logosrc.h"
#include "placement/screen_centring.h"

#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QThread>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// The share of pixels of `shown` within a small tolerance of `picture`'s.
double shareLike(const QImage& shown, const QImage& picture)
{
    const QImage a = shown.convertToFormat(QImage::Format_RGB32);
    const QImage b = picture.convertToFormat(QImage::Format_RGB32);
    if (a.size() != b.size())
        return 0;
    long alike = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int diff = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                       std::abs(qBlue(p) - qBlue(q))});
            alike += diff <= 8;
        }
    }
    return double(alike) / (a.width() * a.height());
}

TEST(SplashOnScreen, ThePictureIsOnTheScreenWhenThePaintReturns)
{
    Tlogo splash(nullptr);
    splash.show();
    splash.updateNow();
    // No message is handled from here on, as during start-up, so the window
    // may not know yet where the manager put it: look where it belongs, in
    // the middle of the screen, straight on the display.
    const QRect shownAt(placement::centredTopLeft(splash.screen()->geometry(), splash.size()), splash.size());
    const auto expectPictureShown = [&](const char* when) {
        const QImage shown =
            splash.screen()->grabWindow(0, shownAt.x(), shownAt.y(), shownAt.width(), shownAt.height()).toImage();
        EXPECT_GE(shareLike(shown, splash.Image1->decoded()), 0.99)
            << "the screen at " << shownAt.x() << ", " << shownAt.y() << " does not show the splash picture "
            << when;
    };
    expectPictureShown("after the paint");
    // And it stays through the start-up's pause, which handles no message.
    QThread::msleep(1000);
    expectPictureShown("after the pause");
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
