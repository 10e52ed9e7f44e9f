#pragma once

#include <QPushButton>

namespace ui {

// A button with a picture beside its caption. The picture is one bitmap
// holding, side by side, the normal image and the greyed image shown while
// the button is disabled; the colour of its bottom-left pixel is drawn
// transparent.
class BitBtn : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(QString glyph READ glyph WRITE setGlyph)
public:
    explicit BitBtn(QWidget* parent = nullptr);

    QString glyph() const { return glyph_; }
    // A resource path; an empty or unreadable one leaves the button without a picture.
    void setGlyph(const QString& path);

private:
    QString glyph_;
};

// The two images of a glyph bitmap (normal, then disabled), with the
// bottom-left pixel's colour made transparent.
QIcon glyphIcon(const QImage& bitmap);

}  // namespace ui
