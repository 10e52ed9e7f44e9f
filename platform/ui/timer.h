#pragma once

#include <QTimer>
#include <QWidget>

namespace ui {

// The timer component of a layout: not visual; fires every `interval` ms
// while enabled, from the moment its window is built. Its ticks are handled
// by whichever message loop runs, so they go on under modal windows.
class Timer : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int interval READ interval WRITE setInterval)
    Q_PROPERTY(bool timerEnabled READ timerEnabled WRITE setTimerEnabled)
public:
    explicit Timer(QWidget* parent = nullptr);

    int interval() const { return timer_.interval(); }
    void setInterval(int milliseconds);
    bool timerEnabled() const { return enabled_; }
    void setTimerEnabled(bool enabled);

signals:
    void timeout();

private:
    void restart();

    QTimer timer_;
    bool enabled_ = true;
};

}  // namespace ui
