#pragma once

namespace ui {
class Application;
}

// The program's start-up: shows the splash picture, creates the data module
// and the login window, pauses a second, removes the splash and runs the
// message loop until the application terminates.
void runTarv(ui::Application& app);
