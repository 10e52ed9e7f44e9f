#pragma once

// Checks that depend on file permissions, run as an ordinary user even when
// the tests run as root (as CI does): root may write into a read-only folder,
// so there the check would prove nothing.

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

struct UnprivilegedUser {
    uid_t uid;
    gid_t gid;
};

// The user "nobody", which every Debian machine has.
inline UnprivilegedUser unprivilegedUser() {
    if (const passwd* entry = ::getpwnam("nobody")) return {entry->pw_uid, entry->pw_gid};
    return {65534, 65534};
}

// Makes a test's own folder the unprivileged user's when running as root, so
// that its owner permissions are the ones that count for the check.
inline bool handToUnprivilegedUser(const std::filesystem::path& folder) {
    if (::geteuid() != 0) return true;
    const UnprivilegedUser user = unprivilegedUser();
    return ::chown(folder.c_str(), user.uid, user.gid) == 0;
}

// Runs `check`, which returns an empty text when it holds and what went wrong
// otherwise. As root it runs in a child process that has dropped to the
// unprivileged user first; the child's answer comes back through a pipe.
inline std::string runAsUnprivilegedUser(const std::function<std::string()>& check) {
    if (::geteuid() != 0) return check();
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return "cannot make a pipe to the child";
    const pid_t child = ::fork();
    if (child < 0) return "cannot start a child process";
    if (child == 0) {
        ::close(pipeEnds[0]);
        const UnprivilegedUser user = unprivilegedUser();
        std::string answer;
        if (::setgroups(0, nullptr) != 0 || ::setgid(user.gid) != 0 || ::setuid(user.uid) != 0 || ::geteuid() == 0)
            answer = "cannot drop to the unprivileged user";
        else
            answer = check();
        if (::write(pipeEnds[1], answer.data(), answer.size()) < 0) ::_exit(3);
        ::_exit(answer.empty() ? 0 : 1);  // no exit handlers: they belong to the parent
    }
    ::close(pipeEnds[1]);
    std::string answer;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        answer.append(buffer, std::size_t(n));
    }
    ::close(pipeEnds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status)) return "the unprivileged child ended abnormally";
    if (WEXITSTATUS(status) != 0 && answer.empty()) return "the unprivileged child failed";
    return answer;
}

}  // namespace testing_support
