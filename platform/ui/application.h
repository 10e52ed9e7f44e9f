#pragma once

#include "ui/activation_tracker.h"
#include "ui/modal_runs.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <exception>
#include <functional>
#include <new>
#include <type_traits>
#include <vector>

class QEventLoop;

namespace ui {

class Form;

// How the program was asked to show its first window.
enum class ShowState { Normal, Maximized, MinimizedNoActivate };

// The application object: owns the data module and the top windows created
// through it, makes the first window so created the main window, runs the
// message loop until termination is requested, and shows any failure that
// reaches a handler in the error box.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    ~Application() override;

    // The one application object, or nullptr before it exists.
    static Application* instance();
    // The title of the taskbar entry and the error boxes (never set by the
    // program, so the platform's default from the program file's name).
    static QString title();

    // Prepares what the windows and the data layer need before the first
    // window exists: the layout faces, the regional settings, the error box
    // for failures that the data layer shows, and the icon MAINICON.
    void initialize();

    // Allocates an object of class T, stores it in `reference` before its
    // construction begins, constructs it owned by the application, and makes
    // the first window created this way the main window. A failed
    // construction clears `reference` and passes the failure on.
    template <class T, class... Args>
    void createForm(T*& reference, Args&&... args);

    Form* mainForm() const { return mainForm_; }
    void setStartupShowState(ShowState state) { showState_ = state; }

    // Shows the main window with the start-up show state and handles
    // messages until termination is requested.
    void run();
    // Ends the message loop once control returns to it; a running modal loop
    // ends as if cancelled.
    void terminate();
    bool terminated() const { return terminated_; }

    // The default handler: shows the failure in the error box; the caller
    // goes on where it caught it.
    void handleException(const std::exception& failure);

    // Modal runs (Form::showModal) register themselves: they disable the
    // windows showing when they begin until they end, and a terminate
    // request ends them.
    void beginModalRun(Form* form);
    void endModalRun(Form* form);
    bool isModal(const Form* form) const { return modalRuns_.isRunning(form); }
    // The newest modal window still running, or nullptr.
    Form* activeModalForm() const { return modalRuns_.newest(); }
    // Whether a running modal run has disabled this top-level window.
    bool isDisabled(const QWidget* window) const { return modalRuns_.disables(window); }

    // Where the focus came from when the window now active became active.
    ActivationSource activationSource() const { return activations_.lastSource(); }

    bool notify(QObject* receiver, QEvent* event) override;

protected:
    bool event(QEvent* event) override;

private:
    void own(std::function<void()> destroy) { owned_.push_back(std::move(destroy)); }
    void makeMainForm(QObject* created);
    void trackActiveWindow(QWidget* activated);
    void returnToModalWindow();

    std::vector<std::function<void()>> owned_;   // destroyed newest first
    Form* mainForm_ = nullptr;
    QEventLoop* loop_ = nullptr;
    ModalRuns modalRuns_;
    bool terminated_ = false;
    ShowState showState_ = ShowState::Normal;
    ActivationTracker activations_;
};

// Runs `body`, sending any failure to the application's default handler.
// Every handler bound to an event of a window runs through this.
void runGuarded(const std::function<void()>& body);

template <class T, class... Args>
void Application::createForm(T*& reference, Args&&... args)
{
    void* storage = ::operator new(sizeof(T));
    reference = static_cast<T*>(storage);
    try {
        ::new (storage) T(std::forward<Args>(args)...);
    } catch (...) {
        ::operator delete(storage);
        reference = nullptr;
        throw;
    }
    T* created = reference;
    own([created, &reference] {
        delete created;
        if (reference == created)
            reference = nullptr;
    });
    if constexpr (std::is_base_of_v<QObject, T>)
        makeMainForm(created);
}

}  // namespace ui
