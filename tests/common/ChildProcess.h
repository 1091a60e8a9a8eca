#pragma once
// A part of a test run in a child process: for what only a process of its own can show (a process
// killed, a limit on it, privileges dropped, a wait that must not hang the test).
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

namespace numerge::testing {

// Runs `body` in a child process; its result is the child's exit status (-signal when killed).
// With `limitSeconds`, a child still running then is ended by SIGALRM (-14).
inline int RunInChild(const std::function<int()>& body, unsigned limitSeconds = 0) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (limitSeconds) ::alarm(limitSeconds);
        int rc = 98;
        try {
            rc = body();
        } catch (...) {
        }
        ::_exit(rc);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// The superuser reads and writes past every permission; a child that is to meet a refusal becomes
// nobody. False when that cannot be done here.
inline bool DropRootIfRoot() {
    if (::geteuid() != 0) return true;
    return ::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0;
}

}  // namespace numerge::testing
