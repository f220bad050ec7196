// A window whose X server goes away (killed, shut down, the session ended)
// cannot be drawn or closed any more: the run ends in the demo's own words.
#pragma once

namespace platform {

/// From now on, a broken connection to the X server ends the process at once
/// with one "vorla:" line on stderr and exit code 1, instead of Xlib's own
/// message. Does nothing where there is no X (Windows).
void endRunWhenDisplayLost();

}  // namespace platform
