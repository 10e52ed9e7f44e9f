/*
 * A hidden, never-drawn widget that passes on its QTimer's timeout; each change of interval or
 * enabled state restarts the count, and an interval of zero or less stops it.
 */
#include "ui/timer.h"

namespace ui {

Timer::Timer(QWidget* parent) : QWidget(parent)
{
    setVisible(false);
    setAttribute(Qt::WA_DontShowOnScreen);
    timer_.setInterval(1000);
    connect(&timer_, &QTimer::timeout, this, &Timer::timeout);
    restart();
}

void Timer::setInterval(int milliseconds)
{
    timer_.setInterval(milliseconds);
    restart();
}

void Timer::setTimerEnabled(bool enabled)
{
    enabled_ = enabled;
    restart();
}

void Timer::restart()
{
    if (enabled_ && timer_.interval() > 0)
        timer_.start();
    else
        timer_.stop();
}

}  // namespace ui
