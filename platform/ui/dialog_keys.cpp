/*
 * Gives one window dialog-style Enter and Esc by filtering key presses application-wide, since
 * they reach the focused child rather than the window. The filter object is owned by the window,
 * and it swallows a key only when a button actually took the click.
 */
#include "ui/dialog_keys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>

namespace ui {

namespace {

bool press(QAbstractButton* button)
{
    if (!button || !button->isEnabled() || !button->isVisible())
        return false;
    button->click();
    return true;
}

}  // namespace

DialogKeys::DialogKeys(QWidget* window, QAbstractButton* defaultButton, QAbstractButton* cancelButton)
    : QObject(window), window_(window), defaultButton_(defaultButton), cancelButton_(cancelButton)
{
    qApp->installEventFilter(this);
}

bool DialogKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    // Keys for other windows, or any key while a popup is open, pass through untouched.
    if (widget->window() != window_ || QApplication::activePopupWidget())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
        return false;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        auto* focused = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
        // A focused but disabled button keeps Enter from falling back to the default button.
        if (focused && focused->window() == window_)
            return press(focused);
        return press(defaultButton_);
    }
    case Qt::Key_Escape:
        return press(cancelButton_);
    default:
        return false;
    }
}

}  // namespace ui
