#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <vector>

class QAction;

namespace data {
class Dataset;
class DataSource;
}

namespace ui {

class Form;

enum class DatasetActionKind { First, Prior, Next, Last, Insert, Delete, Post };

// A record action: steps through, adds, deletes or saves rows of the dataset
// behind the data source of the focused data-aware control (or of the first
// visible one) of the active window, else of the application's main window.
// The controls and menu items bound to it keep their own captions and are
// enabled and disabled with it.
class DatasetAction : public QObject {
    Q_OBJECT
public:
    DatasetAction(QAction* action, DatasetActionKind kind);

    QAction* action() const { return action_; }
    DatasetActionKind kind() const { return kind_; }

    // Binds a button or a menu item (a QAction) to this action.
    void bindControl(QObject* control);

    // Works out the target and the enabled state now.
    void refresh();
    // Runs the action as a click on a bound control does.
    void execute();

    // The data source that the action would work on now, or nullptr.
    static data::DataSource* findTarget();
    // Whether an action of this kind may run on `dataset` (nullptr: none).
    static bool enabledFor(DatasetActionKind kind, const data::Dataset* dataset);

private:
    void setEnabled(bool enabled);

    QAction* action_;
    DatasetActionKind kind_;
    std::vector<QPointer<QObject>> controls_;
};

// The action list component of a layout (not visual). At binding it makes a
// record action of every action of the window whose "datasetAction" names
// its kind, binds the components whose "Action" names one, and refreshes the
// actions whenever the event queue runs empty (those with a visible button)
// and when a menu holding one of their items opens.
class ActionList : public QWidget {
    Q_OBJECT
public:
    explicit ActionList(QWidget* parent = nullptr);

    void bindTo(Form* form);
    DatasetAction* find(const QString& actionName) const;
    const std::vector<DatasetAction*>& actions() const { return actions_; }

private:
    void refreshShowingButtons();

    std::vector<DatasetAction*> actions_;
};

}  // namespace ui
