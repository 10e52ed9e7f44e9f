#include "ui/modal_runs.h"

#include "ui/form.h"

#include <QApplication>
#include <QEvent>
#include <QWindow>
#include <algorithm>

namespace ui {

namespace {

// Windows that a modal run leaves alone: menus, combo lists and tool tips
// belong to whichever window opened them.
bool canBeDisabled(const QWidget* window)
{
    switch (window->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::Desktop:
        return false;
    default:
        return window->isVisible();
    }
}

bool isInput(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    case QEvent::Close:
        return event->spontaneous();   // the close box; the program may still close it
    default:
        return false;
    }
}

// The top-level widget that an event for `receiver` is meant for: the
// receiver's own window, the widget of a system window, or the window of the
// widget that owns a shortcut or an action.
const QWidget* windowOf(const QObject* receiver)
{
    if (receiver->isWindowType()) {
        for (const QWidget* top : QApplication::topLevelWidgets())
            if (top->windowHandle() == receiver)
                return top;
        return nullptr;
    }
    for (const QObject* object = receiver; object; object = object->parent())
        if (object->isWidgetType())
            return static_cast<const QWidget*>(object)->window();
    return nullptr;
}

}  // namespace

void ModalRuns::begin(Form* form)
{
    Run run{form, {}};
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != form && canBeDisabled(window))
            run.disabled.emplace_back(window);
    runs_.push_back(std::move(run));
}

void ModalRuns::end(Form* form)
{
    std::erase_if(runs_, [form](const Run& run) { return run.form == form; });
}

bool ModalRuns::isRunning(const Form* form) const
{
    return std::any_of(runs_.begin(), runs_.end(), [form](const Run& run) { return run.form == form; });
}

Form* ModalRuns::newest() const
{
    return runs_.empty() ? nullptr : runs_.back().form;
}

std::vector<Form*> ModalRuns::forms() const
{
    std::vector<Form*> forms;
    for (const Run& run : runs_)
        forms.push_back(run.form);
    return forms;
}

bool ModalRuns::disables(const QWidget* window) const
{
    for (const Run& run : runs_)
        for (const QPointer<QWidget>& disabled : run.disabled)
            if (disabled.data() == window)
                return true;
    return false;
}

bool ModalRuns::swallows(QObject* receiver, QEvent* event) const
{
    if (runs_.empty() || !isInput(event))
        return false;
    const QWidget* window = windowOf(receiver);
    if (!window || !disables(window))
        return false;
    // An accepted shortcut override keeps the window's shortcuts from firing;
    // an ignored close request leaves the window open.
    if (event->type() == QEvent::ShortcutOverride)
        event->accept();
    else
        event->ignore();
    return true;
}

}  // namespace ui
