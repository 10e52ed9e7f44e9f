/*
 * Status panels are labels that keep a stored width and a sunken or raised frame; the bar finds
 * its panel children in child order and lays them side by side at its full height. Layout runs
 * again whenever the bar is resized or a child is polished, so panels added later take their place
 * once polished.
 */
#include "ui/status_bar.h"

#include <QApplication>
#include <QChildEvent>

namespace ui {

StatusPanel::StatusPanel(QWidget* parent) : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    setLineWidth(1);
}

void StatusPanel::setRaisedEdge(bool raised)
{
    raised_ = raised;
    setFrameShadow(raised ? QFrame::Raised : QFrame::Sunken);
}

void StatusPanel::setPanelText(const QString& text)
{
    // Equal text returns early, so the redraw counter counts only real changes.
    if (text == this->text())
        return;
    setText(text);
    ++redraws_;
}

StatusBar::StatusBar(QWidget* parent) : QWidget(parent)
{
    QFont font = QApplication::font("QStatusBar");
    // Marking every property as resolved keeps the parent window's font from being merged into
    // this one.
    font.setResolveMask(QFont::AllPropertiesResolved);
    setFont(font);
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, colours.color(QPalette::ButtonText));
    setPalette(colours);
}

QList<StatusPanel*> StatusBar::panels() const
{
    return findChildren<StatusPanel*>(QString(), Qt::FindDirectChildrenOnly);
}

StatusPanel* StatusBar::panel(int index) const
{
    const QList<StatusPanel*> all = panels();
    // An index out of range, negative included, gives nullptr.
    return index >= 0 && index < all.size() ? all[index] : nullptr;
}

void StatusBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutPanels();
}

void StatusBar::childEvent(QChildEvent* event)
{
    QWidget::childEvent(event);
    if (event->type() == QEvent::ChildPolished)
        layoutPanels();
}

void StatusBar::layoutPanels()
{
    const QList<StatusPanel*> all = panels();
    int left = 0;
    for (qsizetype i = 0; i < all.size(); ++i) {
        const bool last = i + 1 == all.size();
        // The last panel takes what is left, clamped at zero: panels of 50 and 60 before it in a
        // 200-wide bar leave it 90; in an 80-wide bar it gets 0.
        const int width = last ? std::max(0, this->width() - left) : all[i]->panelWidth();
        all[i]->setGeometry(left, 0, width, height());
        left += width;
    }
}

}  // namespace ui
