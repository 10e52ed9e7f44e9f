#pragma once

namespace ui {

// The system's default beep, as a rejected keystroke sounds it.
void systemBeep();

// Replaces the sound (tests count beeps with it); nullptr restores the
// platform's. Returns the one replaced.
using BeepSound = void (*)();
BeepSound setBeepSound(BeepSound sound);

}  // namespace ui
