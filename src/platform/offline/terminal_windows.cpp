// The terminal's size on Windows: the visible width of the console window.
#include <windows.h>

#include "platform/offline/terminal.h"

namespace platform {

int terminalColumns() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info) != 0) {
        const int columns = info.srWindow.Right - info.srWindow.Left + 1;
        if (columns > 0) return columns;
    }
    return defaultTerminalColumns;
}

}  // namespace platform
