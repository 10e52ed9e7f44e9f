// Opening the ledger query over the big ledger file (all eighteen fields
// bound, computed columns ready for the rows shown) against the engine's raw
// read of the same table, then a walk from the first row to the last reading
// every field's display text.
//
//   build/release/bench/dataset_open_bench [runs]

#include "bench/big_ledger_copy.h"
#include "jet/database.h"
#include "store/dm.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

namespace {

double bestSeconds(int runs, const std::function<void()>& body)
{
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        body();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    // The module opens its file for writing: work on a copy.
    QTemporaryDir folder;
    const QString copy = copyBigLedgerInto(folder);
    if (copy.isEmpty()) return 1;

    std::size_t rawRows = 0;
    const double raw = bestSeconds(runs, [&] {
        jet::Database db = jet::Database::open(copy.toStdString());
        rawRows = db.readAll(db.table("lodr")).size();
    });

    // A window shows about thirty rows: their computed columns are worked
    // out as part of the open.
    constexpr int kRowsShown = 30;
    int rows = 0;
    const double open = bestSeconds(runs, [&] {
        Tdm2 module;
        data::Query& q = *module.ADOQuery1;
        rows = q.recordCount();
        for (int row = 0; row < std::min(rows, kRowsShown); ++row) {
            for (int f = 0; f < q.fieldCount(); ++f) {
                if (q.field(f).isCalculated()) q.valueAt(row, f);
            }
        }
    });

    Tdm2 module;
    data::Query& q = *module.ADOQuery1;
    std::size_t fieldsRead = 0;
    std::size_t characters = 0;
    const double walk = bestSeconds(runs, [&] {
        fieldsRead = 0;
        for (q.first(); !q.eof(); q.next()) {
            for (const auto& field : q.fields()) {
                characters += static_cast<std::size_t>(field->displayText().size());
                ++fieldsRead;
            }
        }
    });

    std::printf("rows: %d (raw read: %zu)\n", rows, rawRows);
    std::printf("engine raw read of lodr:        %8.1f ms\n", raw * 1e3);
    std::printf("ledger query open (module):     %8.1f ms   ratio %.2f (goal <= 1.5)\n", open * 1e3, open / raw);
    std::printf("walk, display text of %zu fields: %8.1f ms   %.3f us per field (goal < 1)\n", fieldsRead,
                walk * 1e3, walk * 1e6 / static_cast<double>(fieldsRead));
    return characters > 0 ? 0 : 1;
}
