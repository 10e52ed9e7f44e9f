#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace jet_test {

inline std::filesystem::path fixturesDir() {
    return std::filesystem::path(HALDRIN_SHARED_DIR) / "jet4" / "fixtures";
}
inline std::string fixture(const std::string& name) { return (fixturesDir() / (name + ".mdb")).string(); }

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace jet_test
