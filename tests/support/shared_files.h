#pragma once

// The read-only files that lie beside the checkout: real database files made
// by other programs, their expected dumps, and the text sort-key tables. The
// folder is HALDRIN_SHARED_DIR, chosen when the build is configured (default:
// ../shared beside the checkout).
//
// Every file is reached through sharedFile(), so a missing one ends the test
// that needs it with the file's name, instead of the test going on with an
// empty file.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace testing_support {

class MissingSharedFile : public std::runtime_error {
public:
    explicit MissingSharedFile(const std::filesystem::path& path)
        : std::runtime_error("missing shared test file " + path.string()
                             + " (the tests read HALDRIN_SHARED_DIR=" HALDRIN_SHARED_DIR
                               "; configure the build with -DHALDRIN_SHARED_DIR=FOLDER to use another)") {}
};

inline std::filesystem::path sharedJet4Dir() { return std::filesystem::path(HALDRIN_SHARED_DIR) / "jet4"; }

// A file of the shared folder, which must exist.
inline std::filesystem::path sharedFile(const std::filesystem::path& path) {
    if (!std::filesystem::exists(path)) throw MissingSharedFile(path);
    return path;
}

inline std::filesystem::path fixturesDir() { return sharedJet4Dir() / "fixtures"; }

// A fixture database by its file name, such as "tarv_plain.mdb".
inline std::string fixture(const std::string& fileName) { return sharedFile(fixturesDir() / fileName).string(); }

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(sharedFile(path), std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace testing_support
