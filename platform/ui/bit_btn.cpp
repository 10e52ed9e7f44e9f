#include "bit_btn.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>

namespace ui {

BitBtn::BitBtn(QWidget* parent) : QPushButton(parent) {}

void BitBtn::setGlyph(const QString& path)
{
    glyph_ = path;
    const QImage bitmap(path);
    setIcon(bitmap.isNull() ? QIcon() : glyphIcon(bitmap));
    if (!bitmap.isNull()) setIconSize(QSize(bitmap.width() / 2, bitmap.height()));
}

QIcon glyphIcon(const QImage& bitmap)
{
    QImage image = bitmap.convertToFormat(QImage::Format_ARGB32);
    const QRgb background = image.pixel(0, image.height() - 1);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (line[x] == background) line[x] = qRgba(0, 0, 0, 0);
        }
    }
    const int half = image.width() / 2;
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(image.copy(0, 0, half, image.height())), QIcon::Normal);
    icon.addPixmap(QPixmap::fromImage(image.copy(half, 0, half, image.height())), QIcon::Disabled);
    return icon;
}

}  // namespace ui
