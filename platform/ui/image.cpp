/*
 * Shows a picture file, decoded at most once per picture when first needed, and draws it at its
 * own size or stretched over the control.
 */
#include "ui/image.h"

#include "ui/jpeg_decoder.h"

#include <QFile>
#include <QPainter>

namespace ui {

Image::Image(QWidget* parent) : QWidget(parent) {}

void Image::setPicture(const QString& resource)
{
    picture_ = resource;
    decoded_ = {};
    triedDecode_ = false;
    update();
}

const QImage& Image::decoded()
{
    if (triedDecode_)
        return decoded_;
    // The flag is set before the attempt, so a file that is missing or undecodable stays null and
    // is not read again until setPicture.
    triedDecode_ = true;
    QFile file(picture_);
    if (!file.open(QIODevice::ReadOnly))
        return decoded_;
    const QByteArray bytes = file.readAll();
    if (picture_.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive))
        decoded_ = decodeJpeg(bytes);
    else
        decoded_.loadFromData(bytes);
    return decoded_;
}

void Image::paintEvent(QPaintEvent*)
{
    // The count goes up even when nothing is drawn.
    ++paints_;
    const QImage& picture = decoded();
    if (picture.isNull())
        return;
    QPainter painter(this);
    if (stretch_)
        painter.drawImage(rect(), picture);
    else
        painter.drawImage(QPoint(0, 0), picture);
}

}  // namespace ui
