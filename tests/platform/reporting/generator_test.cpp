/*
 * Exercises ReportGenerator's walk over a RowSource. It prints the title, the column header, one
 * detail band per row and the summary. Each finished page is handed to a callback as a
 * RecordedPage, while progress, message pumping and cancellation go through a GenerationMonitor.
 * The generate() helper flattens each delivered page into band names with their dynamic values, so
 * whole pages compare with ==. The cases cover page breaks with the small layout, empty and closed
 * sources, restarting from the first row, progress, cancellation, a failing row, and the
 * walkBegins/walkEnded notices.
 */
#include "reporting/generator.h"
#include "tests/platform/reporting/memory_rows.h"
#include "tests/platform/reporting/small_layout.h"

#include <gtest/gtest.h>

using namespace reporting;
using testing_support::MemoryRows;

namespace {

// One printed band: its layout name and its dynamic text values in print order.
struct Printed {
    QString band;
    std::vector<QString> values;
    friend bool operator==(const Printed&, const Printed&) = default;
};
using Page = std::vector<Printed>;

// gtest calls this to show Printed values in failure messages instead of raw bytes.
void PrintTo(const Printed& p, std::ostream* os)
{
    *os << p.band.toStdString() << "{";
    for (const QString& v : p.values)
        *os << '"' << v.toStdString() << "\" ";
    *os << "}";
}

// Counts letMessagesRun() calls and records every progress percent. cancelled() turns true once
// the count exceeds cancelAfterRuns; the default -1 never cancels.
class Watcher : public GenerationMonitor {
public:
    int messageRuns = 0;
    int cancelAfterRuns = -1;
    std::vector<int> percents;
    void letMessagesRun() override { ++messageRuns; }
    bool cancelled() const override { return cancelAfterRuns >= 0 && messageRuns > cancelAfterRuns; }
    void progress(int percent) override { percents.push_back(percent); }
};

struct Generation {
    GenerationResult result;
    std::vector<Page> pages;
};

// Checks that pages arrive numbered 1, 2, 3 in order. Each band's values are read from the page's
// flat value list, starting at the band's firstValue and running dynamicTextCount() values.
Generation generate(const ReportLayout& layout, RowSource& rows, GenerationMonitor& monitor)
{
    Generation run;
    ReportGenerator generator(layout, rows, [] { return QStringLiteral("2024-5-6"); });
    run.result = generator.generate(monitor, [&](RecordedPage&& page) {
        EXPECT_EQ(page.number(), int(run.pages.size()) + 1);
        Page printed;
        for (const PrintedBand& band : page.bands()) {
            Printed p{layout.bands.at(band.band).name, {}};
            for (int i = 0; i < layout.bands.at(band.band).dynamicTextCount(); ++i)
                p.values.push_back(page.value(band.firstValue + i).toString());
            printed.push_back(p);
        }
        run.pages.push_back(printed);
    });
    return run;
}

Generation generate(RowSource& rows)
{
    // Read once and shared by every caller of this overload.
    static const ReportLayout layout = testing_support::smallLayout();
    Watcher watcher;
    return generate(layout, rows, watcher);
}

// Row i has code "C<i>", name "item <i>" and amount i*10, so every printed value shows which row
// it came from.
MemoryRows ledger(int n)
{
    std::vector<MemoryRows::Row> rows;
    for (int i = 1; i <= n; ++i)
        rows.push_back({{"code", "C" + QString::number(i)},
                        {"name", "item " + QString::number(i)},
                        {"amount", QString::number(i * 10)}});
    return MemoryRows(rows);
}

}  // namespace

TEST(ReportingGenerator, PrintsTitleHeaderOneLinePerRowAndSummary)
{
    MemoryRows rows = ledger(3);
    const Generation run = generate(rows);
    EXPECT_EQ(run.result, GenerationResult::Completed);
    ASSERT_EQ(run.pages.size(), 1u);
    // The title shows the first row's code. The summary prints the date, the row count and the
    // page number.
    EXPECT_EQ(run.pages[0], (Page{{"Title", {"C1"}},
                                  {"Header", {}},
                                  {"Detail", {"item 1", "10"}},
                                  {"Detail", {"item 2", "20"}},
                                  {"Detail", {"item 3", "30"}},
                                  {"Summary", {"2024-5-6", "3", "1"}}}));
    EXPECT_TRUE(rows.eof()) << "the walk ends on the last row with the end flag set";
}

TEST(ReportingGenerator, SummaryThatNoLongerFitsGoesToANewPageUnderTheHeader)
{
    MemoryRows rows = ledger(4);
    const Generation run = generate(rows);
    ASSERT_EQ(run.pages.size(), 2u);
    // Four rows fill page 1 with title, header and 4 lines (6 bands), leaving no room for the
    // summary, which moves to page 2 under the repeated header.
    EXPECT_EQ(run.pages[0].size(), 6u);
    EXPECT_EQ(run.pages[1], (Page{{"Header", {}}, {"Summary", {"2024-5-6", "4", "2"}}}));
}

