/*
 * Puts a flat look on top of Fusion. Settings are taken from the application palette when the
 * style is built and feed one process-wide FlatStyle, which paints button panels, edit and menu
 * frames, menu bars and menu items itself and hands everything else to Fusion. flatStyle() builds
 * that style lazily and parents it to the application object, and an active FlatStyleComponent
 * pushes it onto a window and all its descendants.
 */
#include "ui/flat_style.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOption>

namespace ui {

FlatStyleSettings FlatStyleSettings::fromSystem()
{
    // Read once at the moment of the call, so later palette changes never reach an existing style.
    const QPalette system = QApplication::palette();
    FlatStyleSettings s;
    s.menuFont = QFont(QStringLiteral("宋体"));
    s.menuFont.setPixelSize(12);
    s.color = s.iconBackColor = s.menuBarColor = s.separatorColor = system.color(QPalette::Button);
    s.selectColor = s.selectBorderColor = s.checkedColor = system.color(QPalette::Highlight);
    s.selectFontColor = system.color(QPalette::WindowText);
    // The system's inactive-caption colour; Qt's palette has no such role.
    s.disabledColor = QColor(122, 150, 223);
    return s;
}

FlatStyle::FlatStyle(const FlatStyleSettings& settings)
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))), settings_(settings)
{
}

void FlatStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                              QPainter* painter, const QWidget* widget) const
{
    const bool hovered = option->state & State_MouseOver;
    const bool enabled = option->state & State_Enabled;
    switch (element) {
    case PE_PanelButtonCommand:
    case PE_PanelButtonBevel: {
        const bool down = option->state & (State_Sunken | State_On);
        painter->fillRect(option->rect, down ? settings_.color.darker(110) : settings_.color);
        painter->setPen(hovered && enabled ? settings_.selectBorderColor
                                           : option->palette.color(QPalette::Mid));
        // Shrinking by one pixel keeps the one-pixel outline inside the option rectangle, because
        // a drawn rectangle covers one pixel more than its size.
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        return;
    }
    case PE_FrameLineEdit:
    case PE_FrameFocusRect:
        // Focus rectangles go to Fusion, while line-edit frames share the plain dark frame of
        // menus.
        if (element == PE_FrameFocusRect)
            break;
        [[fallthrough]];
    case PE_FrameMenu:
        painter->setPen(option->palette.color(QPalette::Dark));
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        return;
    case PE_FrameDefaultButton:
        painter->setPen(hovered && enabled ? settings_.selectBorderColor
                                           : option->palette.color(QPalette::Mid));
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        return;
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void FlatStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                            const QWidget* widget) const
{
    switch (element) {
    case CE_MenuItem:
        drawMenuItem(option, painter);
        return;
    case CE_MenuBarEmptyArea:
        painter->fillRect(option->rect, settings_.menuBarColor);
        return;
    case CE_MenuBarItem: {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (!item)
            break;
        painter->fillRect(option->rect, settings_.menuBarColor);
        const bool selected = option->state & (State_Selected | State_Sunken);
        // A pressed (sunken) bar item is framed like a hovered one. With drawSelect off, only the
        // flat bar colour shows.
        if (selected && settings_.drawSelect) {
            painter->fillRect(option->rect.adjusted(1, 1, -1, -1), settings_.selectColor.lighter(170));
            painter->setPen(settings_.selectBorderColor);
            painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        }
        painter->setPen(settings_.selectFontColor);
        painter->setFont(settings_.menuFont);
        drawItemText(painter, option->rect, Qt::AlignCenter | Qt::TextShowMnemonic, option->palette,
                     option->state & State_Enabled, item->text);
        return;
    }
    default:
        break;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void FlatStyle::drawMenuItem(const QStyleOption* option, QPainter* painter) const
{
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (!item)
        return;
    const QRect all = option->rect;
    // The icon column runs the full item height at the left, iconWidth pixels wide, and text
    // starts 8 pixels past it.
    const QRect iconColumn(all.left(), all.top(), settings_.iconWidth, all.height());
    painter->fillRect(all, settings_.color.lighter(115));
    painter->fillRect(iconColumn, settings_.iconBackColor);
    if (item->menuItemType == QStyleOptionMenuItem::Separator) {
        const int y = all.center().y();
        painter->setPen(settings_.separatorColor.darker(130));
        // A separator is a horizontal line at mid-height, running from 4 pixels right of the icon
        // column to the item's right edge, in the separator colour darkened by darker(130).
        painter->drawLine(iconColumn.right() + 4, y, all.right(), y);
        return;
    }
    const bool enabled = option->state & State_Enabled;
    // Disabled items are never highlighted, even under the mouse.
    const bool selected = (option->state & State_Selected) && enabled;
    if (selected && settings_.drawSelect) {
        painter->fillRect(all.adjusted(1, 1, -1, -1), settings_.selectColor.lighter(170));
        painter->setPen(settings_.selectBorderColor);
        painter->drawRect(all.adjusted(0, 0, -1, -1));
    }
    QString text = item->text;
    QString shortcut;
    // QMenu puts the shortcut after a tab in the item text. For "&Open\tCtrl+O", "&Open" is drawn
    // on the left with its mnemonic and "Ctrl+O" right-aligned in the same rectangle.
    if (const qsizetype tab = text.indexOf(u'\t'); tab >= 0) {
        shortcut = text.mid(tab + 1);
        text.truncate(tab);
    }
    painter->setFont(settings_.menuFont);
    painter->setPen(enabled ? settings_.selectFontColor : settings_.disabledColor);
    const QRect textRect = all.adjusted(settings_.iconWidth + 8, 0, -8, 0);
    painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextShowMnemonic, text);
    if (!shortcut.isEmpty())
        painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignRight, shortcut);
}

QSize FlatStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                  const QWidget* widget) const
{
    if (type == CT_MenuItem) {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (item && item->menuItemType == QStyleOptionMenuItem::Separator)
            return {size.width(), 7};
        const QFontMetrics metrics(settings_.menuFont);
        // Ampersands are removed before measuring, but any tab and shortcut stay in, so they count
        // toward the width.
        const int textWidth = metrics.horizontalAdvance(item ? QString(item->text).remove(u'&') : QString());
        // With iconWidth 24 and a 60-pixel text, the width is 24 + 8 + 60 + 24 = 116. The height
        // is the font height plus 8, never under 20.
        return {settings_.iconWidth + 8 + textWidth + 24, std::max(20, metrics.height() + 8)};
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

int FlatStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    if (metric == PM_MenuPanelWidth)
        return 1;   // a one-pixel frame round every menu
    return QProxyStyle::pixelMetric(metric, option, widget);
}

int FlatStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                         QStyleHintReturn* returnData) const
{
    // A widget picks its password mask through a passwordChar property, and only its first
    // character is used. An empty or absent property leaves Fusion's choice.
    if (hint == SH_LineEdit_PasswordCharacter && widget) {
        const QString character = widget->property("passwordChar").toString();
        if (!character.isEmpty())
            return character.at(0).unicode();
    }
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

FlatStyle& flatStyle()
{
    // Lives as long as the application object that it draws for.
    static QPointer<FlatStyle> style;
    if (!style) {
        style = new FlatStyle(FlatStyleSettings::fromSystem());
        style->setParent(qApp);
    }
    return *style;
}

FlatStyleComponent::FlatStyleComponent(QWidget* parent) : QWidget(parent)
{
    setVisible(false);
    setAttribute(Qt::WA_DontShowOnScreen);
}

void FlatStyleComponent::applyTo(QWidget* window)
{
    if (!active_)
        return;
    FlatStyle& style = flatStyle();
    window->setStyle(&style);
    // findChildren is recursive, so every descendant gets the style, but widgets created after
    // this call do not.
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        widget->setStyle(&style);
        // Menu bar item sizes come from Fusion using the widget's own font, so giving bars and
        // menus the menu font keeps that measurement in step with the drawing.
        if (qobject_cast<QMenu*>(widget) || qobject_cast<QMenuBar*>(widget))
            widget->setFont(style.settings().menuFont);
    }
}

}  // namespace ui
