/*
 * Two helpers for finding data-aware controls: a checked cast, and a search of the window's tab
 * chain.
 */
#include "ui/data_aware.h"

#include <QWidget>

namespace ui {

DataAwareControl* asDataAware(QWidget* widget)
{
    return dynamic_cast<DataAwareControl*>(widget);
}

QWidget* firstFocusableIn(QWidget* container)
{
    // Starts just past the container and stops when the chain wraps back to it or ends.
    for (QWidget* w = container->nextInFocusChain(); w && w != container; w = w->nextInFocusChain()) {
        if (container->isAncestorOf(w) && w->isEnabled() && w->isVisible() &&
            (w->focusPolicy() & Qt::TabFocus))
            return w;
    }
    return nullptr;
}

}  // namespace ui
