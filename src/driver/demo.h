// Program entry's two halves around the scene sequence: everything the six
// scenes share is set up before the first and shut down after the last.
#pragma once

#include <cstdint>

#include "music/music.h"

namespace driver {

/// The refresh-period value measured at set-up and handed to the retrace timer.
extern std::uint16_t retraceSync;

/// The loaded embedded song, from set-up until shutdown.
extern music::ModuleHandle moduleHandle;

/// Palettes cleared, the three work blocks, the atlas and the title tables,
/// the display, the music at volume 48 with all channels centred, the tick.
void setupDemo();

/// Timer, music and display shut down in order; two work blocks released.
void shutdownDemo();

/// Set-up, the six scenes in order with the geometry between the first two,
/// shutdown. Returns the process exit code (0).
int runDemo();

}  // namespace driver
