// Stop requests on Windows: Ctrl+C, Ctrl+Break and the console window being
// closed arrive through a console control handler, on a thread of their own.
// The handler only records the request; the run sees it at its next refresh.
// Windows has no descriptor to poll beside a pipe, so stopSignalFd() stays -1
// and the waits of the Windows child process look at stopSignalled() instead.
#include <windows.h>

#include <atomic>

#include "platform/stop_signals.h"

namespace platform {

namespace {
std::atomic<bool> stopFlag{false};

BOOL WINAPI onConsoleControl(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
            stopFlag = true;
            return TRUE;  // handled: the run ends through its own shutdown
        default:
            return FALSE;
    }
}
}  // namespace

void installStopSignals() {
    // Removing first keeps a second call from adding the handler twice.
    SetConsoleCtrlHandler(onConsoleControl, FALSE);
    SetConsoleCtrlHandler(onConsoleControl, TRUE);
}

bool stopSignalled() {
    return stopFlag;
}

int stopSignalFd() {
    return -1;
}

}  // namespace platform
