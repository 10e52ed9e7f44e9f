#pragma once

// Checks shared by the placement tests, on the offscreen platform and under
// a real window manager.

#include "ui/form.h"
#include "ui/message_box.h"

#include <QRect>
#include <QString>

namespace testing_support {

// How far a frame is from the centre of the screen: the gap right of it less
// the gap left of it, and the gap below less the gap above. A centred window
// gives 0 or 1 (the odd pixel goes right and down).
inline QPoint offCentre(const QRect& frame, const QRect& screen)
{
    return {(screen.right() - frame.right()) - (frame.left() - screen.left()),
            (screen.bottom() - frame.bottom()) - (frame.top() - screen.top())};
}

inline bool isCentred(const QRect& frame, const QRect& screen)
{
    const QPoint off = offCentre(frame, screen);
    return (off.x() == 0 || off.x() == 1) && (off.y() == 0 || off.y() == 1);
}

// The grids' delete question.
inline ui::MessageBoxRequest deleteQuestion(bool centredOnScreen)
{
    ui::MessageBoxRequest request{QStringLiteral("确认"), QStringLiteral("删除当前记录吗?"),
                                  ui::MessageIcon::Question, ui::ButtonOk | ui::ButtonCancel};
    request.centredOnScreen = centredOnScreen;
    return request;
}

// A window that the layout asks to be centred on the screen, its client
// area as large as the login window's.
class CentredForm : public ui::Form {
public:
    CentredForm()
    {
        setObjectName(QStringLiteral("centred"));
        setProperty("position", QStringLiteral("screenCenter"));
        resize(243, 162);
        bindLayout();
    }
};

}  // namespace testing_support
