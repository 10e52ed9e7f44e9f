#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

namespace ui {

// An image control showing one picture of the layout: a JPEG (decoded with
// libjpeg when the control is first painted) or a bitmap, drawn at its own
// size or stretched to fill the control.
class Image : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString picture READ picture WRITE setPicture)
    Q_PROPERTY(bool stretch READ stretch WRITE setStretch)
public:
    explicit Image(QWidget* parent = nullptr);

    QString picture() const { return picture_; }
    void setPicture(const QString& resource);
    bool stretch() const { return stretch_; }
    void setStretch(bool stretch) { stretch_ = stretch; }

    // The decoded picture (decoding it now if it was not painted yet).
    const QImage& decoded();
    int paintCount() const { return paints_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString picture_;
    QImage decoded_;
    bool stretch_ = false;
    bool triedDecode_ = false;
    int paints_ = 0;
};

}  // namespace ui
