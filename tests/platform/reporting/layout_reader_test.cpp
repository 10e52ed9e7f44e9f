/*
 * Checks readLayout and readLayoutFile, which parse a JSON report layout into a ReportLayout of
 * page setup, fonts, bands and controls, and throw LayoutError on bad input. One case reads the
 * shared small layout and spot-checks parsed and derived values such as printable size, frames,
 * fonts, alignment and system values. One feeds broken variants of a valid page block and looks
 * for a message fragment in each error. The last checks that a missing file's path appears in its
 * message.
 */
#include "reporting/layout_reader.h"
#include "tests/platform/reporting/small_layout.h"

#include <gtest/gtest.h>

using namespace reporting;

TEST(ReportingLayoutReader, ReadsPageBandsControlsAndFonts)
{
    const ReportLayout layout = testing_support::smallLayout();
    EXPECT_EQ(layout.page.orientation, QPageLayout::Landscape);
    EXPECT_DOUBLE_EQ(layout.page.paperWidthMm, 297);
    EXPECT_DOUBLE_EQ(layout.page.printableWidthMm(), 267);
    EXPECT_DOUBLE_EQ(layout.page.printableHeightMm(), 50);
    ASSERT_EQ(layout.bands.size(), 4u);
    EXPECT_EQ(layout.band(BandType::Title)->name, "Title");
    EXPECT_TRUE(layout.band(BandType::ColumnHeader)->frame.top);
    EXPECT_FALSE(layout.band(BandType::Detail)->frame.top);

    const Control* big = layout.control("T1");
    ASSERT_NE(big, nullptr);
    // A control refers to its font by key into layout.fonts, here a 14-point bold Arial.
    EXPECT_EQ(layout.fonts.at(big->font), (LayoutFont{"Arial", 14, true}));
    const Control* centred = layout.control("D1");
    EXPECT_EQ(centred->alignment, TextAlignment::Centre);
    EXPECT_DOUBLE_EQ(centred->textLeft(10), 35);
    const Control* rule = layout.control("Rule");
    EXPECT_DOUBLE_EQ(rule->width, 20);
    EXPECT_EQ(layout.control("S3")->systemValue, SystemValueKind::PageNumber);
    EXPECT_EQ(layout.bandNamed("Summary")->dynamicTextCount(), 3);
}

TEST(ReportingLayoutReader, RefusesBrokenLayoutsWithAMessage)
{
    // A valid page and font block; each broken case below varies only one band or control.
    const QByteArray page =
        R"("page": {"paper": "A4", "orientation": "landscape", "paperWidth": 2970,
           "paperLength": 2100, "margins": {"top": 100, "bottom": 100, "left": 180, "right": 50}},
           "fonts": {"report": {"family": "Arial", "size": 10}})";
    // Wraps one band's JSON into a complete layout, so each case isolates a single fault.
    auto withBand = [&](const char* band) {
        return "{\"name\": \"x\", " + page + ", \"bands\": [" + QByteArray(band) + "]}";
    };
    struct Case {
        QByteArray json;
        const char* message;
    };
    // Messages are matched as substrings of what(), so the exact wording around them may vary.
    const Case cases[] = {
        {"{\"name\": ", "report layout, text"},
        {"[]", "root: must be an object"},
        {withBand(R"({"name": "B", "type": "footer", "height": 5})"), "unknown value \"footer\""},
        {withBand(R"({"name": "B", "type": "detail"})"), "\"height\" must be a number"},
        {withBand(R"({"name": "B", "type": "detail", "height": 5, "controls": [
            {"name": "C", "kind": "label", "text": "a", "x": 1, "y": 1, "font": "nope"}]})"),
         "control C: unknown font \"nope\""},
        {withBand(R"({"name": "B", "type": "detail", "height": 5, "controls": [
            {"name": "C", "kind": "rule", "x": 9, "to": 1, "y": 0, "height": 5}]})"),
         "control C: its right edge lies left of its left edge"},
        {withBand(R"({"name": "B", "type": "detail", "height": 5, "frame": "top middle"})"),
         "unknown value \"middle\""},
        {withBand(R"({"name": "B", "type": "detail", "height": 5, "width": 279.1})"),
         "band B: its width does not fit on the paper"},
        {withBand(R"({"name": "B", "type": "detail", "height": 5, "width": 0})"),
         "band B: its width does not fit on the paper"},
    };
    for (const Case& c : cases) {
        try {
            // Must throw; reaching the next line means the broken layout was accepted.
            readLayout(c.json);
            ADD_FAILURE() << "accepted: " << c.json.constData();
        } catch (const LayoutError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(ReportingLayoutReader, MissingFileNamesThePath)
{
    try {
        // The error for an unreadable file must name the path it tried.
        readLayoutFile("/nonexistent/layout.json");
        FAIL();
    } catch (const LayoutError& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/layout.json"), std::string::npos);
    }
}
