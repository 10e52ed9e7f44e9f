#pragma once

// Other programs' readers, run on files this engine wrote: mdbtools'
// mdb-export and mdb-schema, and the npm package mdb-reader.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace testing_support {

inline std::string runCommand(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    std::string out;
    char buf[4096];
    for (std::size_t n; pipe && (n = std::fread(buf, 1, sizeof buf, pipe.get())) > 0;) out.append(buf, n);
    return out;
}

inline int countLines(const std::string& text) {
    int n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

// Rows mdb-export prints for the table (each ended by a marker, since
// values may hold line breaks).
inline int mdbExportRowCount(const std::string& file, const std::string& table) {
    return std::stoi("0" + runCommand("mdb-export -H -R '@@ROW@@' '" + file + "' '" + table +
                                      "' 2>&1 | grep -ao '@@ROW@@' | wc -l"));
}

// Why mdb-reader cannot run, or an empty text when it can.
inline std::string mdbReaderMissing(const std::filesystem::path& installed) {
    if (std::filesystem::exists(installed / "node_modules" / "mdb-reader" / "package.json")) return {};
    std::ifstream failure(installed / "install-failed.txt");
    const std::string why{std::istreambuf_iterator<char>(failure), {}};
    return "the second reader, npm mdb-reader, is not installed in " + installed.string() + ": " +
           (why.empty() ? "run scripts/install-mdb-reader" : why);
}

// One JSON line per user table from mdb-reader: {"table", "rowCount", "rows"}.
// A missing reader fails the calling test, saying why.
inline std::string mdbReaderDump(const std::string& file) {
    const std::string source = HALDRIN_SOURCE_DIR;
    const std::filesystem::path installed = std::filesystem::path(source) / "build" / "node";
    if (const std::string missing = mdbReaderMissing(installed); !missing.empty()) {
        ADD_FAILURE() << missing;
        return {};
    }
    return runCommand("node '" + source + "/tests/platform/jet/independent_reader/read_all.mjs' '" +
                      (installed / "node_modules").string() + "' '" + file + "' 2>&1");
}

}  // namespace testing_support
