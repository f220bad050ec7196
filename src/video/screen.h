// The picture formats and the display: 320x200 palette indices, 6-bit RGB
// palettes, the 65,536-byte work blocks, and the operations through which
// every scene reaches the screen.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace video {

inline constexpr int screenWidth = 320;            ///< pixels per row
inline constexpr int screenHeight = 200;           ///< rows
inline constexpr std::size_t screenBytes = 64000;  ///< visible bytes of a block
inline constexpr std::size_t blockBytes = 65536;   ///< bytes of a work block
inline constexpr std::size_t paletteBytes = 768;   ///< 256 colours x (r, g, b)
inline constexpr std::uint8_t componentMax = 63;   ///< full intensity of a 6-bit component

/// 65,536 bytes; the first 64,000 are a ScreenBuffer (pixel (x, y) at 320*y + x),
/// the last 1,536 are never shown but text near the bottom edge runs into them.
using Block = std::array<std::uint8_t, blockBytes>;

/// 768 bytes: red, green, blue of colours 0..255, each 0..63.
using Palette = std::array<std::uint8_t, paletteBytes>;

/// The displayed frame: its first 64,000 bytes are shown through the loaded palette.
extern Block videoMemory;

/// The palette the display holds now (the last one given to setPalette).
extern Palette loadedPalette;

/// The two working palettes of the scenes; all zeros after set-up.
extern Palette workPalette;
extern Palette auxPalette;

/// The work blocks, allocated at set-up in this order and held for the run.
extern Block* workBufferA;
extern Block* atlasBuffer;
extern Block* workBufferB;

/// The block that text, the Gouraud filler and the buffered lookup renderer draw into.
extern Block* renderTarget;

/// Allocates one 65,536-byte block, contents not cleared; on failure ends the
/// process with "Runtime error 203" on stderr and exit code 203.
Block* allocateBlock();

/// Returns a block from allocateBlock to the heap; nullptr is ignored.
void releaseBlock(Block* block);

/// Test hook: after n more successful blocks, allocateBlock fails; negative: never.
void failBlockAllocationsAfter(int n);

/// Enters the 320x200 mode: the platform display opens and the displayed frame is cleared.
void openDisplay();

/// Leaves the mode: the platform display closes.
void closeDisplay();

/// Sets bytes 0..65531 of videoMemory to 0 in four-byte stores; the last 4 bytes are kept.
void clearVideoMemory();

/// Sets the first (byteCount div 4) * 4 bytes of block to 0; the rest are kept.
void clearBuffer(Block& block, std::uint16_t byteCount);

/// Loads all 256 colours of palette into the display.
void setPalette(const Palette& palette);

/// Copies the first 64,000 bytes of source into videoMemory; nothing beyond.
void presentBuffer(const Block& source);

/// Widens a 6-bit component (0..63) to 8 bits so that 63 becomes 255.
constexpr std::uint8_t widenComponent(std::uint8_t v) {
    return static_cast<std::uint8_t>((v << 2) | (v >> 4));
}

}  // namespace video
