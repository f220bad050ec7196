// Frames as screen pixels: palette indices through the palette to 8-bit
// colours, every pixel a square of a whole scale factor. The window, the page
// and screenshots expand frames here; a video's encoder gets planes instead
// (offline/video_sink_planes.h).
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>

#include "video/formats.h"

namespace platform {

/// How expanded pixels are laid out in memory.
enum class PixelLayout {
    rgb24,     ///< 3 bytes per pixel: red, green, blue
    xrgb8888,  ///< one native-endian 32-bit word per pixel, 0xFFRRGGBB
    rgba32,    ///< 4 bytes per pixel: red, green, blue, 255 (a web canvas's image data)
};

/// Bytes one pixel takes in layout.
constexpr std::size_t bytesPerPixel(PixelLayout layout) {
    return layout == PixelLayout::rgb24 ? 3 : 4;
}

/// Writes the first 64,000 bytes of frame through palette into pixels as
/// (320 * scale) x (200 * scale) pixels of layout, rows pitch bytes apart
/// (pitch >= 320 * scale * bytesPerPixel(layout)); scale >= 1.
void expandFrame(const video::Block& frame, const video::Palette& palette, int scale,
                 PixelLayout layout, std::uint8_t* pixels, std::size_t pitch);

/// A set of the frame's rows, row 0 at the top.
using FrameRows = std::bitset<video::screenHeight>;

/// The same for the frame rows in rows only: the pixels of every other row
/// are left as they are.
void expandFrame(const video::Block& frame, const video::Palette& palette, int scale,
                 PixelLayout layout, std::uint8_t* pixels, std::size_t pitch,
                 const FrameRows& rows);

}  // namespace platform
