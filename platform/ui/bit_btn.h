#pragma once

#include <QPushButton>

namespace ui {

// A button with a caption and an optional picture (TBitBtn). The picture is
// a bitmap holding two square images side by side: the first for the normal
// and the pressed look, the second for the disabled look; the colour of its
// bottom-left pixel shows as the button face.
//
// It reports every mouse-button release it takes while enabled, after it has
// finished with it (so after the click): a left release wherever the pointer
// is, the press having begun on the button; a right or middle release over
// the button. Only a left press takes the focus; when the control being left
// refuses to let it go, the press does not push the button. The button that
// has the keyboard focus shows a dotted focus rectangle inside its edge.
class BitBtn : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(QString glyph READ glyph WRITE setGlyph)

public:
    struct Release {
        Qt::MouseButton button = Qt::NoButton;
        Qt::KeyboardModifiers modifiers;
        QPoint position;
    };

    explicit BitBtn(QWidget* parent = nullptr);

    const QString& glyph() const { return glyph_; }
    // Loads the picture from a file or resource path; an empty path removes it.
    void setGlyph(const QString& path);

    // The release last reported through mouseUp().
    const Release& lastRelease() const { return lastRelease_; }

signals:
    void mouseUp();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString glyph_;
    Release lastRelease_;
    bool pressRefused_ = false;
};

}  // namespace ui
