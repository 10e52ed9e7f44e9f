#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <vector>

namespace reporting {

// One band printed on a page: which band of the layout, where, and the texts
// of its field texts and system values in layout order.
struct PrintedBand {
    int band = 0;        // index into ReportLayout::bands
    int top = 0;         // hundredths of a millimetre from the paper's top edge
    int firstValue = 0;  // index of its first text in the page's value list
};

// A generated page, kept compactly: the bands printed on it and their texts,
// nothing else. Drawing it needs only the layout, so paging and zooming never
// walk the rows again.
class RecordedPage {
public:
    explicit RecordedPage(int number) : number_(number) {}

    int number() const { return number_; }
    void addBand(int band, int top, const std::vector<QString>& values);
    // The page is complete: gives back the room kept for more bands.
    void shrinkToFit();

    const std::vector<PrintedBand>& bands() const { return bands_; }
    QStringView value(int index) const;

private:
    int number_;
    std::vector<PrintedBand> bands_;
    QString text_;                    // every value, one after the other
    std::vector<std::uint32_t> ends_;  // where each value ends in text_
};

}  // namespace reporting
