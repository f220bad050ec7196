// The frame expander: each source row is expanded once, then copied down for
// the rest of its square.
#include "platform/frame_expander.h"

#include <array>
#include <cstring>

namespace platform {

namespace {

// Each colour as the bytes of one pixel in its layout.
template <std::size_t bytes>
using EncodedPalette = std::array<std::array<std::uint8_t, bytes>, video::colourCount>;

template <std::size_t bytes>
void expandRows(const video::Block& frame, const EncodedPalette<bytes>& colours, int scale,
                std::uint8_t* pixels, std::size_t pitch) {
    const std::size_t rowBytes = static_cast<std::size_t>(video::screenWidth) * scale * bytes;
    for (int y = 0; y < video::screenHeight; ++y) {
        std::uint8_t* row = pixels + static_cast<std::size_t>(y) * scale * pitch;
        std::uint8_t* out = row;
        const std::uint8_t* source =
            frame.data() + static_cast<std::size_t>(y) * video::screenWidth;
        for (int x = 0; x < video::screenWidth; ++x) {
            const auto& pixel = colours[source[x]];
            for (int r = 0; r < scale; ++r, out += bytes) std::memcpy(out, pixel.data(), bytes);
        }
        for (int r = 1; r < scale; ++r) std::memcpy(row + r * pitch, row, rowBytes);
    }
}

}  // namespace

void expandFrame(const video::Block& frame, const video::Palette& palette, int scale,
                 PixelLayout layout, std::uint8_t* pixels, std::size_t pitch) {
    const video::RgbPalette rgb = video::expandPalette(palette);
    if (layout == PixelLayout::rgb24) {
        EncodedPalette<3> colours;
        for (std::size_t c = 0; c < colours.size(); ++c)
            colours[c] = {rgb[c].r, rgb[c].g, rgb[c].b};
        expandRows(frame, colours, scale, pixels, pitch);
        return;
    }
    EncodedPalette<4> colours;
    if (layout == PixelLayout::rgba32) {
        for (std::size_t c = 0; c < colours.size(); ++c)
            colours[c] = {rgb[c].r, rgb[c].g, rgb[c].b, 0xFF};
        expandRows(frame, colours, scale, pixels, pitch);
        return;
    }
    for (std::size_t c = 0; c < colours.size(); ++c) {
        const std::uint32_t word =
            0xFF000000u | std::uint32_t{rgb[c].r} << 16 | std::uint32_t{rgb[c].g} << 8 | rgb[c].b;
        std::memcpy(colours[c].data(), &word, sizeof word);
    }
    expandRows(frame, colours, scale, pixels, pitch);
}

}  // namespace platform
