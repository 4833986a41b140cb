// Runs work in a child process forked from the benchmark, so that it starts
// from the parent's state but pays its own first-time costs and has a peak
// memory of its own.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <type_traits>

// Runs `work` (returning a trivially copyable Result) in a child process and
// stores what it returned in `result`; false when the child failed (it raised,
// or did not report).
template <class Result, class Work>
bool RunInChild(Work work, Result& result) {
    static_assert(std::is_trivially_copyable_v<Result>);
    int fds[2];
    if (::pipe(fds) != 0) return false;
    pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        bool ok = false;
        Result r{};
        try {
            r = work();
            ok = true;
        } catch (...) {
        }
        ssize_t written = ok ? ::write(fds[1], &r, sizeof r) : 0;
        ::_exit(written == static_cast<ssize_t>(sizeof r) ? 0 : 1);
    }
    ::close(fds[1]);
    bool ok = child > 0 && ::read(fds[0], &result, sizeof result) == static_cast<ssize_t>(sizeof result);
    ::close(fds[0]);
    int status = 0;
    if (child > 0) ::waitpid(child, &status, 0);
    return ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
