// Opening the query page over the big ledger file and paging through its
// grid with PgDn from the first row to the last, painting after every step
// as the screen would: time to open, time per page step, and peak memory.
//
//   build/bench/bench/grid_page_bench

#include "bench/big_ledger_copy.h"
#include "ledger_window/main.h"
#include "store/dm.h"
#include "ui/application.h"
#include "ui/db_grid.h"

#include <QKeyEvent>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

long peakMemoryKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ui::Application app(argc, argv);

    // The module opens its file for writing: work on a copy.
    QTemporaryDir folder;
    const QString copy = copyBigLedgerInto(folder);
    if (copy.isEmpty()) return 1;
    const long memoryBefore = peakMemoryKiB();

    const auto openStart = Clock::now();
    Tdm2 module;
    TForm1 form(nullptr);
    form.show();
    form.N10Click();
    ui::DbGrid* grid = form.DBGrid1;
    grid->setFocus();
    grid->repaint();
    const double openMs = millisecondsSince(openStart);

    const int rows = module.ADOQuery1->recordCount();
    std::vector<double> steps;
    while (module.ADOQuery1->currentIndex() < rows - 1) {
        const auto start = Clock::now();
        QKeyEvent pageDown(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
        QApplication::sendEvent(grid, &pageDown);
        grid->repaint();
        steps.push_back(millisecondsSince(start));
    }
    std::sort(steps.begin(), steps.end());
    double total = 0;
    for (double s : steps) total += s;

    std::printf("rows: %d, rows per page: %d, page steps: %zu\n", rows, grid->visibleRowCount(), steps.size());
    std::printf("open the module and the query page:  %8.1f ms\n", openMs);
    std::printf("PgDn step (key + repaint): mean %.3f ms, median %.3f ms, 99th %.3f ms, max %.3f ms\n",
                total / static_cast<double>(steps.size()), steps[steps.size() / 2],
                steps[steps.size() * 99 / 100], steps.back());
    std::printf("peak memory: %ld KiB (%ld KiB before opening)\n", peakMemoryKiB(), memoryBefore);
    return steps.empty() ? 1 : 0;
}
