// The ledger report's preview as the user waits on it: the main window shows
// with its grids and edits bound to the ledger query, the print button is
// pressed on the print page, and the time runs from the click to the last
// page generated. Beside it, the same rows walked into a preview with no main
// window (as report_preview_bench does), and the ratio of the two. Runs for
// the rows of one contract number (a search, 4,838 rows) and for the whole
// big ledger (100,000 rows), and prints the preview's memory for each.
//
// It needs a display where windows really paint: bench/on_virtual_display
// runs it on a virtual X display of its own with a window manager.
//
//   bench/on_virtual_display build/bench/bench/report_window_bench [runs] [search]

#include "bench/big_ledger_copy.h"
#include "data/query.h"
#include "ledger_window/main.h"
#include "report/report.h"
#include "reporting/preview_window.h"
#include "store/dm.h"
#include "ui/application.h"

#include <QFile>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <malloc.h>
#include <sys/resource.h>

namespace {

using Clock = std::chrono::steady_clock;

// The contract number with the most rows in the big ledger.
const QString kContract = QStringLiteral("合同己-02");

long residentKilobytes()
{
    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * 4 : 0;
}

// The bytes the program holds on the heap now.
long heapKilobytes() { return long(mallinfo2().uordblks / 1024); }

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

struct Walk {
    int rows = 0;
    int pages = 0;
    double seconds = 0;
    long heapGrowthKilobytes = 0;   // heap taken from the click to the last page
    long residentKilobytes = 0;     // the process's resident memory at the last page
    int gridPaints = 0;             // paints of the print page's grid
};

// Watches for the next preview window: once it has every page, notes the
// time, the pages and the memory, and closes it.
class FinishedPreview : public QObject {
public:
    FinishedPreview(Walk& walk, Clock::time_point& start, long& residentBefore)
        : walk_(walk), start_(start), before_(residentBefore)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* window = qobject_cast<reporting::PreviewWindow*>(watched);
        if (event->type() != QEvent::Show || !window) return false;
        qApp->removeEventFilter(this);
        connect(window, &reporting::PreviewWindow::generationFinished, window, [this, window] {
            walk_.seconds = std::chrono::duration<double>(Clock::now() - start_).count();
            walk_.pages = window->pageCount();
            walk_.heapGrowthKilobytes = heapKilobytes() - before_;
            walk_.residentKilobytes = residentKilobytes();
            QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
        });
        return false;
    }

private:
    Walk& walk_;
    Clock::time_point& start_;
    long& before_;
};

// Counts the paints of one widget.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// The report over the ledger query with no main window.
Walk withoutWindows(data::Query& query)
{
    Walk walk;
    DatasetRows rows(query);
    reporting::Report report(ledgerReportLayout(), rows);
    Clock::time_point start;
    long before = 0;
    FinishedPreview finished(walk, start, before);
    before = heapKilobytes();
    start = Clock::now();
    report.preview();
    walk.rows = query.recordCount();
    return walk;
}

// The print button pressed on the print page of a main window shown for
// this walk alone, its grids and edits bound to the ledger query.
Walk fromThePrintButton()
{
    TForm1 form(nullptr);
    form.show();
    if (!QTest::qWaitForWindowActive(&form)) {
        std::fprintf(stderr, "the main window did not become active\n");
        std::exit(1);
    }
    form.N12Click();
    PaintCounter gridPaints(form.DBGrid3->viewport());
    QApplication::processEvents();

    Walk walk;
    Clock::time_point start;
    long before = 0;
    FinishedPreview finished(walk, start, before);
    before = heapKilobytes();
    start = Clock::now();
    QTest::mouseClick(form.BitBtn21, Qt::LeftButton);   // returns once the preview has closed
    walk.rows = dm2->ADOQuery1->recordCount();
    walk.gridPaints = gridPaints.paints;
    return walk;
}

// The faster of two walks, with the first one's memory (later walks reuse
// what the first one freed).
Walk faster(const Walk& first, const Walk& second)
{
    Walk best = first;
    if (second.seconds < first.seconds) {
        best.seconds = second.seconds;
        best.gridPaints = second.gridPaints;
    }
    return best;
}

void searchContract(data::Query& query, const QString& contract)
{
    query.close();
    query.clearSql();
    if (contract.isEmpty()) {
        query.addSql(QStringLiteral("select * from lodr"));
    } else {
        query.addSql(QStringLiteral("select * from lodr where 合同号 = :value"));
        query.setParameter(QStringLiteral("value"), data::Value(contract));
    }
    query.open();
}

void printRow(const char* what, const Walk& alone, const Walk& windows)
{
    std::printf("%-22s %6d rows %5d pages | no main window %6.2f s | main window %6.2f s | ratio %4.2f | "
                "grid paints %4d | preview heap %3ld MB (no main window %3ld MB), resident %3ld MB\n",
                what, windows.rows, windows.pages, alone.seconds, windows.seconds,
                windows.seconds / alone.seconds, windows.gridPaints, windows.heapGrowthKilobytes / 1024,
                alone.heapGrowthKilobytes / 1024, windows.residentKilobytes / 1024);
    std::fflush(stdout);
}

// Walks the rows the query holds with no main window and from the print
// button, in turns, `runs` times each.
void measure(const char* what, data::Query& query, int runs)
{
    Walk alone = withoutWindows(query);
    Walk windows = fromThePrintButton();
    for (int run = 1; run < runs; ++run) {
        alone = faster(alone, withoutWindows(query));
        windows = faster(windows, fromThePrintButton());
    }
    printRow(what, alone, windows);
}

}  // namespace

int main(int argc, char** argv)
{
    ui::Application app(argc, argv);
    app.initialize();
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const bool searchOnly = argc > 2 && QByteArray(argv[2]) == "search";

    // The module opens its file for writing: work on a copy.
    QTemporaryDir folder;
    if (copyBigLedgerInto(folder).isEmpty()) return 1;

    Tdm2 module;
    data::Query& query = *module.ADOQuery1;
    std::printf("best of %d runs each; resident with the ledger open: %ld MB\n", runs,
                residentKilobytes() / 1024);

    searchContract(query, kContract);
    measure("search (one contract)", query, runs);
    if (!searchOnly) {
        searchContract(query, {});
        measure("whole ledger", query, runs);
    }
    std::printf("peak resident: %ld MB\n", peakKilobytes() / 1024);
    return 0;
}
