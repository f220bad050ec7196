// The frame expander: each source row is expanded once, then copied down for
// the rest of its square.
#include "platform/frame_expander.h"

#include <array>
#include <cstring>

namespace platform {

namespace {

// Each colour as the three bytes of an rgb24 pixel.
using PaletteBytes = std::array<std::array<std::uint8_t, 3>, video::colourCount>;

// Each colour as the 32-bit word whose bytes in memory are its pixel.
using PaletteWords = std::array<std::uint32_t, video::colourCount>;

// One row of 4-byte pixels, each colour's word stored scale times side by
// side; a scale known at compile time (a template argument above 0) lets the
// compiler store a pixel's whole width at once.
template <int fixedScale>
void expandWords(const std::uint8_t* source, const PaletteWords& words, int scale,
                 std::uint8_t* out) {
    const int s = fixedScale > 0 ? fixedScale : scale;
    for (int x = 0; x < video::screenWidth; ++x) {
        const std::uint32_t word = words[source[x]];
        for (int r = 0; r < s; ++r, out += sizeof word) std::memcpy(out, &word, sizeof word);
    }
}

void expandRow(const std::uint8_t* source, const PaletteWords& words, int scale,
               std::uint8_t* out) {
    switch (scale) {
        case 1:
            return expandWords<1>(source, words, scale, out);
        case 2:
            return expandWords<2>(source, words, scale, out);
        case 3:
            return expandWords<3>(source, words, scale, out);
        case 4:  // a video's and, on most screens, a window's
            return expandWords<4>(source, words, scale, out);
        default:
            return expandWords<0>(source, words, scale, out);
    }
}

void expandRow(const std::uint8_t* source, const PaletteBytes& colours, int scale,
               std::uint8_t* out) {
    for (int x = 0; x < video::screenWidth; ++x) {
        const auto& pixel = colours[source[x]];
        for (int r = 0; r < scale; ++r, out += pixel.size())
            std::memcpy(out, pixel.data(), pixel.size());
    }
}

// Expands the rows in rows, each once, then copies it down for the rest of its square.
template <typename Colours>
void expandRows(const video::Block& frame, const Colours& colours, std::size_t bytes, int scale,
                std::uint8_t* pixels, std::size_t pitch, const FrameRows& rows) {
    const std::size_t rowBytes = static_cast<std::size_t>(video::screenWidth) * scale * bytes;
    for (int y = 0; y < video::screenHeight; ++y) {
        if (!rows[static_cast<std::size_t>(y)]) continue;
        std::uint8_t* row = pixels + static_cast<std::size_t>(y) * scale * pitch;
        expandRow(frame.data() + static_cast<std::size_t>(y) * video::screenWidth, colours, scale,
                  row);
        for (int r = 1; r < scale; ++r) std::memcpy(row + r * pitch, row, rowBytes);
    }
}

}  // namespace

void expandFrame(const video::Block& frame, const video::Palette& palette, int scale,
                 PixelLayout layout, std::uint8_t* pixels, std::size_t pitch) {
    expandFrame(frame, palette, scale, layout, pixels, pitch, FrameRows{}.set());
}

void expandFrame(const video::Block& frame, const video::Palette& palette, int scale,
                 PixelLayout layout, std::uint8_t* pixels, std::size_t pitch,
                 const FrameRows& rows) {
    const video::RgbPalette rgb = video::expandPalette(palette);
    if (layout == PixelLayout::rgb24) {
        PaletteBytes colours;
        for (std::size_t c = 0; c < colours.size(); ++c)
            colours[c] = {rgb[c].r, rgb[c].g, rgb[c].b};
        expandRows(frame, colours, 3, scale, pixels, pitch, rows);
        return;
    }
    PaletteWords words;
    for (std::size_t c = 0; c < words.size(); ++c) {
        if (layout == PixelLayout::rgba32) {
            const std::array<std::uint8_t, 4> bytes{rgb[c].r, rgb[c].g, rgb[c].b, 0xFF};
            std::memcpy(&words[c], bytes.data(), bytes.size());
        } else {
            words[c] = 0xFF000000u | std::uint32_t{rgb[c].r} << 16 | std::uint32_t{rgb[c].g} << 8 |
                       rgb[c].b;
        }
    }
    expandRows(frame, words, 4, scale, pixels, pitch, rows);
}

}  // namespace platform
