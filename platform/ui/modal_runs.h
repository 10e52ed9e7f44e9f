#pragma once

#include <QPointer>
#include <QWidget>
#include <vector>

class QEvent;

namespace ui {

class Form;

// The modal runs going on, newest last. A modal run disables the program's
// windows that are showing when it starts and enables them again when it
// ends; a window shown later (a non-modal window opened from the modal one)
// stays usable. A disabled window keeps its look and is still painted, but
// takes no mouse, keyboard or close-box input.
//
// Qt's own modality cannot say this: an application-modal window blocks every
// other window, also those created after it.
class ModalRuns {
public:
    void begin(Form* form);
    void end(Form* form);

    bool isRunning(const Form* form) const;
    bool empty() const { return runs_.empty(); }
    // The newest modal window still running, or nullptr.
    Form* newest() const;
    std::vector<Form*> forms() const;

    // Whether a running modal run disabled this top-level window.
    bool disables(const QWidget* window) const;

    // Whether the event is input for a window that a modal run disabled; such
    // input is dropped (a close request is refused).
    bool swallows(QObject* receiver, QEvent* event) const;

private:
    struct Run {
        Form* form;
        std::vector<QPointer<QWidget>> disabled;
    };
    std::vector<Run> runs_;
};

}  // namespace ui
