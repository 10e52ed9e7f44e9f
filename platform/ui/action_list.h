#pragma once

#include <QWidget>

namespace ui {

// The action list component of a layout (not visual).
class ActionList : public QWidget {
    Q_OBJECT
public:
    explicit ActionList(QWidget* parent = nullptr);
};

}  // namespace ui
