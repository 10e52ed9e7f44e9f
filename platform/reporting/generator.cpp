/*
 * Walks the row source once and turns the layout's bands into RecordedPage objects, handing each
 * finished page to the sink. The constructor resolves the four band types to indices into
 * layout.bands, with -1 meaning absent. generate() brackets the walk with walkBegins/walkEnded,
 * also when reading throws. walk() asks BandFlow where each band goes. print() closes the current
 * page when the flow starts a new one and reprints the column header there. printBandAt() collects
 * the dynamic text values in control order.
 */
#include "reporting/generator.h"

namespace reporting {
namespace {

int indexOf(const ReportLayout& layout, BandType type)
{
    const Band* band = layout.band(type);
    // The index is the pointer's offset into the bands vector, because band() returns a pointer to
    // an element of it.
    return band ? int(band - layout.bands.data()) : -1;
}

}  // namespace

PageArea pageArea(const PageSettings& page)
{
    // Margins are tenths of a millimetre, so times 10 gives hundredths. For example, 210 mm paper
    // with margins of 100 gives top 1000 and bottom 21000 - 1000 = 20000.
    return {page.topMargin * 10, toHundredths(page.paperHeightMm) - page.bottomMargin * 10};
}

ReportGenerator::ReportGenerator(const ReportLayout& layout, RowSource& rows, DateText dateText)
    : layout_(layout), rows_(rows), dateText_(std::move(dateText))
{
    title_ = indexOf(layout, BandType::Title);
    columnHeader_ = indexOf(layout, BandType::ColumnHeader);
    detail_ = indexOf(layout, BandType::Detail);
    summary_ = indexOf(layout, BandType::Summary);
}

GenerationResult ReportGenerator::generate(GenerationMonitor& monitor, const PageSink& sink)
{
    // The row source is told the walk ended even when walk() throws, and the exception is then
    // passed on.
    sink_ = sink;
    rows_.walkBegins();
    GenerationResult result;
    try {
        result = walk(monitor);
    } catch (...) {
        rows_.walkEnded();
        throw;
    }
    rows_.walkEnded();
    return result;
}

GenerationResult ReportGenerator::walk(GenerationMonitor& monitor)
{
    std::optional<int> headerHeight;
    if (columnHeader_ >= 0)
        headerHeight = toHundredths(layout_.bands[columnHeader_].height);
    // A new flow and no open page each time, so a later generate() starts again at page 1.
    flow_.emplace(pageArea(layout_.page), headerHeight);
    page_.reset();

    const bool open = rows_.isOpen();
    if (open)
        rows_.first();
    haveRow_ = open && !rows_.eof();
    // A closed query has no rows to count.
    detailCount_ = open ? rows_.recordCount() : 0;

    // Without rows, the column header is left out. The detail band is printed once with empty
    // field texts, because haveRow_ is false.
    if (!haveRow_) {
        if (!layout_.printIfEmpty)
            return GenerationResult::Completed;
        print(title_);
        print(detail_);
        print(summary_);
        finishPage();
        return GenerationResult::Completed;
    }

    monitor.letMessagesRun();
    // A cancelled walk returns without passing the page being filled to the sink.
    if (monitor.cancelled())
        return GenerationResult::Cancelled;
    print(title_);
    print(columnHeader_);
    int printed = 0;
    monitor.progress(0);
    while (!rows_.eof()) {
        monitor.letMessagesRun();
        if (monitor.cancelled())
            return GenerationResult::Cancelled;
        print(detail_);
        rows_.next();
        ++printed;
        // The product is taken in 64 bits so large counts cannot overflow. For example, 3 of 8
        // rows gives 300 / 8 = 37 percent.
        if (detailCount_ > 0)
            monitor.progress(int(qint64(printed) * 100 / detailCount_));
    }
    haveRow_ = false;
    print(summary_);
    finishPage();
    return GenerationResult::Completed;
}

void ReportGenerator::print(int band)
{
    if (band < 0)
        return;
    const Placement p = flow_->place(toHundredths(layout_.bands[band].height));
    // On the first band, page_ is still empty, so finishPage() does nothing.
    if (p.startsPage) {
        finishPage();
        page_.emplace(p.page);
    }
    if (p.repeatedHeaderTop)
        printBandAt(columnHeader_, *p.repeatedHeaderTop);
    printBandAt(band, p.top);
}

void ReportGenerator::printBandAt(int band, int top)
{
    std::vector<QString> values;
    // Values are pushed only for field and system texts, in control order. That is the order in
    // which the renderer takes them back from the page.
    for (const Control& c : layout_.bands[band].controls) {
        if (c.kind == ControlKind::FieldText)
            values.push_back(haveRow_ ? rows_.displayText(c.field) : QString());
        else if (c.kind == ControlKind::SystemValue)
            values.push_back(systemValue(c.systemValue));
    }
    page_->addBand(band, top, values);
}

QString ReportGenerator::systemValue(SystemValueKind kind) const
{
    switch (kind) {
    case SystemValueKind::Date:
        return dateText_();
    case SystemValueKind::DetailCount:
        return QString::number(detailCount_);
    case SystemValueKind::PageNumber:
        // Read after place() has run for this band, so the count includes the page the band lands
        // on.
        return QString::number(flow_->pageCount());
    }
    return {};
}

void ReportGenerator::finishPage()
{
    if (page_) {
        page_->shrinkToFit();   // a preview keeps thousands of them
        sink_(std::move(*page_));
        page_.reset();
    }
}

}  // namespace reporting
