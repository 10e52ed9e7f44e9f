#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <map>

class QEventLoop;

namespace ui {

enum class ModalResult { None = 0, Ok = 1, Cancel = 2 };

// A window built from its layout. The derived class sets the layout up,
// registers its handler methods by name (its method table) and calls
// bindLayout(), which gives every event the layout names to the method of
// that name and then runs the creation handler.
//
// Window settings the layout gives as dynamic properties of the form:
//   borderStyle   "single" (fixed, title bar), "dialog" (fixed, close box only),
//                 "none" (borderless, no taskbar entry)
//   minimizeBox   bool, with "single"
//   position      "screenCenter" or "designed" (with designedLeft, designedTop)
//   OnCreate, OnActivate   handler names
// and of any component: OnClick, OnTimer, OnMouseUp; fontHeight (pixels).
class Form : public QWidget {
    Q_OBJECT
public:
    using Handler = std::function<void()>;

    explicit Form(QWidget* owner = nullptr);

    // Shows the window modally: the program's windows that are showing now
    // take no input until the modal result is set (a button with one, the
    // close box, or a terminate request, which gives Cancel); a window opened
    // meanwhile is not held up. Hides the window, gives the focus back to the
    // window that had it, and returns the result.
    ModalResult showModal();
    void setModalResult(ModalResult result);
    ModalResult modalResult() const { return modalResult_; }

    // Paints the window's pending changes now, without a message loop: once
    // the window system shows a window just shown (waiting for that a short
    // while, handling no input), so that the picture is on screen on return.
    void updateNow();

    // The client area as laid out (below the menu bar, if there is one).
    QSize clientSize() const;

    // Runs a handler of the method table by name, as an event would.
    void runHandler(const QString& name);
    bool hasHandler(const QString& name) const { return handlers_.count(name) > 0; }

protected:
    void registerHandler(const QString& name, Handler handler);
    void bindLayout();

    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void applyWindowSettings();
    void applyFontHeights();
    void adoptMenuBar();
    void bindEvents();
    void bindEvent(QObject* component, const char* eventProperty);
    void runCreationHandler();
    bool activationCounts() const;

    std::map<QString, Handler> handlers_;
    ModalResult modalResult_ = ModalResult::None;
    QEventLoop* modalLoop_ = nullptr;
    bool activatedBefore_ = false;
    int menuBarHeight_ = 0;
};

}  // namespace ui
