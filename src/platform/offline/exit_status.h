// How a child process ended, told as a shell tells it. For the POSIX machines'
// process code only (the Windows build waits its own way).
#pragma once

#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>

namespace platform {

/// What a shell adds to the number of the signal that ended a process (137: SIGKILL).
inline constexpr int signalExitBase = 128;

/// What awaitExit gives when stopWanted ended the wait.
inline constexpr int interruptedWait = -2;

/// Waits for process pid to end: its exit code, signalExitBase + the signal that
/// ended it, or -1 if it cannot be waited for. A wait that a signal interrupts goes
/// on, unless stopWanted (if given) then says to stop: interruptedWait is returned
/// and pid is left running.
inline int awaitExit(pid_t pid, bool (*stopWanted)() = nullptr) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
        if (stopWanted != nullptr && stopWanted()) return interruptedWait;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return signalExitBase + WTERMSIG(status);
}

}  // namespace platform
