#pragma once

#include "reporting/canvas.h"
#include "reporting/layout.h"
#include "reporting/recorded_page.h"

namespace reporting {

// A frame line is one point thick.
inline constexpr double frameLineWidthMm = 25.4 / 72;

// Draws one recorded page: for each band a white background, its controls in
// layout order, its frame lines last.
void renderPage(const ReportLayout& layout, const RecordedPage& page, Canvas& canvas);

}  // namespace reporting
