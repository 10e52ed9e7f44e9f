#pragma once

class QWidget;

namespace ui {

// Whether a window manager looks after the program's windows on its display
// (stacks, frames and focuses them). Where the program cannot tell, as on a
// window system other than X11, it counts as one.
bool windowManagerRunning();

// A window the user clicks into comes to the front. A window manager does
// that itself; where none runs, the program raises the clicked window.
void raiseClickedWindow(QWidget* window);

}  // namespace ui
