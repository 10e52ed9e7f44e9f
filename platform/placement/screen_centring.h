#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace placement {

// Where a window frame of `frame` size stands centred on `screen`: the space
// left over is shared equally, the odd pixel going right and down.
QPoint centredTopLeft(const QRect& screen, const QSize& frame);

// Keeps `window` centred on its screen each time it is shown: the whole
// framed window, not only its client area. Under a window manager the frame
// is only known once the manager has put it round the window, so the window
// is centred again then.
void centreOnScreenWhenShown(QWidget* window);

}  // namespace placement
