/*
 * Draws report pages with a QPainter, converting millimetres to device pixels with the device's
 * vertical logical DPI and adding the origin after scaling. fonts_ and metrics_ are parallel
 * vectors built in layout font order, so a control's font index selects both. Texts are measured
 * with metrics bound to the painting device, matching how they will be drawn.
 */
#include "reporting/painter_canvas.h"

#include <QPaintDevice>

namespace reporting {

QFont qtFont(const LayoutFont& layoutFont)
{
    QFont font(layoutFont.family);
    font.setPointSizeF(layoutFont.pointSize);
    font.setBold(layoutFont.bold);
    return font;
}

PainterCanvas::PainterCanvas(QPainter& painter, const std::vector<LayoutFont>& fonts,
                             QPointF origin)
    : painter_(painter), origin_(origin), pixelsPerMm_(painter.device()->logicalDpiY() / 25.4)
{
    for (const LayoutFont& layoutFont : fonts) {
        fonts_.push_back(qtFont(layoutFont));
        metrics_.emplace_back(fonts_.back(), painter.device());
    }
}

QPointF PainterCanvas::toDevice(double x, double y) const
{
    return origin_ + QPointF(x, y) * pixelsPerMm_;
}

double PainterCanvas::textWidth(QStringView text, int font)
{
    return metrics_.at(font).horizontalAdvance(text.toString()) / pixelsPerMm_;
}

double PainterCanvas::textHeight(int font)
{
    return metrics_.at(font).height() / pixelsPerMm_;
}

void PainterCanvas::fillWhite(double x, double y, double width, double height)
{
    painter_.fillRect(QRectF(toDevice(x, y), QSizeF(width, height) * pixelsPerMm_), Qt::white);
}

void PainterCanvas::drawText(double x, double y, double width, double height, QStringView text,
                             int font)
{
    // The text's box is cleared first, so it covers anything drawn below it.
    fillWhite(x, y, width, height);
    painter_.setFont(fonts_.at(font));
    painter_.setPen(Qt::black);
    // QPainter places text by its baseline, so the ascent is added to turn the top-left corner
    // into the baseline point.
    painter_.drawText(toDevice(x, y) + QPointF(0, metrics_.at(font).ascent()), text.toString());
}

void PainterCanvas::drawLine(double x1, double y1, double x2, double y2, double width)
{
    QPen pen(Qt::black);
    pen.setWidthF(width * pixelsPerMm_);  // 0: cosmetic, one device pixel
    // Flat caps end the line exactly at its endpoints instead of extending past them.
    pen.setCapStyle(Qt::FlatCap);
    painter_.setPen(pen);
    painter_.drawLine(toDevice(x1, y1), toDevice(x2, y2));
}

}  // namespace reporting
