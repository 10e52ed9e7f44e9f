/*
 * Checks the pagination engine in two forms. paginate() turns a row count into pages of planned
 * bands for a page area and a set of band heights. BandFlow places bands one at a time, reporting
 * each band's top, its page, whether it starts a page and where a repeated header goes. Positions
 * and heights are in hundredths of a millimetre, as the 36.19 mm comment against a top of 3619
 * shows. The cases cover detail lines per page, band order, exact placement, room rounded to whole
 * tenths, and bands taller than a page.
 */
#include "reporting/band_flow.h"

#include <gtest/gtest.h>

using namespace reporting;

namespace {

// The ledger report: A4 landscape, 10 mm top and bottom margins.
const PageArea a4Landscape{1000, 20000};
// Worked through with these heights: page 1 puts the title at 1000, the header at 3619 and the
// first line at 4280. 23 lines end at 4280+23*661=19483, and a 24th would pass 20000. A later page
// starts lines at 1661 under the repeated header, so 27 lines end at 19508. The 1058 summary fits
// after 22 or 26 lines but not after 23 or 27.
const BandHeights ledger{2619, 661, 661, 1058};

using B = PlannedBand;

// Collects each page's detail-line count in page order, so a whole pagination compares as one
// vector.
std::vector<int> detailLinesPerPage(const std::vector<PlannedPage>& pages)
{
    std::vector<int> lines;
    for (const PlannedPage& p : pages)
        lines.push_back(p.detailLines());
    return lines;
}

}  // namespace

TEST(ReportingBandFlow, DetailLinesPerPageForTheLedgerLayout)
{
    struct Case {
        int rows;
        std::vector<int> lines;
    };
    // Zero rows still give one page with a single empty detail line. Each case where the summary
    // no longer fits ends in a page of 0 lines that carries only the summary.
    const Case cases[] = {
        {0, {1}},            // one empty detail line
        {1, {1}},
        {22, {22}},
        {23, {23, 0}},       // the summary no longer fits
        {24, {23, 1}},
        {49, {23, 26}},
        {50, {23, 27, 0}},
        {51, {23, 27, 1}},
        {77, {23, 27, 27, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(detailLinesPerPage(paginate(a4Landscape, ledger, c.rows)), c.lines)
            << c.rows << " rows";
}

TEST(ReportingBandFlow, BandsOnEachPage)
{
    // With no rows there is no column header; one row adds it between the title and the detail
    // line.
    EXPECT_EQ(paginate(a4Landscape, ledger, 0).at(0).bands,
              (std::vector<B>{B::Title, B::Detail, B::Summary}));
    EXPECT_EQ(paginate(a4Landscape, ledger, 1).at(0).bands,
              (std::vector<B>{B::Title, B::ColumnHeader, B::Detail, B::Summary}));

    const auto pages = paginate(a4Landscape, ledger, 51);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0].bands.front(), B::Title);
    // Only page 1 starts with the title; later pages start with the column header. The last page
    // of 51 rows holds the one line left after 23+27, then the summary.
    EXPECT_EQ(pages[1].bands.front(), B::ColumnHeader);
    EXPECT_EQ(pages[2].bands, (std::vector<B>{B::ColumnHeader, B::Detail, B::Summary}));
}

TEST(ReportingBandFlow, PlacesBandsWithoutGapsAndRepeatsTheHeader)
{
    // 661 is the header height repeated on later pages; the other tests pass nullopt for no
    // repeated header.
    BandFlow flow(a4Landscape, 661);
    const Placement title = flow.place(2619);
    EXPECT_TRUE(title.startsPage);
    EXPECT_EQ(title.top, 1000);
    EXPECT_FALSE(title.repeatedHeaderTop);
    EXPECT_EQ(flow.place(661).top, 3619);  // column header at 36.19 mm
    EXPECT_EQ(flow.place(661).top, 4280);  // first detail line
    for (int i = 1; i < 23; ++i)
        EXPECT_FALSE(flow.place(661).startsPage);
    // The 24th line would end at 20144, past the bottom at 20000. It opens page 2 with the header
    // at 1000 and the line under it at 1000+661=1661.
    const Placement next = flow.place(661);
    EXPECT_TRUE(next.startsPage);
    EXPECT_EQ(next.page, 2);
    EXPECT_EQ(next.repeatedHeaderTop, 1000);
    EXPECT_EQ(next.top, 1661);
}

TEST(ReportingBandFlow, RoomIsCountedInWholeTenths)
{
    // 5.05 mm left: a 5.09 mm band (50 whole tenths) still fits, 5.10 does not.
    const PageArea area{0, 1505};
    // After the 1000 band, 505 hundredths remain, which is 50 whole tenths. A 509 band also counts
    // as 50 tenths and fits, while 510 counts as 51 and moves on.
    BandFlow fits(area, std::nullopt);
    fits.place(1000);
    EXPECT_FALSE(fits.place(509).startsPage);

    BandFlow overflows(area, std::nullopt);
    overflows.place(1000);
    EXPECT_TRUE(overflows.place(510).startsPage);
}

TEST(ReportingBandFlow, BandTallerThanAPagePrintsWhereItIs)
{
    // A band taller than the whole area does not start a new page; it is printed at the current
    // top, 400, and the page count stays 1.
    BandFlow flow({0, 1000}, std::nullopt);
    flow.place(400);
    const Placement tall = flow.place(1500);
    EXPECT_FALSE(tall.startsPage);
    EXPECT_EQ(tall.top, 400);
    EXPECT_EQ(flow.pageCount(), 1);
}
