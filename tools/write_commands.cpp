// jettool's subcommands that change a database, and its invariant check.

#include "command.h"

#include "jet/database.h"
#include "jet/table_check.h"

#include <iostream>

namespace jettool {
namespace {

int check(const std::vector<std::string>& args) {
    if (args.size() != 1) return 2;
    auto db = jet::Database::open(args[0]);
    const auto problems = jet::checkDatabase(db);
    for (const auto& p : problems) std::cout << p << '\n';
    if (!problems.empty()) return 1;
    std::cout << "ok\n";
    return 0;
}

const RegisterCommand registerCheck({"check", "FILE", check});

}  // namespace
}  // namespace jettool
