// Draws the program's pictures: the splash picture (a baseline JPEG written
// with libjpeg), the application icon and the about box's torch (32 x 32,
// 16 colours). Run it from this folder when a picture has to change:
//   cmake --build <build> --target make_pictures && <build>/forms/make_pictures
#include "ui/font_substitution.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstdio>
#include <jpeglib.h>

namespace {

// The sixteen colours of the standard 16-colour palette.
const QRgb standardPalette[16] = {
    qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
    qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
    qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
    qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};

// Picks the palette entry with the smallest squared RGB distance. On a tie the lower index wins,
// because only a strictly smaller distance replaces the best. For example, qRgb(200, 200, 200) is
// 192 from entry 7 and 9,075 from entry 15, so it gives 7.
int nearestColour(QRgb c)
{
    int best = 0;
    // This starts above the widest possible distance, 3 × 255² = 195,075, so entry 0 always sets
    // the first best.
    long bestDistance = 1L << 40;
    for (int i = 0; i < 16; ++i) {
        const long dr = qRed(c) - qRed(standardPalette[i]);
        const long dg = qGreen(c) - qGreen(standardPalette[i]);
        const long db = qBlue(c) - qBlue(standardPalette[i]);
        const long distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

// Writes little-endian, as the bitmap and icon headers need. put32 writes the low half first.
void put16(QByteArray& out, int v) { out.append(char(v & 0xff)).append(char((v >> 8) & 0xff)); }
void put32(QByteArray& out, int v) { put16(out, v & 0xffff); put16(out, (v >> 16) & 0xffff); }

// The header, palette and 4-bit rows (bottom-up) of a 32 x 32 device-independent
// bitmap; an icon's header counts the AND mask in its height.
QByteArray dib16(const QImage& picture, bool forIcon)
{
    QByteArray out;
    // The header fields, in order: header size, width, height, planes, bits per pixel, no
    // compression, pixel bytes, two zero resolutions, colours used and important colours.
    put32(out, 40);
    put32(out, 32);
    put32(out, forIcon ? 64 : 32);
    put16(out, 1);
    put16(out, 4);
    put32(out, 0);
    // 1,024 pixels at four bits take 512 bytes. Each row is 16 bytes, already a multiple of four,
    // so rows need no padding.
    put32(out, 32 * 32 / 2);
    put32(out, 0);
    put32(out, 0);
    put32(out, 16);
    put32(out, 0);
    // The palette takes 64 bytes, each colour stored as blue, green, red and a zero byte.
    for (QRgb c : standardPalette)
        out.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c))).append('\0');
    // Packs two pixels per byte, the left one in the high nibble, starting from the bottom row.
    for (int y = 31; y >= 0; --y)
        for (int x = 0; x < 32; x += 2)
            out.append(char((nearestColour(picture.pixel(x, y)) << 4) | nearestColour(picture.pixel(x + 1, y))));
    // The mask has one bit per pixel: 4 bytes per row, 128 bytes in all.
    if (forIcon)
        out.append(QByteArray(32 * 4, '\0'));   // AND mask: every pixel opaque
    return out;
}

void writeFile(const char* name, const QByteArray& bytes)
{
    QFile file(QString::fromUtf8(name));
    // A failed open or a short write is only reported; the program goes on to the next picture.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        std::fprintf(stderr, "cannot write %s\n", name);
}

// The 14-byte file header puts the pixels at byte 118, after itself, the 40-byte header and the
// 64-byte palette. With 616 DIB bytes, the file is 630 bytes.
void writeBitmap(const char* name, const QImage& picture)
{
    const QByteArray dib = dib16(picture, false);
    QByteArray out("BM");
    put32(out, 14 + dib.size());
    put32(out, 0);
    put32(out, 14 + 40 + 64);
    writeFile(name, out + dib);
}

// Writes the icon directory (reserved, type 1, one image), then its 16-byte entry with size,
// colours, planes, bits, DIB size and offset 22. The DIB here is 744 bytes, mask included.
void writeIcon(const char* name, const QImage& picture)
{
    const QByteArray dib = dib16(picture, true);
    QByteArray out;
    put16(out, 0);
    put16(out, 1);
    put16(out, 1);
    out.append(char(32)).append(char(32)).append(char(16)).append('\0');
    put16(out, 1);
    put16(out, 4);
    put32(out, dib.size());
    put32(out, 6 + 16);
    writeFile(name, out + dib);
}

