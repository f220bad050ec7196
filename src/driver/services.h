// The machine's three services (the display, the sound device, the refresh
// clock) are opened and closed here and nowhere else, in their fixed order,
// whichever way a run ends.
#pragma once

#include <string>

namespace driver {

/// The display could not be opened: its one-line reason, without the "vorla: " prefix.
struct DisplayFailure {
    std::string reason;
};

/// Enters the 320x200 mode: the displayed frame and the loaded palette are cleared and
/// the display opens. On failure throws DisplayFailure.
void openDisplay();

/// Every ending's stop (the run's end, the abort path, a failure in set-up), in order:
/// the refresh callbacks, playback, the module, the sound device, then the display.
/// Steps for what is not running are skipped, so it may run at any point of set-up.
/// Returns the exit code the display gave as it closed (0 when it was not open).
int stopServices();

}  // namespace driver
