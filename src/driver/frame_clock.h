// The frame clock: onRetrace counts display refreshes, waitFrame paces a
// scene's loop by them and tells it where the song is.
#pragma once

#include <atomic>
#include <cstdint>

namespace driver {

/// Refreshes counted by onRetrace and not yet taken by waitFrame (mod 65536).
extern std::atomic<std::uint16_t> tickCount;

/// Refreshes between the previous return of waitFrame and this one; >= 1 after every call.
extern std::uint16_t frameDelta;

/// Order position being heard (not the pattern number), as of the latest waitFrame.
extern std::uint16_t songPosition;

/// Row being heard within that position, 0..63, as of the latest waitFrame.
extern std::uint16_t songRow;

/// The scene now running, 1..6 (0 before the first); recorded with every refresh.
extern int currentScene;

/// Adds 1 to tickCount. The refresh clock calls it once per refresh (and wakes
/// a waitFrame that is waiting for it).
void onRetrace();

/// Blocks until at least one refresh has passed since the last return, takes the
/// count into frameDelta, reads position and row, shows the refresh, and runs the
/// abort path if the user asked to stop.
void waitFrame();

/// The services stopped (music::stopServices), the statistics printed, then the process exits: 0
/// (Escape in the window), or non-zero when a recording or export was cut short.
[[noreturn]] void abortDemo();

}  // namespace driver
