// A video's frames as the planes its encoder takes: palette indices through
// the palette straight to planar RGB (lossless) or to BT.709 Y'CbCr 4:2:0,
// every pixel a square of a whole scale factor, so ffmpeg only encodes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "video/formats.h"

namespace platform {

/// The raw picture formats a video's encoder is sent, by their ffmpeg names.
enum class PlaneLayout {
    gbrp,     ///< three full planes: green, blue, red (what FFV1 codes RGB from)
    yuv420p,  ///< a full Y' plane, then Cb and Cr at half width and half height
};

/// Bytes of one picture of width x height (both even) in layout.
constexpr std::size_t planeBytes(PlaneLayout layout, int width, int height) {
    const auto pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    return layout == PlaneLayout::gbrp ? 3 * pixels : pixels + pixels / 2;
}

/// One colour in BT.709 at studio range: Y' 16..235, Cb and Cr 16..240, each the
/// exact value rounded to the nearest whole number.
struct StudioYCbCr {
    std::uint8_t y, cb, cr;
    bool operator==(const StudioYCbCr&) const = default;
};

/// An 8-bit full-range colour in BT.709 studio-range Y'CbCr.
StudioYCbCr toStudioYCbCr(video::Rgb colour);

/// Writes the first 64,000 bytes of frame through palette into planes as one
/// picture of (320 * scale) x (200 * scale) in layout, planes one after the
/// other with no padding. In yuv420p each chroma sample is the rounded mean of
/// the four pixels it covers: at an even scale, exactly the colour of the one
/// source pixel they all lie in. scale >= 1.
void expandPlanes(const video::Block& frame, const video::Palette& palette, int scale,
                  PlaneLayout layout, std::uint8_t* planes);

}  // namespace platform
