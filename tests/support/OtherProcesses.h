#pragma once
#include <csignal>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

// Process ids for tests of what a running or an ended process left behind.

// A process id that no process holds any more: a child that has ended and been reaped.
inline pid_t endedProcess() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// A process that runs until the test ends it.
struct RunningProcess {
    pid_t pid = ::fork();
    RunningProcess() {
        if (pid == 0) {
            ::pause();
            ::_exit(0);
        }
    }
    ~RunningProcess() {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    RunningProcess(const RunningProcess&) = delete;
    RunningProcess& operator=(const RunningProcess&) = delete;
};
