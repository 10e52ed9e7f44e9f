/*
 * Paints a RecordedPage onto any Canvas. BandPainter converts each printed band's top from
 * hundredths to millimetres and shifts everything right by the left margin. For each band it fills
 * the band white, draws its controls in layout order, then its frame. Dynamic texts take their
 * values from the page in control order, starting at the band's firstValue, matching the order in
 * which the generator recorded them.
 */
#include "reporting/page_renderer.h"

namespace reporting {
namespace {

// Each line lies inside the edge it belongs to.
void drawFrame(Canvas& canvas, const Frame& frame, double x, double y, double width,
               double height)
{
    // The line is centred half its width inside the edge, so the whole stroke stays within the
    // box. At one point (about 0.353 mm), the top line runs at y + 0.176.
    const double half = frameLineWidthMm / 2;
    const double right = x + width;
    const double bottom = y + height;
    if (frame.top)
        canvas.drawLine(x, y + half, right, y + half, frameLineWidthMm);
    if (frame.bottom)
        canvas.drawLine(x, bottom - half, right, bottom - half, frameLineWidthMm);
    if (frame.left)
        canvas.drawLine(x + half, y, x + half, bottom, frameLineWidthMm);
    if (frame.right)
        canvas.drawLine(right - half, y, right - half, bottom, frameLineWidthMm);
}

class BandPainter {
public:
    BandPainter(const ReportLayout& layout, const RecordedPage& page, Canvas& canvas)
        : layout_(layout), page_(page), canvas_(canvas), left_(layout.page.leftMargin / 10.0)
    {
    }

    void paint(const PrintedBand& printed)
    {
        const Band& band = layout_.bands.at(printed.band);
        // For example, a top of 2550 hundredths is 25.5 mm from the paper's top edge.
        const double top = printed.top / 100.0;
        const double width = band.width;
        canvas_.fillWhite(left_, top, width, band.height);
        int value = printed.firstValue;
        for (const Control& c : band.controls) {
            if (c.isText())
                paintText(c, top, c.isDynamicText() ? page_.value(value++) : QStringView(c.text));
            else
                paintShape(c, top);
        }
        drawFrame(canvas_, band.frame, left_, top, width, band.height);
    }

private:
    void paintText(const Control& c, double bandTop, QStringView text)
    {
        // An empty text draws nothing, not even its white box.
        if (text.isEmpty())
            return;
        // The same canvas measures and draws, so a centred text is centred on the width it is
        // actually drawn with.
        const double width = canvas_.textWidth(text, c.font);
        canvas_.drawText(left_ + c.textLeft(width), bandTop + c.y, width,
                         canvas_.textHeight(c.font), text, c.font);
    }

    void paintShape(const Control& c, double bandTop)
    {
        const double x = left_ + c.x;
        const double y = bandTop + c.y;
        if (c.kind == ControlKind::RuleShape) {
            // A rule is two hairlines at its left and right edges, with no top or bottom.
            canvas_.drawLine(x, y, x, y + c.height, 0);
            canvas_.drawLine(x + c.width, y, x + c.width, y + c.height, 0);
        } else {
            drawFrame(canvas_, c.frame, x, y, c.width, c.height);
        }
    }

    const ReportLayout& layout_;
    const RecordedPage& page_;
    Canvas& canvas_;
    double left_;
};

}  // namespace

void renderPage(const ReportLayout& layout, const RecordedPage& page, Canvas& canvas)
{
    BandPainter painter(layout, page, canvas);
    for (const PrintedBand& band : page.bands())
        painter.paint(band);
}

}  // namespace reporting
