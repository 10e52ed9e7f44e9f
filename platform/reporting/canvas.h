#pragma once

#include "reporting/layout.h"

#include <QStringView>

namespace reporting {

// Where a page is drawn. Places are millimetres from the paper's top-left
// corner; each canvas measures texts the way it will draw them.
class Canvas {
public:
    virtual ~Canvas() = default;
    virtual double textWidth(QStringView text, int font) = 0;
    virtual double textHeight(int font) = 0;
    virtual void fillWhite(double x, double y, double width, double height) = 0;
    // The text on a white box of the given size, its top-left corner at x, y.
    virtual void drawText(double x, double y, double width, double height, QStringView text,
                          int font) = 0;
    // A black line; width 0 is the thinnest line the device draws.
    virtual void drawLine(double x1, double y1, double x2, double y2, double width) = 0;
};

}  // namespace reporting
