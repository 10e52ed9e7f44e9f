#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QString>

namespace reporting::fixtures {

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

}  // namespace reporting::fixtures
