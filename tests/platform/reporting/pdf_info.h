/*
 * Inspects a produced PDF with the command-line tools pdfinfo and pdftoppm. readPdfInfo runs
 * pdfinfo and parses the page count and the page size in points from its text output. inkBoxMm
 * renders one page as a grayscale PNG and measures the box around its dark pixels in millimetres.
 * Both wait for the tool to finish, and they yield zeros or an empty box when the output is
 * missing.
 */
#pragma once

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QString>

namespace testing_support {

// What pdfinfo reads back from a PDF file.
struct PdfInfo {
    int pages = 0;
    double widthPt = 0;
    double heightPt = 0;
};

inline PdfInfo readPdfInfo(const QString& path)
{
    QProcess pdfinfo;
    pdfinfo.start("pdfinfo", {path});
    pdfinfo.waitForFinished();
    const QString out = QString::fromUtf8(pdfinfo.readAllStandardOutput());
    PdfInfo info;
    // Each field stays 0 when its line is not found, for instance when pdfinfo could not run.
    const auto pages = QRegularExpression(R"(Pages:\s+(\d+))").match(out);
    if (pages.hasMatch())
        info.pages = pages.captured(1).toInt();
    const auto size = QRegularExpression(R"(Page size:\s+([\d.]+) x ([\d.]+) pts)").match(out);
    if (size.hasMatch()) {
        info.widthPt = size.captured(1).toDouble();
        info.heightPt = size.captured(2).toDouble();
    }
    return info;
}

// The box around everything drawn on a page, in millimetres from the
// paper's corner, read from the page rendered by pdftoppm.
inline QRectF inkBoxMm(const QString& pdf, int page)
{
    // At 200 dpi one pixel is 25.4/200 = 0.127 mm.
    constexpr int dpi = 200;
    const QString stem = pdf + ".page";
    QProcess render;
    // -singlefile writes "<stem>.png" without a page suffix, which is the name loaded below.
    render.start("pdftoppm", {"-r", QString::number(dpi), "-gray", "-png", "-singlefile", "-f",
                              QString::number(page), "-l", QString::number(page), pdf, stem});
    render.waitForFinished();
    const QImage image(stem + ".png");
    QRect box;
    // Any pixel darker than mid grey counts as ink; uniting 1×1 rectangles grows the bounding box.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
    const double mm = 25.4 / dpi;
    return QRectF(box.left() * mm, box.top() * mm, box.width() * mm, box.height() * mm);
}

}  // namespace testing_support
