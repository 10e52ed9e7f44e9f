#pragma once

#include <QString>
#include <exception>

class QWidget;

namespace ui {

enum class MessageIcon { None, Error, Warning, Information, Question };

// The buttons a box offers and the answer it returns (one bit each).
enum MessageButton : int {
    ButtonOk = 0x1,
    ButtonCancel = 0x2,
    ButtonYes = 0x4,
    ButtonNo = 0x8,
    ButtonAbort = 0x10,
    ButtonRetry = 0x20,
    ButtonIgnore = 0x40,
};

struct MessageBoxRequest {
    QString caption;
    QString text;
    MessageIcon icon = MessageIcon::None;
    int buttons = ButtonOk;
    // Centred on the screen rather than over the active window.
    bool centredOnScreen = false;
};

// Shows message boxes. The program shows them through the one presenter in
// force; tests put in their own to see what a user would be shown.
class MessagePresenter {
public:
    virtual ~MessagePresenter() = default;
    // Shows the box modally and returns the button pressed.
    virtual int show(const MessageBoxRequest& request) = 0;
};

// The presenter in force: a Qt message box with the Chinese button captions,
// unless another one was installed.
MessagePresenter& messagePresenter();
// Installs a presenter (not owned); nullptr restores the Qt one.
void setMessagePresenter(MessagePresenter* presenter);

int showMessage(const MessageBoxRequest& request);

// The caption of each button as the program shows it.
QString buttonCaption(MessageButton button);

// What the application's default handler shows for a failure: the message
// under the application's title, the error icon and one OK button; a "." is
// added when the message ends in a character that sorts after ".".
void showErrorBox(const QString& message);

// The class name of the exception, as the last-resort box names it.
QString exceptionClassName(const std::exception& failure);

// The message of any failure that reached a handler boundary.
QString exceptionMessage(const std::exception& failure);

}  // namespace ui

namespace ui {

// The last-resort box's text for a failure that ended the program:
// "异常 %s 发生在模块 %s 中的 %p 位置.\n%s%s" with the exception's class name,
// the module's file name, the failure's address within the module, the
// message and a "." unless the message is empty or ends in one.
QString lastResortText(const QString& className, const QString& module, quintptr address,
                       const QString& message);

// Shows the last-resort box ("应用程序错误", error icon) for `failure`.
void showLastResortBox(const std::exception& failure);

}  // namespace ui
