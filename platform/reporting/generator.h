#pragma once

#include "reporting/band_flow.h"
#include "reporting/layout.h"
#include "reporting/recorded_page.h"
#include "reporting/row_source.h"

#include <functional>

namespace reporting {

// Hooks of whoever watches a generation (the preview, the printing progress).
class GenerationMonitor {
public:
    virtual ~GenerationMonitor() = default;
    virtual void letMessagesRun() {}
    virtual bool cancelled() const { return false; }
    virtual void progress(int /*percent*/) {}
};

enum class GenerationResult { Completed, Cancelled };

// Walks the rows once from the first and prints the layout's bands onto pages:
// title, column header, one detail line per row, summary. Rows that fail to
// read throw out of generate(); the pages finished before stay delivered.
class ReportGenerator {
public:
    using PageSink = std::function<void(RecordedPage&&)>;
    using DateText = std::function<QString()>;

    ReportGenerator(const ReportLayout& layout, RowSource& rows, DateText dateText);

    GenerationResult generate(GenerationMonitor& monitor, const PageSink& sink);

private:
    GenerationResult walk(GenerationMonitor& monitor);
    void print(int band);
    void printBandAt(int band, int top);
    QString systemValue(SystemValueKind kind) const;
    void finishPage();

    const ReportLayout& layout_;
    RowSource& rows_;
    DateText dateText_;
    PageSink sink_;
    int title_ = -1, columnHeader_ = -1, detail_ = -1, summary_ = -1;
    std::optional<BandFlow> flow_;
    std::optional<RecordedPage> page_;
    bool haveRow_ = false;
    int detailCount_ = 0;
};

PageArea pageArea(const PageSettings& page);

}  // namespace reporting
