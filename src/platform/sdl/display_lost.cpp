// Xlib's handler for a failed read or write on the connection; SDL opens the
// connection with the same libX11, so the handler set here is the one it uses.
#include "platform/sdl/display_lost.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {

// Xlib expects this not to return: every call on the display would fail again
// and come back here, so nothing can be drawn, closed or released. What the
// run printed to stdout is kept; the process ends as Xlib's own handler ends it.
int endOnLostConnection(Display* display) {
    std::fflush(stdout);
    std::fprintf(stderr,
                 "vorla: lost the display %s (its X server ended or closed the connection)\n",
                 DisplayString(display));
    std::_Exit(1);
}

}  // namespace

void endRunWhenDisplayLost() {
    XSetIOErrorHandler(endOnLostConnection);
}

}  // namespace platform
