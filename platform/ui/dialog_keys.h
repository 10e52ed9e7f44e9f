#pragma once

#include <QObject>
#include <QPointer>

class QAbstractButton;
class QWidget;

namespace ui {

// The dialog keys of a window: Enter presses the default button unless
// another button has the focus (then that one), Esc presses the cancel
// button; neither with Shift, Ctrl or Alt held, and neither while a popup
// (a dropped-down combo list, a menu) has them.
class DialogKeys : public QObject {
    Q_OBJECT
public:
    DialogKeys(QWidget* window, QAbstractButton* defaultButton, QAbstractButton* cancelButton);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    QPointer<QAbstractButton> defaultButton_;
    QPointer<QAbstractButton> cancelButton_;
};

}  // namespace ui
