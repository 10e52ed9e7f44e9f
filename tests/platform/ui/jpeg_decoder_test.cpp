#include "ui/jpeg_decoder.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

QByteArray splashBytes()
{
    QFile file(QStringLiteral(HALDRIN_SOURCE_DIR "/forms/pictures/splash.jpg"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

TEST(JpegDecoder, DecodesTheSplashPictureAtItsSize)
{
    QString error;
    const QImage image = ui::decodeJpeg(splashBytes(), &error);
    ASSERT_FALSE(image.isNull()) << error.toStdString();
    EXPECT_EQ(image.width(), 300);
    EXPECT_EQ(image.height(), 200);
    // The stripes are light blue and white: the top-left corner is one of them.
    const QColor corner = image.pixelColor(2, 2);
    EXPECT_GT(corner.blue(), 200);
}

TEST(JpegDecoder, RefusesDamagedOrForeignBytesWithAMessage)
{
    const QByteArray whole = splashBytes();
    for (const QByteArray& bytes : {QByteArray(), QByteArray("not a picture"), whole.left(300)}) {
        QString error;
        const QImage image = ui::decodeJpeg(bytes, &error);
        if (bytes.size() == 300) {
            // A cut-off picture decodes what it holds, or fails cleanly.
            EXPECT_TRUE(image.isNull() ? !error.isEmpty() : image.width() == 300);
        } else {
            EXPECT_TRUE(image.isNull());
            EXPECT_FALSE(error.isEmpty());
        }
    }
}

}  // namespace
