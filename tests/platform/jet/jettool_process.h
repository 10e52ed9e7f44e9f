#pragma once

// jettool run as a process, as the scripts and a user at the shell run it.
// The test target defines JETTOOL_PATH.

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace testing_support {

struct Outcome {
    int status;
    std::string output;  // standard output and error together
};

// `environment`: assignments put before the command, such as "NAME=value ".
inline Outcome jettool(const std::string& arguments, const std::string& environment = "") {
    Outcome outcome{-1, ""};
    FILE* pipe = ::popen((environment + JETTOOL_PATH + " " + arguments + " 2>&1").c_str(), "r");
    if (!pipe) return outcome;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) outcome.output.append(buffer, n);
    const int status = ::pclose(pipe);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

inline std::string quoted(const std::string& path) { return "'" + path + "'"; }

}  // namespace testing_support
