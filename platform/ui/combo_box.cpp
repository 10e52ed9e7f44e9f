/*
 * Key presses with one printable character and no Control or Alt go to complete(), which searches
 * the list case-insensitively and writes the match into the line edit; other keys take the normal
 * path. A delegate gives the rows a fixed height.
 */
#include "ui/combo_box.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyledItemDelegate>

namespace ui {

namespace {

// Keeps the style's width but gives every row the stored height.
class FixedHeightDelegate : public QStyledItemDelegate {
public:
    FixedHeightDelegate(int height, QObject* parent) : QStyledItemDelegate(parent), height_(height) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), height_};
    }

private:
    int height_;
};

}  // namespace

ComboBox::ComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    setCompleter(nullptr);
    setInsertPolicy(QComboBox::NoInsert);
    setDuplicatesEnabled(true);
    setItemHeight(itemHeight_);
}

void ComboBox::appendItem(const QString& text)
{
    const int selected = currentIndex();
    const QString shown = currentText();
    // Adding to an empty box makes entry 0 current; when nothing was selected, the index and typed
    // text are put back, with signals held.
    const QSignalBlocker quiet(this);
    addItem(text);
    if (selected < 0) {
        setCurrentIndex(-1);
        setEditText(shown);
    }
}

void ComboBox::setItemIndex(int index)
{
    if (index >= 0 && index < count())
        setCurrentIndex(index);
}

void ComboBox::setItemHeight(int height)
{
    itemHeight_ = height;
    view()->setItemDelegate(new FixedHeightDelegate(height, this));
}

bool ComboBox::complete(const QString& typed)
{
    QLineEdit* edit = lineEdit();
    const QString text = edit->text();
    // A selection is the tail completed by the previous key, so it is dropped: with "Ab" and "b"
    // selected, typing "c" gives "Ac".
    const QString candidate =
        (edit->hasSelectedText() ? text.left(edit->selectionStart()) : text) + typed;
    for (int i = 0; i < count(); ++i) {
        const QString entry = itemText(i);
        if (!entry.startsWith(candidate, Qt::CaseInsensitive))
            continue;
        {
            const QSignalBlocker quiet(edit);
            setCurrentIndex(i);
        }
        // Only the rest comes from the entry: candidate "ac" against "Acme" shows "acme".
        edit->setText(candidate + entry.mid(candidate.size()));
        edit->setSelection(static_cast<int>(candidate.size()),
                           static_cast<int>(entry.size() - candidate.size()));
        return true;
    }
    return false;
}

void ComboBox::keyPressEvent(QKeyEvent* event)
{
    const QString typed = event->text();
    const bool control = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
    const bool printable = typed.size() == 1 && typed[0].isPrint();
    if (isEditable() && !control && printable && complete(typed)) {
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

}  // namespace ui