void writeJpeg(const char* name, const QImage& picture)
{
    // Packed three-byte RGB rows match input_components and JCS_RGB below. A 300-pixel row is 900
    // bytes.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    FILE* file = std::fopen(name, "wb");
    if (!file) {
        std::fprintf(stderr, "cannot write %s\n", name);
        return;
    }
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = rgb.width();
    info.image_height = rgb.height();
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // in_color_space must already be set here, since the defaults are chosen from it.
    jpeg_set_defaults(&info);   // baseline, JFIF 1.01
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // The compressor only reads the row, so casting away const leaves the image unchanged.
        JSAMPROW row = const_cast<uchar*>(rgb.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
}

QImage splash()
{
    QImage picture(300, 200, QImage::Format_RGB32);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) {
            // Draws diagonal bands 12 pixels wide, bent by a sine of amplitude 6. At y = 0, the
            // pixel at x = 0 is blue and the one at x = 12 is white.
            const double wave = (x + y) + 6.0 * std::sin(y / 9.0);
            picture.setPixel(x, y, std::fmod(wave, 24.0) < 12.0 ? qRgb(173, 216, 240) : qRgb(255, 255, 255));
        }
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont title(QStringLiteral("宋体"));
    title.setPixelSize(36);
    title.setBold(true);
    QPainterPath text;
    text.addText(0, 0, title, QStringLiteral("Brivane应用程序"));
    const QRectF bounds = text.boundingRect();
    // Moves the path's centre to (150, 80), because addText sets the text on its baseline at the
    // origin.
    text.translate(150 - bounds.center().x(), 80 - bounds.center().y());
    // The red fill that follows covers half of this 3-pixel yellow stroke, leaving an outline
    // outside the letters.
    painter.setPen(QPen(QColor(255, 220, 0), 3));
    painter.drawPath(text);
    painter.fillPath(text, QColor(220, 0, 0));
    QFont wait(QStringLiteral("宋体"));
    wait.setPixelSize(18);
    painter.setFont(wait);
    painter.setPen(QColor(139, 0, 0));
    painter.drawText(QRect(0, 120, 300, 50), Qt::AlignCenter, QStringLiteral("请稍候……"));
    return picture;
}

QImage mainIcon()
{
    QImage picture(32, 32, QImage::Format_RGB32);
    // Uses only palette colours and no antialiasing, so nearestColour maps every pixel back
    // exactly.
    picture.fill(standardPalette[15]);
    QPainter painter(&picture);
    painter.fillRect(4, 3, 24, 27, standardPalette[4]);       // ledger cover
    painter.fillRect(8, 5, 18, 23, standardPalette[15]);      // pages
    painter.setPen(standardPalette[12]);
    for (int y = 9; y < 26; y += 4)
        painter.drawLine(10, y, 24, y);                        // ruled lines
    painter.setPen(standardPalette[9]);
    painter.drawLine(14, 7, 14, 26);                           // red margin
    painter.setPen(standardPalette[0]);
    // With a one-pixel pen this outlines 24 × 27 pixels, the same area as the cover filled above.
    painter.drawRect(4, 3, 23, 26);
    return picture;
}

QImage torch()
{
    QImage picture(32, 32, QImage::Format_RGB32);
    picture.fill(standardPalette[14]);                         // cyan ground
    QPainter painter(&picture);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(standardPalette[7]));
    painter.drawEllipse(2, 14, 12, 12);                        // domed buildings
    painter.drawEllipse(19, 12, 12, 14);
    painter.fillRect(2, 20, 28, 10, standardPalette[7]);
    painter.setBrush(QColor(standardPalette[8]));
    // fillRect takes its own colour; the grey brush set above is for the polygon below.
    painter.fillRect(14, 19, 4, 11, standardPalette[0]);       // dark handle
    painter.drawPolygon(QPolygon({QPoint(10, 13), QPoint(21, 13), QPoint(18, 19), QPoint(13, 19)}));
    painter.setBrush(QColor(standardPalette[9]));              // red flame
    painter.drawPolygon(QPolygon({QPoint(11, 12), QPoint(15, 2), QPoint(17, 6), QPoint(20, 3), QPoint(20, 12)}));
    painter.setBrush(QColor(standardPalette[11]));             // its yellow heart
    painter.drawPolygon(QPolygon({QPoint(13, 12), QPoint(15, 6), QPoint(17, 9), QPoint(18, 12)}));
    painter.setPen(standardPalette[0]);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(0, 0, 31, 31);                            // one-pixel black border
    return picture;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ui::installFontSubstitutions();
    writeJpeg("splash.jpg", splash());
    writeIcon("mainicon.ico", mainIcon());
    writeBitmap("torch.bmp", torch());
    return 0;
}
