// PNG files of frames: indexed (the recorder's frames) or upscaled RGB
// (screenshots), written under a temporary name and renamed when complete.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "video/formats.h"

namespace platform {

/// Writes the first 64,000 bytes of frame as an 8-bit indexed 320x200 PNG with
/// palette widened to 8 bits. zlibLevel 0..9. Returns "" or a one-line error.
std::string writeIndexedPng(const std::string& path, const video::Block& frame,
                            const video::Palette& palette, int zlibLevel);

/// Writes frame through palette as an RGB PNG, each pixel a scale x scale square.
/// Returns "" or a one-line error.
std::string writeScaledPng(const std::string& path, const video::Block& frame,
                           const video::Palette& palette, int scale);

}  // namespace platform
