#pragma once

// How a bitmap button shows the keyboard focus: a dotted rectangle four
// pixels inside its edge, in the button-text colour. Along the rectangle's
// top row no caption or picture reaches, so the row holds ink only while the
// button has the focus.

#include <QAbstractButton>
#include <QImage>
#include <QPixmap>

namespace testing_support {

// Pixels in the button-text colour along the focus rectangle's top row, as
// the button paints now.
inline int focusRowInk(QAbstractButton* button)
{
    constexpr int row = 4;
    const QImage image = button->grab().toImage();
    const QRgb ink = button->palette().color(QPalette::ButtonText).rgb();
    int count = 0;
    for (int x = 0; x < image.width(); ++x)
        count += image.pixel(x, row) == ink;
    return count;
}

// The ink of that row when the dotted rectangle runs along it.
inline int dottedFocusRowInk(const QAbstractButton* button)
{
    return (button->width() - 8) / 2 - 1;
}

}  // namespace testing_support
