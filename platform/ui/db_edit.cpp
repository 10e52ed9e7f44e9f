#include "ui/db_edit.h"

#include "ui/ansi_text.h"
#include "ui/application.h"
#include "ui/beep.h"

#include "data/data_source.h"
#include "data/dataset.h"
#include "data/field.h"
#include "data/regional_settings.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>

namespace ui {

namespace {

bool isSignOrDigit(QChar c)
{
    return c == u'+' || c == u'-' || (c >= u'0' && c <= u'9');
}

// The printable character a key press types (code 32 and up), or a null one.
QChar typedChar(const QKeyEvent* event)
{
    const QString text = event->text();
    if (text.size() != 1 || text.front().unicode() < 32 || text.front().unicode() == 127)
        return {};
    if (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return {};
    return text.front();
}

// Keys that change the text, and so first ask for edit state.
bool changesText(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete ||
           event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut) ||
           event->matches(QKeySequence::Undo);
}

// Leaving for another control of the window, not a window or a popup coming
// over it: only that writes the text back.
bool leavesControl(Qt::FocusReason reason)
{
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
           reason != Qt::MenuBarFocusReason;
}

}  // namespace

DBEdit::DBEdit(QWidget* parent)
    : QLineEdit(parent), decimalSeparator_(data::regionalSettings().decimalSeparator)
{
    setAcceptDrops(false);
    connect(this, &QLineEdit::textEdited, this, [this] { modified_ = true; });
    showField();
}

DBEdit::~DBEdit()
{
    if (source_)
        source_->removeLink(this);
}

bool DBEdit::acceptsTypedChar(const data::Field& field, QChar c, QChar decimalSeparator)
{
    switch (field.kind()) {
    case data::FieldKind::Integer:
    case data::FieldKind::LargeInt:
        return isSignOrDigit(c);
    case data::FieldKind::Decimal:
        return isSignOrDigit(c) || c == decimalSeparator;
    case data::FieldKind::Money:
    case data::FieldKind::Float:
        // A computed amount takes these too, though it never changes.
        return isSignOrDigit(c) || c == decimalSeparator || c == u'e' || c == u'E';
    default:
        return true;
    }
}

void DBEdit::setDataSource(data::DataSource* source)
{
    if (source_ == source)
        return;
    if (source_)
        source_->removeLink(this);
    source_ = source;
    if (source_)
        source_->addLink(this);
    findField();
    showField();
}

void DBEdit::setDataField(const QString& name)
{
    fieldName_ = name;
    findField();
    showField();
}

data::Dataset* DBEdit::dataset() const
{
    return source_ ? source_->dataSet() : nullptr;
}

void DBEdit::findField()
{
    data::Dataset* set = dataset();
    field_ = set && set->active() && !fieldName_.isEmpty() ? set->findField(fieldName_) : nullptr;
}

bool DBEdit::fieldCanChange() const
{
    data::Dataset* set = dataset();
    return field_ && !field_->isCalculated() && set && set->canModify();
}

int DBEdit::lengthLimit() const
{
    return field_ && field_->kind() == data::FieldKind::Text && field_->size() > 0 ? field_->size() : -1;
}

// Shows the field's text as the dataset now presents it; the edit holds no
// change of its own afterwards. The text is only replaced when it differs,
// so a selection survives a refresh that changes nothing.
void DBEdit::showField()
{
    showUnchanged(field_ ? field_->displayText() : QString());
    applyLook();
}

void DBEdit::showUnchanged(const QString& shown)
{
    if (text() != shown) {
        setText(shown);
        setCursorPosition(0);   // a long text shows from its start
    }
    modified_ = false;
}

// Read-only unless the row is being edited; on the double-byte systems the
// program is made for, a changeable field's edit is writable while it has
// the focus, and asks for edit state before the first change lands.
void DBEdit::applyLook()
{
    data::Dataset* set = dataset();
    const bool editing = set && (set->state() == data::DatasetState::Edit ||
                                 set->state() == data::DatasetState::Insert);
    setReadOnly(!(fieldCanChange() && (editing || hasFocus())));
    const Qt::Alignment horizontal = field_ && !hasFocus() ? field_->alignment() & Qt::AlignHorizontal_Mask
                                                           : Qt::Alignment(Qt::AlignLeft);
    setAlignment(horizontal | Qt::AlignVCenter);
}

bool DBEdit::askForEditState()
{
    if (!fieldCanChange())
        return false;
    bool editing = false;
    runGuarded([&] { editing = source_->edit(); });
    applyLook();
    return editing;
}

void DBEdit::resetToField()
{
    showField();
    selectAll();
}

// Puts `text` in place of the selection, cut to what the field's size still
// leaves room for.
void DBEdit::insertFitting(const QString& inserted)
{
    QString fitting = inserted;
    if (const int limit = lengthLimit(); limit >= 0) {
        QString rest = text();
        if (hasSelectedText())
            rest.remove(selectionStart(), selectedText().size());
        fitting = ansiFit(inserted, limit - ansiLength(rest));
        if (fitting.isEmpty() && !inserted.isEmpty())
            return;
    }
    insert(fitting);
    modified_ = true;
}

void DBEdit::writePendingInput()
{
    if (!modified_ || !field_)
        return;
    field_->setText(text());  // the field's notice shows its text afresh
    modified_ = false;
}

void DBEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        resetToField();
        event->accept();
        return;
    }
    const QChar typed = typedChar(event);
    if (!typed.isNull() && field_ && !acceptsTypedChar(*field_, typed, decimalSeparator_)) {
        systemBeep();
        event->accept();
        return;
    }
    if (typed.isNull() && !changesText(event)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    event->accept();
    if (!askForEditState())
        return;  // lost on the read-only edit
    if (event->matches(QKeySequence::Paste))
        insertFitting(QGuiApplication::clipboard()->text());
    else if (!typed.isNull())
        insertFitting(QString(typed));
    else
        QLineEdit::keyPressEvent(event);
}

