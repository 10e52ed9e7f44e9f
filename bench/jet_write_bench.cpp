// Writing benchmark: single-row durable transactions (each journalled,
// flushed and committed on its own) on a copy of the shared tarv_textidx.mdb
// (AutoNumber primary key and a text index with Chinese keys), then the
// creation of a 100,000-row ledger in one transaction. Prints transactions
// per second and the file sizes.

#include "jet/database_creator.h"
#include "jet/database_writer.h"
#include "jet/fault_injection.h"
#include "jet/table_check.h"

#include "tools/ledger_demo.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void report(const char* what, int count, double seconds, const std::string& file) {
    std::printf("%-44s %7d in %7.3f s  %9.0f per second   file %6.1f MB\n", what, count, seconds, count / seconds,
                double(fs::file_size(file)) / 1e6);
}

}  // namespace

int main(int argc, char** argv) {
    const int rows = argc > 1 ? std::stoi(argv[1]) : 10000;
    const int bulkRows = argc > 2 ? std::stoi(argv[2]) : 100000;
    const fs::path dir = fs::temp_directory_path() / ("jet_write_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);

    // Once durable, then once without waiting for the disk, to tell the
    // disk's share from the engine's.
    for (const bool durable : {true, false}) {
        jet::skipFlushesForTests(!durable);
        const std::string file = (dir / (durable ? "durable.mdb" : "unflushed.mdb")).string();
        fs::copy_file(std::string(HALDRIN_SHARED_DIR) + "/jet4/fixtures/tarv_textidx.mdb", file);
        std::printf("%s\n", durable ? "Durable transactions (journal and data flushed, journal removal flushed):"
                                     : "The same without flushes to the disk (engine time only):");
        std::vector<jet::RowAddress> added;
        jet::DatabaseWriter writer(file);
        auto start = Clock::now();
        for (int n = 0; n < rows; ++n) added.push_back(writer.insertRow("lodr", jettool::demoLedgerRow(n)));
        report("  insert, one transaction each", rows, secondsSince(start), file);

        auto& db = writer.database();
        std::vector<std::vector<jet::Value>> before;
        for (const auto& at : added) before.push_back(db.readRow(db.table("lodr"), at));
        start = Clock::now();
        for (int n = 0; n < rows; ++n)
            writer.updateRow("lodr", added[n], before[n], {{"数量2", std::int32_t(n)}, {"经手人", std::u16string(u"张三")}});
        report("  update, one transaction each", rows, secondsSince(start), file);

        for (int n = 0; n < rows; ++n) before[n] = db.readRow(db.table("lodr"), added[n]);
        start = Clock::now();
        for (int n = 0; n < rows; ++n) writer.deleteRow("lodr", added[n], before[n]);
        report("  delete, one transaction each", rows, secondsSince(start), file);
        const auto problems = jet::checkDatabase(db);
        std::printf("  check after the writes: %s\n", problems.empty() ? "ok" : problems.front().c_str());
    }
    jet::skipFlushesForTests(false);

    const std::string created = (dir / "created.mdb").string();
    const auto start = Clock::now();
    {
        jet::DatabaseCreator creator(created);
        creator.addTable(jettool::ledgerTable());
        creator.addTable(jettool::userTable());
        for (int n = 0; n < bulkRows; ++n) creator.insertRow("lodr", jettool::demoLedgerRow(n));
        creator.commit();
    }
    report("create a ledger, one transaction (rows)", bulkRows, secondsSince(start), created);
    fs::remove_all(dir);
    return 0;
}
