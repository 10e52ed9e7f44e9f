#pragma once

// Other programs' readers, run on files this engine wrote: mdbtools'
// mdb-export and mdb-schema, and the npm package mdb-reader.

#include <cstdio>
#include <memory>
#include <string>

namespace jettest {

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

// One JSON line per user table from mdb-reader: {"table", "rowCount", "rows"}.
inline std::string mdbReaderDump(const std::string& file) {
    const std::string source = HALDRIN_SOURCE_DIR;
    return runCommand("node '" + source + "/tests/platform/jet/independent_reader/read_all.mjs' '" + source +
                      "/build/node/node_modules' '" + file + "' 2>&1");
}

}  // namespace jettest
