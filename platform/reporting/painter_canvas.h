#pragma once

#include "reporting/canvas.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <vector>

namespace reporting {

// Makes the Qt font of a layout font.
QFont qtFont(const LayoutFont& layoutFont);

// Draws on a painter's device at that device's own resolution; the page's
// top-left corner goes to `origin` (device pixels).
class PainterCanvas : public Canvas {
public:
    PainterCanvas(QPainter& painter, const std::vector<LayoutFont>& fonts, QPointF origin = {});

    double textWidth(QStringView text, int font) override;
    double textHeight(int font) override;
    void fillWhite(double x, double y, double width, double height) override;
    void drawText(double x, double y, double width, double height, QStringView text,
                  int font) override;
    void drawLine(double x1, double y1, double x2, double y2, double width) override;

private:
    QPointF toDevice(double x, double y) const;

    QPainter& painter_;
    std::vector<QFont> fonts_;
    std::vector<QFontMetricsF> metrics_;
    QPointF origin_;
    double pixelsPerMm_;
};

}  // namespace reporting
