// Frame statistics for --stats: per scene, the frames shown, the refreshes
// that passed without a new frame, and what a pass of the scene's loop cost.
#pragma once

#include <cstdint>
#include <cstdio>

#include "video/formats.h"

namespace driver {

/// From now on waitFrame measures every pass (--stats); the storage is reserved here.
void enableFrameStats();

/// Called first thing in waitFrame: a pass of scene (the one running now) has ended
/// (steady clock).
void statsPassEnded(int scene);

/// Called as waitFrame returns: one frame of shown.scene shown after shown.delta refreshes.
void statsFrameShown(const video::Refresh& shown);

/// Writes the table for scenes firstScene..6 to out: frames, refreshes missed, median and
/// worst pass cost in milliseconds, with the refresh period beside them. Nothing if disabled.
void printFrameStats(std::FILE* out, int firstScene);

}  // namespace driver
