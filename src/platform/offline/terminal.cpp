// The terminal's size, from the terminal driver.
#include "platform/offline/terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace platform {

int terminalColumns() {
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return defaultTerminalColumns;
}

}  // namespace platform
