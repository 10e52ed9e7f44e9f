/*
 * Shows message boxes through a replaceable presenter. The default presenter is a QMessageBox with
 * Chinese captions; it turns the requested button bits into push buttons and returns the bit of
 * the button clicked. The default error box and the last-resort box are built on top of it. The
 * last-resort text names the exception's demangled class, the program file and the message.
 */
#include "ui/message_box.h"

#include "ui/application.h"

#include "placement/screen_centring.h"

#include "data/error_display.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace ui {

namespace {

// Sets the order in which requested buttons are added to the box.
constexpr MessageButton allButtons[] = {ButtonOk, ButtonCancel, ButtonYes, ButtonNo,
                                        ButtonAbort, ButtonRetry, ButtonIgnore};

// Ok, Yes and Retry accept, No and Ignore give NoRole, and Cancel, Abort and any other value
// reject.
QMessageBox::ButtonRole roleOf(MessageButton button)
{
    switch (button) {
    case ButtonOk:
    case ButtonYes:
    case ButtonRetry:
        return QMessageBox::AcceptRole;
    case ButtonNo:
    case ButtonIgnore:
        return QMessageBox::NoRole;
    default:
        return QMessageBox::RejectRole;
    }
}

QMessageBox::Icon qtIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Error: return QMessageBox::Critical;
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

class QtMessagePresenter : public MessagePresenter {
public:
    int show(const MessageBoxRequest& request) override
    {
        QMessageBox box(qtIcon(request.icon), request.caption, request.text, QMessageBox::NoButton,
                        QApplication::activeWindow());
        // Plain text, so the message is never read as rich-text markup.
        box.setTextFormat(Qt::PlainText);
        QAbstractButton* escapeButton = nullptr;
        std::vector<std::pair<QAbstractButton*, MessageButton>> made;
        for (MessageButton button : allButtons) {
            if (!(request.buttons & button))
                continue;
            QPushButton* pushButton = box.addButton(buttonCaption(button), roleOf(button));
            made.emplace_back(pushButton, button);
            // The escape button is Cancel when it is offered, otherwise the first button, but it
            // is given to the box only when the box has a single button.
            if (!escapeButton || button == ButtonCancel)
                escapeButton = pushButton;
        }
        if (made.size() == 1)
            box.setEscapeButton(escapeButton);
        if (request.centredOnScreen)
            placement::centreOnScreenWhenShown(&box);
        box.exec();
        for (const auto& [pushButton, button] : made)
            if (box.clickedButton() == pushButton)
                return button;
        // Reached when none of the made buttons was clicked, for example when the box is closed.
        // The result is Cancel if it was offered, else the first button in allButtons order.
        return (request.buttons & ButtonCancel) ? ButtonCancel : made.front().second;
    }
};

QtMessagePresenter qtPresenter;
MessagePresenter* installed = nullptr;

}  // namespace

MessagePresenter& messagePresenter()
{
    // Falls back to the built-in Qt presenter while none is installed.
    return installed ? *installed : qtPresenter;
}

void setMessagePresenter(MessagePresenter* presenter)
{
    installed = presenter;
}

int showMessage(const MessageBoxRequest& request)
{
    return messagePresenter().show(request);
}

QString buttonCaption(MessageButton button)
{
    switch (button) {
    case ButtonOk: return QStringLiteral("确定");
    case ButtonCancel: return QStringLiteral("取消");
    case ButtonYes: return QStringLiteral("是(&Y)");
    case ButtonNo: return QStringLiteral("否(&N)");
    case ButtonAbort: return QStringLiteral("中止(&A)");
    case ButtonRetry: return QStringLiteral("重试(&R)");
    case ButtonIgnore: return QStringLiteral("忽略(&I)");
    }
    return {};
}

void showErrorBox(const QString& message)
{
    showMessage({Application::title(), data::errorBoxText(message), MessageIcon::Error, ButtonOk});
}

QString exceptionClassName(const std::exception& failure)
{
    const char* mangled = typeid(failure).name();
    int status = 0;
    // __cxa_demangle allocates with malloc, so free releases the result. When demangling fails,
    // the mangled name is shown instead.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return QString::fromUtf8(status == 0 && demangled ? demangled.get() : mangled);
}

QString exceptionMessage(const std::exception& failure)
{
    return QString::fromUtf8(failure.what());
}

}  // namespace ui

namespace ui {

QString lastResortText(const QString& className, const QString& module, quintptr address,
                       const QString& message)
{
    // A full stop is added only to a non-empty message that does not already end in one.
    const QString fullStop = !message.isEmpty() && !message.endsWith(u'.') ? QStringLiteral(".") : QString();
    // The address is printed as eight upper-case hexadecimal digits, padded with zeros: 0x1a2b
    // becomes 00001A2B.
    return QStringLiteral("异常 %1 发生在模块 %2 中的 %3 位置.\n%4%5")
        .arg(className, module, QStringLiteral("%1").arg(address, 8, 16, QLatin1Char('0')).toUpper(),
             message, fullStop);
}

void showLastResortBox(const std::exception& failure)
{
    // Only the program's file name, the text after the last slash, is kept. It is empty when no
    // application object exists.
    const QString program = QCoreApplication::instance()
                                ? QCoreApplication::applicationFilePath().section(u'/', -1)
                                : QString();
    // C++ does not say where an exception was raised, so no address is given.
    showMessage({QStringLiteral("应用程序错误"),
                 lastResortText(exceptionClassName(failure), program, 0, exceptionMessage(failure)),
                 MessageIcon::Error, ButtonOk});
}

}  // namespace ui
