/*
 * Works out where each activation's focus came from, using the window noted as active, its modal
 * flag, and whether the program lost focus while that window still showed.
 */
#include "ui/activation_tracker.h"

namespace ui {

ActivationSource ActivationTracker::activated(const QWidget* window, bool modal)
{
    if (inOtherProgram_ || !active_)
        last_ = ActivationSource::OtherProgram;
    else if (active_ == window)
        last_ = ActivationSource::SameWindow;
    else
        last_ = activeIsModal_ ? ActivationSource::ModalWindow : ActivationSource::OtherWindow;
    // Re-activating the same window keeps its modal flag.
    if (last_ != ActivationSource::SameWindow)
        activeIsModal_ = modal;
    active_ = window;
    activeWindow_ = window;
    inOtherProgram_ = false;
    return last_;
}

void ActivationTracker::deactivated()
{
    if (activeWindow_ && activeWindow_->isVisible())
        inOtherProgram_ = true;
}

}  // namespace ui