TEST(ReportingGenerator, LaterPagesStartWithTheHeaderAndHoldMoreLines)
{
    MemoryRows rows = ledger(12);
    const Generation run = generate(rows);
    ASSERT_EQ(run.pages.size(), 3u);
    EXPECT_EQ(run.pages[1].front(), (Printed{"Header", {}}));
    // 12 rows split as 4 on page 1, 7 on page 2 and the last one on page 3 together with the
    // summary.
    EXPECT_EQ(run.pages[1].size(), 8u);  // the header and 7 lines
    EXPECT_EQ(run.pages[2], (Page{{"Header", {}},
                                  {"Detail", {"item 12", "120"}},
                                  {"Summary", {"2024-5-6", "12", "3"}}}));
}

TEST(ReportingGenerator, NoRowsOrAClosedSourceGiveOnePageWithAnEmptyLine)
{
    // An empty or closed source gives the same page: an empty title value, one detail line with
    // empty values, and a summary counting 0 rows on page 1.
    const Page emptyPage{{"Title", {""}}, {"Detail", {"", ""}}, {"Summary", {"2024-5-6", "0", "1"}}};
    MemoryRows empty;
    EXPECT_EQ(generate(empty).pages, std::vector<Page>{emptyPage});

    MemoryRows closed = ledger(5);
    closed.open = false;
    EXPECT_EQ(generate(closed).pages, std::vector<Page>{emptyPage});
    // A closed source is never asked for its first row.
    EXPECT_EQ(closed.firstCalls, 0);
}

TEST(ReportingGenerator, EveryWalkStartsFromTheFirstRow)
{
    MemoryRows rows = ledger(2);
    generate(rows);
    const Generation again = generate(rows);
    // Each walk calls first() again, so the second run prints from row C1 and not from where the
    // first run left the rows.
    EXPECT_EQ(rows.firstCalls, 2);
    EXPECT_EQ(again.pages[0][0], (Printed{"Title", {"C1"}}));
}

TEST(ReportingGenerator, LetsMessagesRunOncePerRowAndReportsProgress)
{
    const ReportLayout layout = testing_support::smallLayout();
    MemoryRows rows = ledger(4);
    Watcher watcher;
    generate(layout, rows, watcher);
    // Progress reports 0 before the rows, then one step per row (i*100/4), ending at 100.
    EXPECT_EQ(watcher.messageRuns, 1 + 4);  // before the title, then before each row
    EXPECT_EQ(watcher.percents, (std::vector<int>{0, 25, 50, 75, 100}));
}

TEST(ReportingGenerator, CancellingStopsBeforeTheNextRowAndDeliversNothingMore)
{
    const ReportLayout layout = testing_support::smallLayout();
    MemoryRows rows = ledger(12);
    Watcher watcher;
    // The fourth message run exceeds 3, so cancelled() is seen before row 2 is printed. Page 1 was
    // never finished, so no page is delivered.
    watcher.cancelAfterRuns = 3;  // title and two lines, then cancelled
    const Generation run = generate(layout, rows, watcher);
    EXPECT_EQ(run.result, GenerationResult::Cancelled);
    EXPECT_TRUE(run.pages.empty());
    EXPECT_EQ(rows.current(), 2);
}

TEST(ReportingGenerator, AFailingRowEndsTheWalkWithTheErrorKeepingFinishedPages)
{
    const ReportLayout layout = testing_support::smallLayout();
    MemoryRows rows = ledger(12);
    // next() throws when leaving row 6. Page 1 (rows 0–3) is already delivered; the half-built
    // page 2 is dropped and the exception leaves generate().
    rows.failAtRow = 6;  // on page 2
    Watcher watcher;
    std::vector<int> delivered;
    ReportGenerator generator(layout, rows, [] { return QString(); });
    EXPECT_THROW(generator.generate(watcher,
                                    [&](RecordedPage&& p) { delivered.push_back(p.number()); }),
                 std::runtime_error);
    EXPECT_EQ(delivered, std::vector<int>{1});
}

TEST(ReportingGenerator, TellsTheRowsWhenTheWalkBeginsAndEndsHoweverItEnds)
{
    struct Case {
        const char* what;
        int cancelAfterRuns;
        int failAtRow;
        QString end;
    };
    const Case cases[] = {
        {"completed", -1, -1, "ended at row 12"},
        {"cancelled", 3, -1, "ended at row 2"},
        {"failed", -1, 6, "ended at row 6"},
    };
    const ReportLayout layout = testing_support::smallLayout();
    for (const Case& c : cases) {
        MemoryRows rows = ledger(12);
        rows.failAtRow = c.failAtRow;
        Watcher watcher;
        watcher.cancelAfterRuns = c.cancelAfterRuns;
        try {
            generate(layout, rows, watcher);
        } catch (const std::runtime_error&) {
        }
        // walkBegins comes before any first() call. walkEnded is always reported, whether the walk
        // completes, is cancelled or throws, and it notes the row where the walk stopped.
        EXPECT_EQ(rows.walkNotes, (std::vector<QString>{"begins after 0 first()", c.end})) << c.what;
    }
}
