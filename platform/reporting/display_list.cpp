/*
 * Records each page drawing call as a plain item instead of painting, so tests can compare
 * positions and texts in millimetres. DisplayListCanvas measures texts with QFontMetricsF bound to
 * a 1200 dpi one-pixel image, so widths do not depend on any screen. renderPage drives the canvas.
 * take() then moves the finished list out. displayList() runs that whole sequence for one page.
 */
#include "reporting/display_list.h"

#include "reporting/page_renderer.h"
#include "reporting/painter_canvas.h"

#include <QFontMetricsF>
#include <QImage>

namespace reporting {
namespace {

// Pixels per inch of the measuring image. Every metric is divided by it and multiplied by 25.4, so
// 1200 pixels of advance are 25.4 mm.
constexpr int measuringDpi = 1200;

// Copies the items of one variant alternative, keeping their drawing order and skipping the
// others.
template <typename Item>
std::vector<Item> itemsOf(const std::vector<DisplayItem>& items)
{
    std::vector<Item> out;
    for (const DisplayItem& item : items)
        if (const auto* i = std::get_if<Item>(&item))
            out.push_back(*i);
    return out;
}

}  // namespace

std::vector<TextItem> DisplayList::texts() const
{
    return itemsOf<TextItem>(items);
}

std::vector<LineItem> DisplayList::lines() const
{
    return itemsOf<LineItem>(items);
}

// Compares whole contents, so a text that only contains the searched one does not match.
const TextItem* DisplayList::findText(const QString& text) const
{
    for (const DisplayItem& item : items)
        if (const auto* t = std::get_if<TextItem>(&item); t && t->text == text)
            return t;
    return nullptr;
}

struct DisplayListCanvas::Metrics {
    QImage device{1, 1, QImage::Format_Mono};
    std::vector<QFontMetricsF> fonts;
};

DisplayListCanvas::DisplayListCanvas(const std::vector<LayoutFont>& fonts) : metrics_(std::make_unique<Metrics>())
{
    // 1200 / 0.0254 is about 47244.09, truncated to 47244 dots per metre.
    const int dotsPerMetre = int(measuringDpi / 0.0254);
    metrics_->device.setDotsPerMeterX(dotsPerMetre);
    metrics_->device.setDotsPerMeterY(dotsPerMetre);
    // One metrics object per layout font, in the same order, so a control's font index selects its
    // metrics. at() throws on an index outside the list.
    for (const LayoutFont& layoutFont : fonts)
        metrics_->fonts.emplace_back(qtFont(layoutFont), &metrics_->device);
}

DisplayListCanvas::~DisplayListCanvas() = default;

double DisplayListCanvas::textWidth(QStringView text, int font)
{
    return metrics_->fonts.at(font).horizontalAdvance(text.toString()) * 25.4 / measuringDpi;
}

double DisplayListCanvas::textHeight(int font)
{
    return metrics_->fonts.at(font).height() * 25.4 / measuringDpi;
}

void DisplayListCanvas::fillWhite(double x, double y, double width, double height)
{
    list_.items.push_back(FillItem{x, y, width, height});
}

void DisplayListCanvas::drawText(double x, double y, double width, double height,
                                 QStringView text, int font)
{
    list_.items.push_back(TextItem{x, y, width, height, text.toString(), font});
}

void DisplayListCanvas::drawLine(double x1, double y1, double x2, double y2, double width)
{
    list_.items.push_back(LineItem{x1, y1, x2, y2, width});
}

// A fresh canvas per call, so items of different pages never mix.
DisplayList displayList(const ReportLayout& layout, const RecordedPage& page)
{
    DisplayListCanvas canvas(layout.fonts);
    renderPage(layout, page, canvas);
    return canvas.take();
}

}  // namespace reporting
