#include "ui/bit_btn.h"

#include <QBitmap>
#include <QIcon>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>

namespace ui {

namespace {

// One half of the picture, with its transparent colour masked out.
QPixmap glyphHalf(const QImage& picture, int index, QRgb transparent)
{
    const int side = picture.width() / 2;
    QPixmap half = QPixmap::fromImage(picture.copy(index * side, 0, side, picture.height()));
    half.setMask(half.createMaskFromColor(QColor(transparent), Qt::MaskInColor));
    return half;
}

// How far inside the button's edge its focus rectangle runs.
constexpr int kFocusInset = 4;

}  // namespace

BitBtn::BitBtn(QWidget* parent) : QPushButton(parent)
{
    // Only a left press takes the focus (below), as on the program's home
    // system; a right or middle press leaves it where it is.
    setFocusPolicy(Qt::TabFocus);
}

void BitBtn::setGlyph(const QString& path)
{
    glyph_ = path;
    const QImage picture(path);
    if (path.isEmpty() || picture.isNull() || picture.width() < 2) {
        setIcon(QIcon());
        return;
    }
    const QRgb transparent = picture.pixel(0, picture.height() - 1);
    QIcon icon;
    icon.addPixmap(glyphHalf(picture, 0, transparent), QIcon::Normal);
    icon.addPixmap(glyphHalf(picture, 1, transparent), QIcon::Disabled);
    setIcon(icon);
    setIconSize(QSize(picture.width() / 2, picture.height()));
}

void BitBtn::mousePressEvent(QMouseEvent* event)
{
    // A left press takes the focus first; when the control being left refuses
    // to let it go, the button stays up. A press on a window not yet active
    // is what activates it: the focus comes with the activation, and the
    // press goes on.
    if (event->button() == Qt::LeftButton)
        setFocus(Qt::MouseFocusReason);
    pressRefused_ = event->button() == Qt::LeftButton && isActiveWindow() && !hasFocus();
    if (pressRefused_) {
        event->accept();
        return;
    }
    QPushButton::mousePressEvent(event);
}

void BitBtn::mouseReleaseEvent(QMouseEvent* event)
{
    if (pressRefused_) {
        pressRefused_ = event->button() != Qt::LeftButton;
        event->accept();
        return;
    }
    const Release release{event->button(), event->modifiers(), event->position().toPoint()};
    const bool reported =
        isEnabled() && (release.button == Qt::LeftButton || rect().contains(release.position));
    QPointer<BitBtn> self(this);
    QPushButton::mouseReleaseEvent(event);  // the click, and all it runs
    if (self && reported) {
        lastRelease_ = release;
        emit mouseUp();
    }
}

void BitBtn::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
    if (!hasFocus())
        return;
    // The flat style draws no focus of its own: a rectangle of alternate
    // pixels in the button's text colour shows it.
    QPainter painter(this);
    QPen pen(palette().color(QPalette::ButtonText), 1);
    pen.setCosmetic(true);
    pen.setDashPattern({1, 1});
    painter.setPen(pen);
    painter.drawRect(rect().adjusted(kFocusInset, kFocusInset, -kFocusInset - 1, -kFocusInset - 1));
}

}  // namespace ui
