#pragma once

// jettool's subcommands. Each file of subcommands registers its own with a
// RegisterCommand object at namespace scope.

#include <string>
#include <vector>

namespace jettool {

struct Command {
    const char* name;
    const char* usage;  // the arguments, e.g. "FILE TABLE"
    int (*run)(const std::vector<std::string>& arguments);
};

std::vector<Command>& commandRegistry();

struct RegisterCommand {
    explicit RegisterCommand(Command command) { commandRegistry().push_back(command); }
};

}  // namespace jettool
