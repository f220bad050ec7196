// The picture formats every part of the system agrees on: 320x200 palette
// indices in a 65,536-byte block, 6-bit RGB palettes, and the one place where
// a palette becomes 8-bit screen colours. Includes nothing of the system.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace video {

inline constexpr int screenWidth = 320;            ///< pixels per row
inline constexpr int screenHeight = 200;           ///< rows
inline constexpr std::size_t screenBytes = 64000;  ///< visible bytes of a block
inline constexpr std::size_t blockBytes = 65536;   ///< bytes of a work block
inline constexpr std::size_t colourCount = 256;    ///< colours of a palette
inline constexpr std::size_t paletteBytes = 768;   ///< 256 colours x (r, g, b)
inline constexpr std::uint8_t componentMax = 63;   ///< full intensity of a 6-bit component

/// 65,536 bytes; the first 64,000 are a ScreenBuffer (pixel (x, y) at 320*y + x),
/// the last 1,536 are never shown but text near the bottom edge runs into them.
using Block = std::array<std::uint8_t, blockBytes>;

/// 768 bytes: red, green, blue of colours 0..255, each 0..63.
using Palette = std::array<std::uint8_t, paletteBytes>;

/// One refresh as the demo sees it: its index, the delta since the scene's previous one,
/// the song's position and row, the scene. The frame clock makes one per refresh
/// (driver::waitFrame), the scenes pass it on, the display is handed it with the picture.
struct Refresh {
    std::uint16_t position;   ///< song order position returned to the scene
    std::uint16_t row;        ///< song row returned to the scene
    int scene;                ///< 1..6, the scene that waited for this refresh
    std::uint64_t index = 0;  ///< refreshes since the song began: a whole recording's frame number
    std::uint16_t delta = 0;  ///< refreshes since the previous one the scene saw, >= 1
};

/// A move through the run that the viewer asked for, counted from the refresh shown.
struct Move {
    enum class Unit {
        refresh,  ///< steps refreshes
        second,   ///< steps seconds
        row,      ///< steps song rows, to a row's first refresh
        scene,    ///< steps scene starts (back: to the start of the scene shown first)
        start,    ///< the run's first refresh
        to,       ///< refresh number steps, from the run's start
        catchUp,  ///< refresh number steps, which the music heard has reached while the run
                  ///< fell behind: the passes before it replay unseen and the music plays on
    };
    Unit unit;
    int steps;
};

/// Widens a 6-bit component (0..63) to 8 bits so that 63 becomes 255.
constexpr std::uint8_t widenComponent(std::uint8_t v) {
    return static_cast<std::uint8_t>((v << 2) | (v >> 4));
}

/// One screen colour, 8 bits per component.
struct Rgb {
    std::uint8_t r, g, b;
};

/// 256 screen colours, indexed like the palette they came from.
using RgbPalette = std::array<Rgb, colourCount>;

/// Palette index to screen colour: each component's low 6 bits widened to 8 bits
/// (the display ignores the top two bits of a component, as the palette registers do).
constexpr RgbPalette expandPalette(const Palette& palette) {
    RgbPalette out{};
    for (std::size_t c = 0; c < colourCount; ++c) {
        out[c] = {widenComponent(palette[3 * c] & componentMax),
                  widenComponent(palette[3 * c + 1] & componentMax),
                  widenComponent(palette[3 * c + 2] & componentMax)};
    }
    return out;
}

}  // namespace video
