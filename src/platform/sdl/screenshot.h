// Screenshots of the live run: the picture on screen as an RGB PNG, each
// pixel a square of the window's whole scale factor, under a timestamped name.
#pragma once

#include <chrono>
#include <string>

#include "video/formats.h"

namespace platform {

/// "vorla-YYYYmmdd-HHMMSS-mmm.png" for the local time t, to the millisecond.
std::string screenshotName(std::chrono::system_clock::time_point t);

/// Writes frame through palette, every pixel a scale x scale square, as
/// dir/screenshotName(t). Returns the path written; on failure "" and error set to one line.
std::string saveScreenshot(const std::string& dir, std::chrono::system_clock::time_point t,
                           const video::Block& frame, const video::Palette& palette, int scale,
                           std::string& error);

}  // namespace platform
