// jettool: the engine's command-line face for tests, benchmarks and scripts.

#include "tools/command.h"

#include "jet/error.h"

#include <cstring>
#include <exception>
#include <iostream>

namespace jettool {

// A function-local static, so RegisterCommand objects in other files, whatever their
// initialization order, find the vector already built.
std::vector<Command>& commandRegistry() {
    static std::vector<Command> commands;
    return commands;
}

}  // namespace jettool

namespace {

int usage() {
    std::cerr << "usage:\n";
    for (const auto& command : jettool::commandRegistry())
        std::cerr << "  jettool " << command.name << ' ' << command.usage << '\n';
    return 2;
}

}  // namespace

// The first registered name equal to argv[1] receives the remaining arguments; any std::exception
// it throws becomes a message and exit code 1. A missing or unknown name prints usage and returns
// 2.
int main(int argc, char** argv) {
    if (argc < 2) return usage();
    for (const auto& command : jettool::commandRegistry()) {
        if (std::strcmp(command.name, argv[1]) != 0) continue;
        try {
            return command.run(std::vector<std::string>(argv + 2, argv + argc));
        } catch (const std::exception& e) {
            std::cerr << "jettool: " << e.what() << '\n';
            return 1;
        }
    }
    std::cerr << "jettool: unknown command '" << argv[1] << "'\n";
    return usage();
}
