/*
 * Keeps a page's texts in one string with end offsets, each value being a slice.
 */
#include "reporting/recorded_page.h"

namespace reporting {

void RecordedPage::addBand(int band, int top, const std::vector<QString>& values)
{
    bands_.push_back({band, top, int(ends_.size())});
    for (const QString& v : values) {
        text_ += v;
        ends_.push_back(std::uint32_t(text_.size()));
    }
}

void RecordedPage::shrinkToFit()
{
    bands_.shrink_to_fit();
    text_.squeeze();
    ends_.shrink_to_fit();
}

QStringView RecordedPage::value(int index) const
{
    // With values "ab" and "c", ends_ holds 2 and 3, so value(1) starts at 2 with length 1.
    const std::uint32_t begin = index == 0 ? 0 : ends_.at(index - 1);
    return QStringView(text_).mid(begin, ends_.at(index) - begin);
}

}  // namespace reporting
