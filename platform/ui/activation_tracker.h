#pragma once

#include <QPointer>
#include <QWidget>

namespace ui {

// Where the focus came from when a window of the program became active.
enum class ActivationSource {
    OtherProgram,   // from another program, or the first activation
    ModalWindow,    // a modal window of the program closed or gave it up
    OtherWindow,    // another, non-modal window of the program
    SameWindow,     // the window was active already
};

// Follows which window of the program is active. What matters of the window
// the focus leaves (whether it was modal) is noted while it is active, so a
// window that frees itself as it closes (the report preview) still counts as
// the one the focus came back from.
class ActivationTracker {
public:
    // A window of the program became active; `modal` says whether it is a
    // modal window. Returns, and keeps, where the focus came from.
    ActivationSource activated(const QWidget* window, bool modal);
    // The program lost the focus. When the active window is still showing,
    // the user went to another program; when it was closed, the window the
    // system activates next comes back from it.
    void deactivated();

    ActivationSource lastSource() const { return last_; }

private:
    const QWidget* active_ = nullptr;   // compared only, never used: it may be gone
    QPointer<const QWidget> activeWindow_;
    bool activeIsModal_ = false;
    bool inOtherProgram_ = true;
    ActivationSource last_ = ActivationSource::OtherProgram;
};

}  // namespace ui