void DBEdit::inputMethodEvent(QInputMethodEvent* event)
{
    if (event->commitString().isEmpty()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    if (!askForEditState()) {
        event->accept();
        return;
    }
    const QString committed = event->commitString();
    QInputMethodEvent preeditOnly(event->preeditString(), event->attributes());
    QLineEdit::inputMethodEvent(&preeditOnly);
    insertFitting(committed);
}

void DBEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    applyLook();
    // Entered by Tab or from code: the whole text; by mouse: the caret stays
    // where the click put it.
    if (event->reason() != Qt::MouseFocusReason && event->reason() != Qt::ActiveWindowFocusReason &&
        event->reason() != Qt::PopupFocusReason)
        selectAll();
}

void DBEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (leavesControl(event->reason())) {
        QPointer<DBEdit> self(this);
        runGuarded([&] {
            try {
                writePendingInput();
            } catch (...) {
                // The text stays, and so does the user: back into the edit.
                selectAll();
                setFocus(Qt::OtherFocusReason);
                throw;
            }
        });
        if (!self)
            return;
    }
    applyLook();
}

// The edit's own menu, as the program's home system words it. Undo, cut,
// paste and delete ask for edit state first, and paste keeps to the field's
// size, as typing does.
void DBEdit::contextMenuEvent(QContextMenuEvent* event)
{
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const bool changeable = fieldCanChange();
    const auto item = [&](const char* name, const QString& caption, bool enabled, std::function<void()> command,
                          bool changesText) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        action->setEnabled(enabled && (!changesText || changeable));
        connect(action, &QAction::triggered, this, [this, command, changesText] {
            if (!changesText || askForEditState())
                command();
        });
    };
    const bool selection = hasSelectedText();
    item("edit-undo", QStringLiteral("撤消(&U)"), isUndoAvailable(), [this] { undo(); }, true);
    menu->addSeparator();
    item("edit-cut", QStringLiteral("剪切(&T)"), selection, [this] { cut(); }, true);
    item("edit-copy", QStringLiteral("复制(&C)"), selection, [this] { copy(); }, false);
    item("edit-paste", QStringLiteral("粘贴(&P)"), !QGuiApplication::clipboard()->text().isEmpty(),
         [this] { insertFitting(QGuiApplication::clipboard()->text()); }, true);
    item("edit-delete", QStringLiteral("删除(&D)"), selection, [this] { insert(QString()); }, true);
    menu->addSeparator();
    item("select-all", QStringLiteral("全选(&A)"), !text().isEmpty(), [this] { selectAll(); }, false);
    menu->popup(event->globalPos());
}

void DBEdit::activeChanged(bool)
{
    findField();
    showField();
}

void DBEdit::stateChanged(data::DatasetState)
{
    findField();
    showField();
}

void DBEdit::recordMoved(int)
{
    showField();
}

void DBEdit::dataSetChanged()
{
    findField();
    showField();
}

void DBEdit::fieldChanged(data::Field& field)
{
    if (&field == field_)
        showField();
}

void DBEdit::updateData()
{
    writePendingInput();
}

}  // namespace ui
