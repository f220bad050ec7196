// Program entry's two halves around the scene sequence: everything the six
// scenes share is set up before the first and shut down after the last.
#pragma once

#include <cstdint>

#include "music/music.h"

namespace platform {
class FastForward;
}

namespace driver {

/// The refresh-period value measured at set-up and handed to the retrace timer.
extern std::uint16_t retraceSync;

/// The loaded embedded song, from set-up until shutdown.
extern music::ModuleHandle moduleHandle;

/// Palettes cleared, the three work blocks, the atlas and the title tables,
/// the display, the music at volume 48 with all channels centred, the tick.
void setupDemo();

/// The services stopped (music::stopServices), then two work blocks released.
void shutdownDemo();

/// The scene the run is seen from, 1..6 (1: a full run); set by runDemo.
extern int startScene;

/// Set-up, the six scenes in order with the geometry between the first two,
/// shutdown. With firstScene > 1 the scenes before it run on fastForward's unseen
/// services, which hand over to the real ones as firstScene begins. Returns the
/// process exit code: 0, or the display's when its output failed.
int runDemo(int firstScene = 1, platform::FastForward* fastForward = nullptr);

}  // namespace driver
