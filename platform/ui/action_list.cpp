#include "action_list.h"

namespace ui {

ActionList::ActionList(QWidget* parent) : QWidget(parent)
{
    setVisible(false);
    setAttribute(Qt::WA_DontShowOnScreen);
}

}  // namespace ui
