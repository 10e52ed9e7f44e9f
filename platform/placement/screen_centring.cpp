#include "placement/screen_centring.h"

#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace placement {

QPoint centredTopLeft(const QRect& screen, const QSize& frame)
{
    return {screen.x() + (screen.width() - frame.width()) / 2,
            screen.y() + (screen.height() - frame.height()) / 2};
}

namespace {

// How often, and how long, a shown window looks for the frame a window
// manager puts round it. The manager tells the window nothing when it does,
// and the client area need not move.
constexpr int kFrameCheckMs = 20;
constexpr int kFrameWaitMs = 3000;

class ScreenCentring : public QObject {
public:
    explicit ScreenCentring(QWidget* window) : QObject(window), window_(window)
    {
        frameCheck_.setInterval(kFrameCheckMs);
        connect(&frameCheck_, &QTimer::timeout, this, [this] {
            checksLeft_ -= 1;
            if (framed() || checksLeft_ <= 0)
                centreFramedWindow();
        });
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != window_)
            return false;
        switch (event->type()) {
        case QEvent::Show:
            // Our own show, not a restore from the task bar.
            if (!event->spontaneous()) {
                centre();
                checksLeft_ = kFrameWaitMs / kFrameCheckMs;
                frameCheck_.start();
            }
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowActivate:
            if (frameCheck_.isActive() && framed())
                centreFramedWindow();
            break;
        case QEvent::Hide:
            frameCheck_.stop();
            break;
        default:
            break;
        }
        return false;
    }

private:
    bool framed() const { return window_->frameGeometry().size() != window_->size(); }

    void centreFramedWindow()
    {
        frameCheck_.stop();
        centre();
    }

    void centre()
    {
        const QScreen* screen = window_->screen();
        if (!screen)
            return;
        const QPoint target = centredTopLeft(screen->geometry(), window_->frameGeometry().size());
        if (window_->frameGeometry().topLeft() != target)
            window_->move(target);  // a window's position is that of its frame
    }

    QWidget* window_;
    QTimer frameCheck_;
    int checksLeft_ = 0;
};

}  // namespace

void centreOnScreenWhenShown(QWidget* window)
{
    window->installEventFilter(new ScreenCentring(window));
}

}  // namespace placement
