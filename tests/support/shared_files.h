#pragma once

// The read-only files that lie beside the checkout: real database files made
// by other programs, their expected dumps, and the text sort-key tables.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace testing_support {

inline std::filesystem::path sharedJet4Dir() { return std::filesystem::path(HALDRIN_SHARED_DIR) / "jet4"; }
inline std::filesystem::path fixturesDir() { return sharedJet4Dir() / "fixtures"; }

// A fixture database by its file name, such as "tarv_plain.mdb".
inline std::string fixture(const std::string& fileName) { return (fixturesDir() / fileName).string(); }

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace testing_support
