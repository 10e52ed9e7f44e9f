#pragma once

#include "reporting/canvas.h"
#include "reporting/layout.h"
#include "reporting/recorded_page.h"

#include <QString>
#include <memory>
#include <variant>
#include <vector>

namespace reporting {

// A page as a list of what it draws, in millimetres: what tests compare.
struct FillItem {
    double x, y, width, height;
};
struct TextItem {
    double x, y, width, height;
    QString text;
    int font;
};
struct LineItem {
    double x1, y1, x2, y2, width;
};
using DisplayItem = std::variant<FillItem, TextItem, LineItem>;

struct DisplayList {
    std::vector<DisplayItem> items;  // in drawing order

    std::vector<TextItem> texts() const;
    std::vector<LineItem> lines() const;
    // The first text drawn with exactly this content, or nullptr.
    const TextItem* findText(const QString& text) const;
};

// Records what a page draws; texts are measured with the fonts' own metrics
// at a fine resolution, independent of any screen.
class DisplayListCanvas : public Canvas {
public:
    explicit DisplayListCanvas(const std::vector<LayoutFont>& fonts);
    ~DisplayListCanvas() override;

    double textWidth(QStringView text, int font) override;
    double textHeight(int font) override;
    void fillWhite(double x, double y, double width, double height) override;
    void drawText(double x, double y, double width, double height, QStringView text,
                  int font) override;
    void drawLine(double x1, double y1, double x2, double y2, double width) override;

    DisplayList take() { return std::move(list_); }

private:
    struct Metrics;
    std::unique_ptr<Metrics> metrics_;
    DisplayList list_;
};

DisplayList displayList(const ReportLayout& layout, const RecordedPage& page);

}  // namespace reporting
