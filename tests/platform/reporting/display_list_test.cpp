/*
 * Checks displayList(), which turns one recorded page from ReportGenerator into drawing items:
 * texts, fills and lines, placed in millimetres from the paper's corner. The fixture generates the
 * small layout over in-memory rows with a fixed date and converts only the first page. The cases
 * check text positions, fonts and measured widths, and the drawing order inside a band: background
 * fill, rules, texts, then frame lines. They also check that empty values and unframed edges draw
 * nothing.
 */
#include "reporting/display_list.h"
#include "reporting/generator.h"
#include "reporting/page_renderer.h"
#include "tests/platform/reporting/memory_rows.h"
#include "tests/platform/reporting/qt_app.h"
#include "tests/platform/reporting/small_layout.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

using namespace reporting;

namespace {

const auto* const application = testing_support::registerApplication<QGuiApplication>;

// Frame lines are drawn inset by half their width, so the outer edge of the stroke meets the band
// edge; the frame checks subtract or add this amount.
constexpr double half = frameLineWidthMm / 2;

class ReportingDisplayList : public ::testing::Test {
protected:
    // Generates every page and keeps them all, but converts only the first; at(0) throws if no
    // page was delivered.
    DisplayList firstPage(testing_support::MemoryRows& rows)
    {
        std::vector<RecordedPage> pages;
        GenerationMonitor quiet;
        ReportGenerator(layout, rows, [] { return QStringLiteral("2024-5-6"); })
            .generate(quiet, [&](RecordedPage&& p) { pages.push_back(std::move(p)); });
        return displayList(layout, pages.at(0));
    }

    ReportLayout layout = testing_support::smallLayout();
};

// Returns the index of the first text item with exactly this text, or items.size() when there is
// none, so callers can compare drawing positions.
size_t indexOfText(const DisplayList& list, const QString& text)
{
    for (size_t i = 0; i < list.items.size(); ++i)
        if (const auto* t = std::get_if<TextItem>(&list.items[i]); t && t->text == text)
            return i;
    return list.items.size();
}

}  // namespace

TEST_F(ReportingDisplayList, PlacesTextsInMillimetresFromThePaperCorner)
{
    testing_support::MemoryRows rows(std::vector<testing_support::MemoryRows::Row>{
        {{"code", "K-7"}, {"name", "a rather long product name"}, {"amount", "5"}}});
    const DisplayList list = firstPage(rows);

    // Title at the top margin (10 mm), bands at the left margin (20 mm).
    const TextItem* title = list.findText("Ledger");
    ASSERT_NE(title, nullptr);
    EXPECT_DOUBLE_EQ(title->x, 30);
    EXPECT_DOUBLE_EQ(title->y, 12);
    EXPECT_EQ(title->font, 1);
    EXPECT_DOUBLE_EQ(list.findText("K-7")->x, 80);

    // Header under the title (25 mm), the detail line under it (31 mm).
    EXPECT_DOUBLE_EQ(list.findText("Name")->y, 26);
    const TextItem* name = list.findText("a rather long product name");
    ASSERT_NE(name, nullptr);
    EXPECT_DOUBLE_EQ(name->y, 32);
    EXPECT_GT(name->width, 20) << "printed at its full width, never cut";
    // The centre of the measured text width lands on the layout box's centre at 60 mm, so long
    // text spreads past both box edges instead of being clipped.
    EXPECT_NEAR(name->x + name->width / 2, 60, 1e-9) << "centred on the layout box's centre";
    EXPECT_GT(name->height, 3);

    // The summary's system values.
    EXPECT_DOUBLE_EQ(list.findText("2024-5-6")->x, 22);
    // The summary prints both its row count and its page number as "1"; their x positions, 60 and
    // 100, tell the two apart.
    std::vector<double> ones;  // the row count and the page number
    for (const TextItem& t : list.texts())
        if (t.text == "1")
            ones.push_back(t.x);
    EXPECT_EQ(ones, (std::vector<double>{60, 100}));
}

TEST_F(ReportingDisplayList, DrawsBackgroundFirstThenControlsThenFrameLinesInsideTheEdges)
{
    testing_support::MemoryRows rows(std::vector<testing_support::MemoryRows::Row>{
        {{"code", "K"}, {"name", "wide wide wide wide"}, {"amount", "5"}}});
    const DisplayList list = firstPage(rows);

    // The detail band (top 31 mm, height 6 mm): white background, rule, texts, frame.
    size_t i = 0;
    // Finds the detail band's background fill by its top of 31 mm; the assert below fails if no
    // fill has that top.
    while (i < list.items.size()) {
        const auto* fill = std::get_if<FillItem>(&list.items[i]);
        if (fill && fill->y == 31)
            break;
        ++i;
    }
    ASSERT_LT(i, list.items.size());
    const auto fill = std::get<FillItem>(list.items[i]);
    // The band fill spans the whole printable width, 267 mm from the 20 mm left margin.
    EXPECT_DOUBLE_EQ(fill.x, 20);
    EXPECT_DOUBLE_EQ(fill.width, 267);
    EXPECT_DOUBLE_EQ(fill.height, 6);

    // The column rules follow the fill directly, before any text of the band.
    const auto ruleLeft = std::get<LineItem>(list.items[i + 1]);
    const auto ruleRight = std::get<LineItem>(list.items[i + 2]);
    EXPECT_DOUBLE_EQ(ruleLeft.x1, 50);
    EXPECT_DOUBLE_EQ(ruleRight.x1, 70);
    EXPECT_DOUBLE_EQ(ruleLeft.y2 - ruleLeft.y1, 6);
    EXPECT_EQ(ruleLeft.width, 0) << "column rules are hairlines";

    // The wide text comes after the rules, so its white box covers them.
    const size_t text = indexOfText(list, "wide wide wide wide");
    EXPECT_EQ(text, i + 3);

    // Frame: bottom, left, right, each one point thick and inside its edge.
    const auto bottom = std::get<LineItem>(list.items[i + 5]);
    const auto left = std::get<LineItem>(list.items[i + 6]);
    const auto right = std::get<LineItem>(list.items[i + 7]);
    // The bottom edge is 31+6=37 mm and the right edge is 20+267=287 mm, each moved inward by half
    // the stroke width.
    EXPECT_DOUBLE_EQ(bottom.y1, 37 - half);
    EXPECT_DOUBLE_EQ(left.x1, 20 + half);
    EXPECT_DOUBLE_EQ(right.x1, 287 - half);
    EXPECT_DOUBLE_EQ(right.width, frameLineWidthMm);
}

TEST_F(ReportingDisplayList, EmptyValuesDrawNothingAndBoxesDrawOnlyTheirFrame)
{
    testing_support::MemoryRows rows;
    const DisplayList list = firstPage(rows);
    // With no rows, every value is empty and no text item is made for an empty string.
    EXPECT_EQ(list.findText(""), nullptr);
    EXPECT_EQ(list.findText("Name"), nullptr) << "no column header without rows";

    // The title box frames its top and left edges only.
    int boxLines = 0;
    // Counts lines lying within the title box's area, 20–25 mm down and starting at or left of 60
    // mm; two means only its top and left edges are framed.
    for (const LineItem& l : list.lines())
        if (l.y1 >= 20 - 1e-9 && l.y2 <= 25 + 1e-9 && l.x1 <= 60)
            ++boxLines;
    EXPECT_EQ(boxLines, 2);
}
