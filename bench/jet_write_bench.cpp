// Writing benchmark: single-row durable transactions (each logged, flushed
// and committed on its own) on a copy of the shared tarv_textidx.mdb
// (AutoNumber primary key and a text index with Chinese keys), then the
// creation of a 100,000-row ledger in one transaction. Prints transactions
// per second beside the anchors, flushes per transaction, the time of one
// flush on this disk, and the file sizes.
//   jet_write_bench [ROWS [BULK_ROWS [engine]]]   ("engine": no durable run)

#include "jet/database_creator.h"
#include "jet/database_writer.h"
#include "jet/fault_injection.h"
#include "jet/table_check.h"

#include "tools/ledger_demo.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>
#include <filesystem>
#include <iostream>
#include <string>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void report(const char* what, int count, double seconds, const std::string& file, double flushesPer) {
    std::printf("%-34s %7d in %7.3f s  %9.0f per second  %4.2f flushes each  file %5.1f MB\n", what, count, seconds,
                count / seconds, flushesPer, double(fs::file_size(file)) / 1e6);
}

// The anchors: a mature Java engine on this machine, 10,000 single-row
// inserts on copies of tarv_textidx.mdb.
constexpr double kJavaFlushingInserts = 2007;  // flushing after every write, no atomicity
constexpr double kJavaUnflushedInserts = 7802;

// The median time of one data flush of a 16 KiB overwrite on this disk.
double flushMilliseconds(const fs::path& dir) {
    const std::string file = (dir / "flush-probe").string();
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    std::vector<char> block(16384, 'x');
    for (int i = 0; i < 64; ++i)
        if (::pwrite(fd, block.data(), block.size(), off_t(i) * 16384) < 0) return -1;
    ::fsync(fd);
    std::vector<double> times;
    for (int i = 0; i < 40; ++i) {
        block[0] = char(i);
        const auto start = Clock::now();
        if (::pwrite(fd, block.data(), block.size(), off_t(i % 64) * 16384) < 0) return -1;
        ::fdatasync(fd);
        times.push_back(secondsSince(start) * 1000);
    }
    ::close(fd);
    fs::remove(file);
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int rows = argc > 1 ? std::stoi(argv[1]) : 10000;
    const int bulkRows = argc > 2 ? std::stoi(argv[2]) : 100000;
    const bool engineOnly = argc > 3 && std::string(argv[3]) == "engine";
    const fs::path dir = fs::temp_directory_path() / ("jet_write_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);

    // Once durable, then once without waiting for the disk, to tell the
    // disk's share from the engine's.
    const double flushMs = flushMilliseconds(dir);
    std::printf("One flush (fdatasync of a 16 KiB overwrite) takes %.3f ms on this disk now: at one flush per\n"
                "transaction no more than %.0f durable transactions per second can be made.\n", flushMs,
                1000 / flushMs);
    for (const bool durable : {true, false}) {
        if (durable && engineOnly) continue;
        jet::skipFlushesForTests(!durable);
        const std::string file = (dir / (durable ? "durable.mdb" : "unflushed.mdb")).string();
        fs::copy_file(std::string(HALDRIN_SHARED_DIR) + "/jet4/fixtures/tarv_textidx.mdb", file);
        std::printf("%s\n", durable ? "Durable transactions (each flushed to the log before it is written in place):"
                                     : "The same without flushes to the disk (engine time only):");
        std::vector<jet::RowAddress> added;
        jet::DatabaseWriter writer(file);
        auto start = Clock::now();
        auto flushes = writer.flushes();
        for (int n = 0; n < rows; ++n) added.push_back(writer.insertRow("lodr", jettool::demoLedgerRow(n)));
        const double insertRate = rows / secondsSince(start);
        report("  insert, one transaction each", rows, secondsSince(start), file,
               double(writer.flushes() - flushes) / rows);
        const double anchor = durable ? kJavaFlushingInserts : kJavaUnflushedInserts;
        const double goal = durable ? 2 * kJavaFlushingInserts : 5 * kJavaUnflushedInserts;
        std::printf("  %-32s %9.0f per second; ours is %.2f times that (goal %.0f per second: %s)\n",
                    durable ? "Java engine, flushing each write" : "Java engine, no flushes", anchor,
                    insertRate / anchor, goal, insertRate >= goal ? "met" : "missed");

        auto& db = writer.database();
        std::vector<std::vector<jet::Value>> before;
        for (const auto& at : added) before.push_back(db.readRow(db.table("lodr"), at));
        flushes = writer.flushes();
        start = Clock::now();
        for (int n = 0; n < rows; ++n)
            writer.updateRow("lodr", added[n], before[n], {{"数量2", std::int32_t(n)}, {"经手人", std::u16string(u"张三")}});
        report("  update, one transaction each", rows, secondsSince(start), file,
               double(writer.flushes() - flushes) / rows);

        for (int n = 0; n < rows; ++n) before[n] = db.readRow(db.table("lodr"), added[n]);
        flushes = writer.flushes();
        start = Clock::now();
        for (int n = 0; n < rows; ++n) writer.deleteRow("lodr", added[n], before[n]);
        report("  delete, one transaction each", rows, secondsSince(start), file,
               double(writer.flushes() - flushes) / rows);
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
    report("create a ledger, one transaction (rows)", bulkRows, secondsSince(start), created, 0);
    fs::remove_all(dir);
    return 0;
}
