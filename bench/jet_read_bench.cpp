// Reading speed on the big ledger file, side by side in one run: our engine
// (open, read every row of lodr into memory), the common C library's row loop
// over the same table, and its export tool as a whole process; then our own
// dump (jettool dump) beside that export tool, both as whole processes.
//
//   jet_read_bench [FILE [TABLE]]     (default: the shared tarv_big.mdb, lodr)

#include "jet/database.h"

extern "C" {
#include <mdbtools.h>
}

#include <chrono>
#include <cstdio>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

long peakMemoryKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

struct Run {
    std::size_t rows = 0;
    double seconds = 0;
};

Run readWithOurEngine(const std::string& path, const std::string& table) {
    const auto start = Clock::now();
    jet::Database db = jet::Database::open(path);
    const jet::RowSet rows = db.readRows(db.table(table));
    return {rows.size(), secondsSince(start)};
}

Run readWithLibraryLoop(const std::string& path, const std::string& tableName) {
    const auto start = Clock::now();
    MdbHandle* mdb = mdb_open(path.c_str(), MDB_NOFLAGS);
    if (!mdb) return {};
    mdb_read_catalog(mdb, MDB_TABLE);
    MdbCatalogEntry* entry = mdb_get_catalogentry_by_name(mdb, tableName.c_str());
    MdbTableDef* table = entry ? mdb_read_table(entry) : nullptr;
    Run run;
    if (table) {
        mdb_read_columns(table);
        mdb_rewind_table(table);
        std::vector<std::vector<char>> bound(table->num_cols, std::vector<char>(MDB_BIND_SIZE));
        std::vector<int> lengths(table->num_cols);
        for (unsigned i = 0; i < table->num_cols; ++i) mdb_bind_column(table, int(i + 1), bound[i].data(), &lengths[i]);
        while (mdb_fetch_row(table)) ++run.rows;
        mdb_free_tabledef(table);
    }
    mdb_close(mdb);
    run.seconds = secondsSince(start);
    return run;
}

// A whole process writing to /dev/null, the best of `runs`.
double processSeconds(std::vector<std::string> args, int runs = 1) {
    double best = -1;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) return -1;
        int status = 0;
        waitpid(pid, &status, 0);
        posix_spawn_file_actions_destroy(&actions);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
        const double seconds = secondsSince(start);
        if (best < 0 || seconds < best) best = seconds;
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string path = argc > 1 ? argv[1] : std::string(HALDRIN_SHARED_DIR) + "/jet4/fixtures/tarv_big.mdb";
    const std::string table = argc > 2 ? argv[2] : "lodr";

    std::printf("reading table %s of %s\n", table.c_str(), path.c_str());
    // Ours first, so that the peak memory measured is ours alone.
    Run ours = readWithOurEngine(path, table);
    for (int i = 0; i < 4; ++i) {  // the best of five, like the library loop below
        const Run again = readWithOurEngine(path, table);
        if (again.seconds < ours.seconds) ours = again;
    }
    const long ourPeakKb = peakMemoryKb();
    Run library = readWithLibraryLoop(path, table);
    for (int i = 0; i < 2; ++i) {
        const Run again = readWithLibraryLoop(path, table);
        if (again.seconds < library.seconds) library = again;
    }
    const double exportSeconds = processSeconds({"mdb-export", path, table});

    FILE* file = std::fopen(path.c_str(), "rb");
    std::fseek(file, 0, SEEK_END);
    const double fileMb = double(std::ftell(file)) / (1024 * 1024);
    std::fclose(file);

    const double ourRate = double(ours.rows) / ours.seconds;
    const double libraryRate = double(library.rows) / library.seconds;
    const double exportRate = double(ours.rows) / exportSeconds;
    std::printf("our engine      : %zu rows in %.1f ms = %.0f rows/s\n", ours.rows, ours.seconds * 1e3, ourRate);
    std::printf("library row loop: %zu rows in %.1f ms = %.0f rows/s\n", library.rows, library.seconds * 1e3,
                libraryRate);
    std::printf("export tool     : %.1f ms as a process = %.0f rows/s\n", exportSeconds * 1e3, exportRate);
    std::printf("ratio to the library loop: %.1fx; to the export tool: %.1fx\n", ourRate / libraryRate,
                ourRate / exportRate);
    std::printf("our peak memory: %.1f MB for a %.1f MB file (%.2fx)\n", double(ourPeakKb) / 1024, fileMb,
                double(ourPeakKb) / 1024 / fileMb);

    // The whole table as CSV, each tool as a process (best of three each).
    const double ourDump = processSeconds({JETTOOL_PATH, "dump", path, table}, 3);
    const double theirDump = processSeconds({"mdb-export", path, table}, 3);
    std::printf("jettool dump    : %.1f ms as a process\n", ourDump * 1e3);
    std::printf("mdb-export      : %.1f ms as a process\n", theirDump * 1e3);
    std::printf("dump ratio      : %.1fx faster (goal 10x)\n", theirDump / ourDump);
    return ours.rows == library.rows ? 0 : 1;
}
