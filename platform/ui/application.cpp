#include "ui/application.h"

#include "ui/app_title.h"
#include "ui/form.h"
#include "ui/font_substitution.h"
#include "ui/message_box.h"
#include "ui/window_stacking.h"

#include "data/error_display.h"
#include "data/regional_settings.h"

#include <QEventLoop>
#include <QIcon>

namespace ui {

namespace {
Application* theApplication = nullptr;
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    theApplication = this;
    // The program ends by its terminate request only, not when a window closes.
    setQuitOnLastWindowClosed(false);
}

Application::~Application()
{
    if (theApplication == this)
        data::installErrorDisplay(nullptr);
    for (auto it = owned_.rbegin(); it != owned_.rend(); ++it)
        (*it)();
    owned_.clear();
    theApplication = nullptr;
}

Application* Application::instance()
{
    return theApplication;
}

QString Application::title()
{
    return defaultApplicationTitle(QCoreApplication::applicationFilePath());
}

namespace {

// Failures that the data layer catches and shows itself go to the error box.
class ErrorBoxDisplay : public data::ErrorDisplay {
public:
    void show(const QString& text) override
    {
        showMessage({Application::title(), text, MessageIcon::Error, ButtonOk});
    }
};

ErrorBoxDisplay errorBoxDisplay;

}  // namespace

void Application::initialize()
{
    installFontSubstitutions();
    data::setRegionalSettings(data::regionalSettingsFromSystem());
    data::installErrorDisplay(&errorBoxDisplay);
    const QIcon icon(QStringLiteral(":/MAINICON"));
    if (!icon.isNull())
        setWindowIcon(icon);
}

bool Application::event(QEvent* event)
{
    // The system announced new regional settings: money, dates and times
    // follow them from now on.
    if (event->type() == QEvent::LocaleChange)
        data::setRegionalSettings(data::regionalSettingsFromSystem());
    return QApplication::event(event);
}

void Application::makeMainForm(QObject* created)
{
    if (mainForm_)
        return;
    if (auto* form = qobject_cast<Form*>(created)) {
        mainForm_ = form;
        form->winId();   // the main window gets its system window at once, still hidden
    }
}

void Application::run()
{
    if (!mainForm_ || terminated_)
        return;
    switch (showState_) {
    case ShowState::Maximized:
        mainForm_->showMaximized();
        break;
    case ShowState::MinimizedNoActivate:
        mainForm_->setAttribute(Qt::WA_ShowWithoutActivating);
        mainForm_->showMinimized();
        break;
    case ShowState::Normal:
        mainForm_->show();
        break;
    }
    // The program's first window takes the keys, also where no window
    // manager hands out the focus.
    if (showState_ != ShowState::MinimizedNoActivate)
        mainForm_->activateWindow();
    if (terminated_)
        return;
    QEventLoop loop;
    loop_ = &loop;
    loop.exec();
    loop_ = nullptr;
}

void Application::terminate()
{
    terminated_ = true;
    for (Form* form : modalRuns_.forms())
        form->setModalResult(ModalResult::Cancel);
    if (loop_)
        loop_->exit();
}

void Application::handleException(const std::exception& failure)
{
    showErrorBox(exceptionMessage(failure));
}

void Application::beginModalRun(Form* form)
{
    modalRuns_.begin(form);
}

void Application::endModalRun(Form* form)
{
    modalRuns_.end(form);
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    if (modalRuns_.swallows(receiver, event))
        return true;
    if (event->type() == QEvent::WindowActivate && receiver->isWidgetType())
        trackActiveWindow(static_cast<QWidget*>(receiver));
    else if (event->type() == QEvent::MouseButtonPress && event->spontaneous() && receiver->isWidgetType())
        raiseClickedWindow(static_cast<QWidget*>(receiver)->window());
    else if (event->type() == QEvent::ApplicationDeactivate)
        activations_.deactivated();
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& failure) {
        handleException(failure);
    }
    return true;
}

void Application::trackActiveWindow(QWidget* now)
{
    // Popups (menus, combo lists) do not count as windows being activated.
    if (!now->isWindow() || (now->windowFlags() & Qt::Popup) == Qt::Popup)
        return;
    if (modalRuns_.disables(now)) {
        // A disabled window cannot be worked in: the modal window comes back.
        QMetaObject::invokeMethod(this, &Application::returnToModalWindow, Qt::QueuedConnection);
        return;
    }
    activations_.activated(now, now->isModal() || isModal(qobject_cast<Form*>(now)));
}

void Application::returnToModalWindow()
{
    Form* modal = modalRuns_.newest();
    if (modal && modal->isVisible()) {
        modal->raise();
        modal->activateWindow();
    }
}

void runGuarded(const std::function<void()>& body)
{
    try {
        body();
    } catch (const std::exception& failure) {
        if (Application* app = Application::instance())
            app->handleException(failure);
        else
            showErrorBox(exceptionMessage(failure));
    }
}

}  // namespace ui
