/*
 * Binds form actions to dataset operations. bindTo wraps every QAction carrying a known
 * "datasetAction" property in a DatasetAction, then links each component whose "Action" property
 * names such an action by object name. A DatasetAction works on the data source of the active
 * window, or of the main form when none is found there: the focused data-aware control's, else the
 * first visible one's. Its enabled state, mirrored onto every bound control, is refreshed when a
 * menu opens, when the event loop is about to wait while a bound button shows, and before it runs.
 */
#include "ui/action_list.h"

#include "ui/application.h"
#include "ui/data_aware.h"
#include "ui/form.h"

#include "data/data_source.h"
#include "data/dataset.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QAction>
#include <QMenu>
#include <map>

namespace ui {

namespace {

const std::map<QString, DatasetActionKind>& kindsByName()
{
    // Property values outside these seven names leave an action unwrapped.
    static const std::map<QString, DatasetActionKind> kinds{
        {QStringLiteral("first"), DatasetActionKind::First},   {QStringLiteral("prior"), DatasetActionKind::Prior},
        {QStringLiteral("next"), DatasetActionKind::Next},     {QStringLiteral("last"), DatasetActionKind::Last},
        {QStringLiteral("insert"), DatasetActionKind::Insert}, {QStringLiteral("delete"), DatasetActionKind::Delete},
        {QStringLiteral("post"), DatasetActionKind::Post}};
    return kinds;
}

// The first visible data-aware control in a depth-first walk of the
// window's showing controls in creation order.
DataAwareControl* firstVisibleDataAware(QWidget* parent)
{
    for (QObject* child : parent->children()) {
        if (!child->isWidgetType())
            continue;
        auto* widget = static_cast<QWidget*>(child);
        // Hidden controls and separate windows nested under this one are skipped.
        if (!widget->isVisible() || widget->isWindow())
            continue;
        if (DataAwareControl* control = asDataAware(widget))
            return control;
        if (DataAwareControl* control = firstVisibleDataAware(widget))
            return control;
    }
    return nullptr;
}

data::DataSource* dataSourceIn(QWidget* window)
{
    if (!window)
        return nullptr;
    QWidget* focused = window->focusWidget();
    if (DataAwareControl* control = focused ? asDataAware(focused) : nullptr)
        return control->dataSource();
    if (DataAwareControl* control = firstVisibleDataAware(window))
        return control->dataSource();
    return nullptr;
}

}  // namespace

// Parented to the QAction, the wrapper is deleted along with it.
DatasetAction::DatasetAction(QAction* action, DatasetActionKind kind)
    : QObject(action), action_(action), kind_(kind)
{
    connect(action, &QAction::triggered, this, &DatasetAction::execute);
}

void DatasetAction::bindControl(QObject* control)
{
    controls_.emplace_back(control);
    // The control copies the action's current state at once, before any refresh.
    control->setProperty("enabled", action_->isEnabled());
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        connect(button, &QAbstractButton::clicked, this, &DatasetAction::execute);
    else if (auto* item = qobject_cast<QAction*>(control))
        connect(item, &QAction::triggered, this, &DatasetAction::execute);
}

data::DataSource* DatasetAction::findTarget()
{
    // The active window is tried first; without a source there, the main form's is used.
    if (data::DataSource* source = dataSourceIn(QApplication::activeWindow()))
        return source;
    Application* app = Application::instance();
    return app ? dataSourceIn(app->mainForm()) : nullptr;
}

bool DatasetAction::enabledFor(DatasetActionKind kind, const data::Dataset* dataset)
{
    if (!dataset || !dataset->active())
        return false;
    switch (kind) {
    case DatasetActionKind::First:
    case DatasetActionKind::Prior:
        return !dataset->bof();
    case DatasetActionKind::Next:
    case DatasetActionKind::Last:
        return !dataset->eof();
    case DatasetActionKind::Insert:
        return dataset->canModify();
    case DatasetActionKind::Delete:
        // A dataset at both bof and eof has no current record, so delete is refused; post needs a
        // pending edit or insert.
        return dataset->canModify() && !(dataset->bof() && dataset->eof());
    case DatasetActionKind::Post:
        return dataset->canModify() && (dataset->state() == data::DatasetState::Edit ||
                                        dataset->state() == data::DatasetState::Insert);
    }
    return false;
}

void DatasetAction::setEnabled(bool enabled)
{
    action_->setEnabled(enabled);
    for (const QPointer<QObject>& control : controls_)
        if (control)
            control->setProperty("enabled", enabled);
}

void DatasetAction::refresh()
{
    data::DataSource* source = findTarget();
    setEnabled(enabledFor(kind_, source ? source->dataSet() : nullptr));
}

void DatasetAction::execute()
{
    // Enablement is recomputed for the target found now, and nothing happens when the kind is not
    // allowed on it.
    runGuarded([this] {
        refresh();
        data::DataSource* source = findTarget();
        data::Dataset* dataset = source ? source->dataSet() : nullptr;
        if (!enabledFor(kind_, dataset))
            return;
        switch (kind_) {
        case DatasetActionKind::First: dataset->first(); break;
        case DatasetActionKind::Prior: dataset->prior(); break;
        case DatasetActionKind::Next: dataset->next(); break;
        case DatasetActionKind::Last: dataset->last(); break;
        case DatasetActionKind::Insert: dataset->insert(); break;
        case DatasetActionKind::Delete: dataset->deleteRecord(); break;
        case DatasetActionKind::Post: dataset->post(); break;
        }
    });
}

ActionList::ActionList(QWidget* parent) : QWidget(parent)
{
    // The list is never shown on screen; it only carries the bindings.
    setVisible(false);
    setAttribute(Qt::WA_DontShowOnScreen);
}

void ActionList::bindTo(Form* form)
{
    for (QAction* action : form->findChildren<QAction*>()) {
        const QString kind = action->property("datasetAction").toString();
        if (auto found = kindsByName().find(kind); found != kindsByName().end())
            actions_.push_back(new DatasetAction(action, found->second));
    }
    QList<QObject*> components = form->findChildren<QObject*>();
    for (QObject* component : components) {
        const QString name = component->property("Action").toString();
        if (name.isEmpty())
            continue;
        DatasetAction* action = find(name);
        // Binding throws, naming the action and the component's object name, when no wrapped
        // action has that name.
        if (!action)
            throw std::runtime_error(QStringLiteral("找不到动作 %1 (%2)")
                                         .arg(name, component->objectName())
                                         .toStdString());
        action->bindControl(component);
    }
    // A menu refreshes the actions of its items as it opens.
    for (QMenu* menu : form->findChildren<QMenu*>()) {
        connect(menu, &QMenu::aboutToShow, this, [this, menu] {
            for (QAction* item : menu->actions())
                if (DatasetAction* action = find(item->property("Action").toString()))
                    action->refresh();
        });
    }
    // aboutToBlock fires each time the event loop is about to wait for events, so button states
    // are checked against the datasets whenever the program goes idle.
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                &ActionList::refreshShowingButtons);
}

DatasetAction* ActionList::find(const QString& actionName) const
{
    // Linear search by object name; the first match wins when names repeat.
    for (DatasetAction* action : actions_)
        if (action->action()->objectName() == actionName)
            return action;
    return nullptr;
}

void ActionList::refreshShowingButtons()
{
    for (DatasetAction* action : actions_) {
        // Only actions with at least one visible bound button in this list's window are refreshed,
        // each once however many buttons it has.
        for (QAbstractButton* button : window()->findChildren<QAbstractButton*>()) {
            if (button->property("Action").toString() == action->action()->objectName() &&
                button->isVisible()) {
                action->refresh();
                break;
            }
        }
    }
}

}  // namespace ui
