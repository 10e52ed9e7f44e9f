/*
 * Stacks report bands down pages in hundredths of a millimetre. BandFlow tracks the page and
 * position, and paginate feeds it the title, column header, details and summary, opening a new
 * page when a placement says so.
 */
#include "reporting/band_flow.h"

#include <algorithm>
#include <cmath>

namespace reporting {

int toHundredths(double mm)
{
    return int(std::lround(mm * 100));
}

BandFlow::BandFlow(PageArea area, std::optional<int> columnHeaderHeight)
    : area_(area), headerHeight_(columnHeaderHeight)
{
}

Placement BandFlow::place(int height)
{
    Placement placement;
    // Room and height are compared in whole tenths: with 105 left, a band of 109 still fits (both
    // give 10), while one of 110 starts a page.
    const int roomTenths = (area_.bottom - position_) / 10;
    const bool firstBand = page_ == 0;
    const bool tallerThanPage = height > area_.bottom - area_.top;
    // A band taller than the whole area never moves to a new page, since it would fit none.
    if (firstBand || (height / 10 > roomTenths && !tallerThanPage)) {
        placement.startsPage = true;
        ++page_;
        position_ = area_.top;
        if (page_ > 1 && headerHeight_) {
            placement.repeatedHeaderTop = position_;
            position_ += *headerHeight_;
        }
    }
    placement.page = page_;
    placement.top = position_;
    position_ += height;
    return placement;
}

int PlannedPage::detailLines() const
{
    return int(std::count(bands.begin(), bands.end(), PlannedBand::Detail));
}

std::vector<PlannedPage> paginate(PageArea area, BandHeights heights, int rows)
{
    std::vector<PlannedPage> pages;
    BandFlow flow(area, heights.columnHeader);
    auto print = [&](PlannedBand band, int height) {
        const Placement p = flow.place(height);
        if (p.startsPage)
            pages.emplace_back();
        if (p.repeatedHeaderTop)
            pages.back().bands.push_back(PlannedBand::ColumnHeader);
        pages.back().bands.push_back(band);
    };
    print(PlannedBand::Title, heights.title);
    if (rows > 0)
        print(PlannedBand::ColumnHeader, heights.columnHeader);
    // With no rows, one detail band is still printed, but no column header.
    for (int row = 0; row < std::max(rows, 1); ++row)
        print(PlannedBand::Detail, heights.detail);
    print(PlannedBand::Summary, heights.summary);
    return pages;
}

}  // namespace reporting
