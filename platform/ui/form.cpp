#include "ui/form.h"

#include "ui/action_list.h"
#include "ui/application.h"
#include "ui/bit_btn.h"
#include "ui/dialog_keys.h"
#include "ui/flat_style.h"
#include "ui/timer.h"

#include "placement/screen_centring.h"

#include <QAbstractButton>
#include <QAction>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QLayout>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QWindow>
#include <stdexcept>

namespace ui {

namespace {

// How long updateNow() waits for the window system to show a window, and how
// often it looks.
constexpr int kExposureWaitMs = 2000;
constexpr int kExposurePollMs = 5;

// Runs a named handler when a widget reports a mouse button's release.
class MouseUpBinding : public QObject {
public:
    MouseUpBinding(QObject* component, std::function<void()> handler)
        : QObject(component), handler_(std::move(handler))
    {
        component->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease)
            handler_();
        return false;
    }

private:
    std::function<void()> handler_;
};

QList<QObject*> componentsOf(QWidget* form)
{
    QList<QObject*> components{form};
    components += form->findChildren<QObject*>();
    return components;
}

}  // namespace

Form::Form(QWidget* owner) : QWidget(owner, Qt::Window) {}

void Form::registerHandler(const QString& name, Handler handler)
{
    handlers_[name] = std::move(handler);
}

void Form::runHandler(const QString& name)
{
    auto found = handlers_.find(name);
    if (found == handlers_.end())
        throw std::runtime_error(QStringLiteral("找不到方法 %1").arg(name).toStdString());
    found->second();
}

void Form::bindLayout()
{
    applyFontHeights();
    for (FlatStyleComponent* flat : findChildren<FlatStyleComponent*>())
        flat->applyTo(this);
    adoptMenuBar();
    applyWindowSettings();
    bindEvents();
    for (ActionList* actions : findChildren<ActionList*>())
        actions->bindTo(this);
    runCreationHandler();
}

void Form::applyFontHeights()
{
    for (QObject* component : componentsOf(this)) {
        const QVariant height = component->property("fontHeight");
        if (!height.isValid() || !component->isWidgetType())
            continue;
        auto* widget = static_cast<QWidget*>(component);
        QFont font = widget->font();
        font.setPixelSize(height.toInt());
        widget->setFont(font);
    }
}

void Form::adoptMenuBar()
{
    auto* bar = findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
    if (!bar || !layout())
        return;
    layout()->setMenuBar(bar);
    menuBarHeight_ = bar->heightForWidth(width());
}

void Form::applyWindowSettings()
{
    const QSize client = size();
    const QString border = property("borderStyle").toString();
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (border == QLatin1String("none")) {
        flags = Qt::SplashScreen | Qt::FramelessWindowHint;
    } else if (border == QLatin1String("dialog")) {
        flags |= Qt::Dialog;
    } else if (property("minimizeBox").toBool()) {
        flags |= Qt::WindowMinimizeButtonHint;
    }
    setWindowFlags(flags);
    setFixedSize(client.width(), client.height() + menuBarHeight_);

    const QString position = property("position").toString();
    if (position == QLatin1String("screenCenter"))
        placement::centreOnScreenWhenShown(this);
    if (position == QLatin1String("designed"))
        move(property("designedLeft").toInt(), property("designedTop").toInt());
}

QSize Form::clientSize() const
{
    return {width(), height() - menuBarHeight_};
}

void Form::bindEvents()
{
    QAbstractButton* defaultButton = nullptr;
    QAbstractButton* cancelButton = nullptr;
    for (QObject* component : componentsOf(this)) {
        for (const char* event : {"OnClick", "OnTimer", "OnMouseUp"})
            bindEvent(component, event);
        auto* button = qobject_cast<QAbstractButton*>(component);
        if (!button)
            continue;
        if (auto* push = qobject_cast<QPushButton*>(button); push && push->isDefault())
            defaultButton = button;
        if (button->property("cancel").toBool())
            cancelButton = button;
        const QVariant result = button->property("modalResult");
        if (result.isValid()) {
            const auto modal = static_cast<ModalResult>(result.toInt());
            connect(button, &QAbstractButton::clicked, this, [this, modal] { setModalResult(modal); });
        }
    }
    // Buttons take the focus on a click and never press themselves on Enter:
    // the window's dialog keys decide which button Enter presses.
    for (QPushButton* push : findChildren<QPushButton*>())
        push->setAutoDefault(false);
    new DialogKeys(this, defaultButton, cancelButton);
}

