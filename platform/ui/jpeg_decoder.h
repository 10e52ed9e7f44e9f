#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace ui {

// Decodes a JPEG picture with libjpeg. A damaged or foreign picture gives a
// null image and the decoder's message in `error`; it never aborts.
QImage decodeJpeg(const QByteArray& bytes, QString* error = nullptr);

}  // namespace ui
