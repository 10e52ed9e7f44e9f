#pragma once

#include <QComboBox>

namespace ui {

// An editable drop-down combo box with the auto-completion of the program's
// name box: typing a character completes the text from the first list entry
// that begins (letter case aside) with the text typed so far; the typed part
// keeps its case and the completed rest is selected, so the next character
// replaces it. Nothing typed is ever added to the list.
class ComboBox : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(int itemHeight READ itemHeight WRITE setItemHeight)
public:
    explicit ComboBox(QWidget* parent = nullptr);

    // Adds an entry at the end of the list, leaving the selection and the
    // box's text as they are (no entry becomes selected by being added).
    void appendItem(const QString& text);
    // Selects the entry at `index`; an index outside the list changes nothing.
    void setItemIndex(int index);

    int itemHeight() const { return itemHeight_; }
    void setItemHeight(int height);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool complete(const QString& typed);

    int itemHeight_ = 16;
};

}  // namespace ui
