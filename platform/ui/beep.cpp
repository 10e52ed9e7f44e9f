/*
 * Plays the beep through a replaceable function pointer, or Qt's own beep when none is installed.
 */
#include "ui/beep.h"

#include <QApplication>

namespace ui {

namespace {
BeepSound installedSound = nullptr;
}

void systemBeep()
{
    if (installedSound)
        installedSound();
    else
        QApplication::beep();
}

BeepSound setBeepSound(BeepSound sound)
{
    BeepSound previous = installedSound;
    installedSound = sound;
    return previous;
}

}  // namespace ui
