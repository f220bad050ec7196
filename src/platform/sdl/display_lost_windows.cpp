// Windows has no X server: a window's connection to its desktop does not break
// under a running program.
#include "platform/sdl/display_lost.h"

namespace platform {

void endRunWhenDisplayLost() {}

}  // namespace platform
