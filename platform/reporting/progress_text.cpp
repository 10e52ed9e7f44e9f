/*
 * Decides when the preview's progress text changes, from the last shown percentage and whether the
 * panel is empty.
 */
#include "reporting/progress_text.h"

namespace reporting {

std::optional<QString> ProgressText::update(int percent)
{
    if (percent <= 0 || percent >= 100) {
        shown_ = percent <= 0 ? 0 : 100;
        if (empty_)
            return std::nullopt;
        empty_ = true;
        return QString();
    }
    // From 10 %, 13 is skipped and 15 shows.
    if (percent < shown_ + 5)
        return std::nullopt;
    shown_ = percent;
    empty_ = false;
    return QString::number(percent) + u'%';
}

}  // namespace reporting
