#pragma once

#include <optional>
#include <vector>

namespace reporting {

// Lengths in the flow are whole hundredths of a millimetre, so that adding up
// band heights never drifts.
int toHundredths(double mm);

// The printable strip of a page, from the paper's top edge.
struct PageArea {
    int top = 0;
    int bottom = 0;
};

// Where the next band goes.
struct Placement {
    bool startsPage = false;           // a new page begins with this band
    int page = 0;                      // 1-based
    std::optional<int> repeatedHeaderTop;  // the column header reprinted on the new page
    int top = 0;                       // the band's own top
};

// Stacks bands down pages without gaps. A band goes to a new page when its
// height is greater than the room left above the bottom margin, both counted
// in whole tenths of a millimetre; every page after the first starts with the
// column header (when the report has one). A band taller than a whole page
// prints where it is.
class BandFlow {
public:
    BandFlow(PageArea area, std::optional<int> columnHeaderHeight);

    Placement place(int height);
    int pageCount() const { return page_; }

private:
    PageArea area_;
    std::optional<int> headerHeight_;
    int page_ = 0;
    int position_ = 0;
};

enum class PlannedBand { Title, ColumnHeader, Detail, Summary };

struct PlannedPage {
    std::vector<PlannedBand> bands;
    int detailLines() const;
};

struct BandHeights {
    int title = 0;
    int columnHeader = 0;
    int detail = 0;
    int summary = 0;
};

// The pages of a report of `rows` detail lines: the title, the column header
// (only when there are rows), the detail lines (one empty line when there are
// none) and the summary.
std::vector<PlannedPage> paginate(PageArea area, BandHeights heights, int rows);

}  // namespace reporting
