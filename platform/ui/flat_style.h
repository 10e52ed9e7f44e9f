#pragma once

#include <QColor>
#include <QFont>
#include <QProxyStyle>
#include <QWidget>

namespace ui {

// The settings of the flat style that the login window, the main window and
// the about box share.
struct FlatStyleSettings {
    int iconWidth = 24;
    int dimLevel = 30;
    int grayLevel = 10;
    bool drawSelect = true;
    bool separator3d = false;
    QFont menuFont;              // "宋体", 12 pixels high
    QColor color;                // button face
    QColor iconBackColor;        // button face
    QColor menuBarColor;         // button face
    QColor separatorColor;       // button face, drawn one shade darker
    QColor selectColor;          // highlight
    QColor selectBorderColor;    // highlight
    QColor checkedColor;         // highlight
    QColor selectFontColor;      // menu text
    QColor disabledColor;        // inactive caption

    static FlatStyleSettings fromSystem();
};

// Draws buttons, edits, combo boxes, panels and menus flat: one-pixel
// frames, a highlighted frame under the mouse, owner-drawn menus with an
// icon column and a framed selection.
class FlatStyle : public QProxyStyle {
    Q_OBJECT
public:
    explicit FlatStyle(const FlatStyleSettings& settings);

    const FlatStyleSettings& settings() const { return settings_; }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr, QStyleHintReturn* returnData = nullptr) const override;

private:
    void drawMenuItem(const QStyleOption* option, QPainter* painter) const;

    FlatStyleSettings settings_;
};

// The one flat style of the program's windows.
FlatStyle& flatStyle();

// The flat-style component of a layout (not visual): while active it draws
// its window's standard controls and menus in the shared flat style.
class FlatStyleComponent : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool active READ active WRITE setActive)
    Q_PROPERTY(bool autoDetect READ autoDetect WRITE setAutoDetect)
public:
    explicit FlatStyleComponent(QWidget* parent = nullptr);

    bool active() const { return active_; }
    void setActive(bool active) { active_ = active; }
    bool autoDetect() const { return autoDetect_; }
    void setAutoDetect(bool autoDetect) { autoDetect_ = autoDetect; }

    // Puts the window and every control on it into the flat style.
    void applyTo(QWidget* window);

private:
    bool active_ = true;
    bool autoDetect_ = true;
};

}  // namespace ui