void Form::bindEvent(QObject* component, const char* eventProperty)
{
    const QString name = component->property(eventProperty).toString();
    if (name.isEmpty())
        return;
    if (!hasHandler(name))
        throw std::runtime_error(
            QStringLiteral("找不到方法 %1 (%2.%3)")
                .arg(name, component->objectName(), QLatin1String(eventProperty))
                .toStdString());
    auto run = [this, name] { runGuarded([this, name] { runHandler(name); }); };
    const QByteArray event(eventProperty);
    if (event == "OnClick") {
        if (auto* button = qobject_cast<QAbstractButton*>(component))
            connect(button, &QAbstractButton::clicked, this, run);
        else if (auto* action = qobject_cast<QAction*>(component))
            connect(action, &QAction::triggered, this, run);
    } else if (event == "OnTimer") {
        if (auto* timer = qobject_cast<Timer*>(component))
            connect(timer, &Timer::timeout, this, run);
    } else if (event == "OnMouseUp") {
        // A bitmap button reports its releases after its own click has run.
        if (auto* button = qobject_cast<BitBtn*>(component))
            connect(button, &BitBtn::mouseUp, this, run);
        else
            new MouseUpBinding(component, run);
    }
}

void Form::runCreationHandler()
{
    const QString name = property("OnCreate").toString();
    if (!name.isEmpty())
        runGuarded([this, name] { runHandler(name); });
}

ModalResult Form::showModal()
{
    Application* app = Application::instance();
    modalResult_ = ModalResult::None;
    const QPointer<QWidget> activeBefore = QApplication::activeWindow();
    // The windows showing now take no input until the run ends; windows
    // opened from this one meanwhile are not disabled.
    if (app)
        app->beginModalRun(this);
    show();
    raise();
    activateWindow();
    QEventLoop loop;
    modalLoop_ = &loop;
    if (app && app->terminated())
        modalResult_ = ModalResult::Cancel;
    if (modalResult_ == ModalResult::None)
        loop.exec(QEventLoop::DialogExec);
    modalLoop_ = nullptr;
    // The other windows are enabled again before this one goes, so the
    // window that was active before gets the focus back.
    if (app)
        app->endModalRun(this);
    hide();
    if (activeBefore && activeBefore != this && activeBefore->isVisible())
        activeBefore->activateWindow();
    return modalResult_;
}

void Form::setModalResult(ModalResult result)
{
    modalResult_ = result;
    if (modalLoop_ && result != ModalResult::None)
        modalLoop_->exit();
}

void Form::updateNow()
{
    // What is painted before the window system shows the window is lost:
    // under a window manager that happens only once the manager has mapped
    // the window in its frame, some time after show(). Wait for it, handling
    // window-system messages but no keys or clicks, then paint.
    if (QWindow* window = windowHandle()) {
        const QDeadlineTimer deadline(kExposureWaitMs);
        while (!window->isExposed() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            if (!window->isExposed())
                QThread::msleep(kExposurePollMs);
        }
    }
    repaint();
}

void Form::closeEvent(QCloseEvent* event)
{
    if (modalLoop_) {
        setModalResult(ModalResult::Cancel);
        event->ignore();   // the modal run hides the window as it ends
        return;
    }
    QWidget::closeEvent(event);
    Application* app = Application::instance();
    if (app && app->mainForm() == this)
        app->terminate();
}

bool Form::activationCounts() const
{
    // The first activation, and every return from another non-modal window
    // of the program; not the end of a modal window over this one, nor a
    // return from another program.
    if (!activatedBefore_)
        return true;
    const Application* app = Application::instance();
    return app && !app->isDisabled(this) &&
           app->activationSource() == ActivationSource::OtherWindow;
}

bool Form::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate) {
        const bool counts = activationCounts();
        activatedBefore_ = true;
        const QString name = property("OnActivate").toString();
        if (counts && !name.isEmpty())
            runGuarded([this, name] { runHandler(name); });
    }
    return QWidget::event(event);
}

}  // namespace ui
