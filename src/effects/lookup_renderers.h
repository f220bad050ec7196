// The per-frame lookup renderers: the distance and angle tables turned into a
// screen of atlas texture with byte and word additions and a mask per pixel.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace effects {

inline constexpr std::size_t twistEntries = 256;  ///< one entry per distance value

/// Atlas rows by which each distance entry (the index) is turned around the centre.
/// Refilled by the first tunnel before every frame; no content before that.
extern std::array<std::uint8_t, twistEntries> twistTable;

/// Reads the distance table (*video::workBufferA), the angle table (*video::workBufferB),
/// twistTable and *video::atlasBuffer; writes all 64,000 visible pixels of
/// video::videoMemory, in ascending order: row (angle + twist) mod 256, column distance mod 128.
void drawTwistedTunnel();

/// Reads the two tables and the atlas; writes the 64,000 visible pixels of
/// video::videoMemory in ascending order. Position = angle*256 + distance + scroll as one
/// 16-bit sum (the column's carry moves the row); atlas cell = (position & 0x7F7F) + base.
/// base: a quadrant base (0, 128, 32768); scroll: row in the high byte, column in the low.
void drawLookupToScreen(std::uint16_t base, std::uint16_t scroll);

/// The same picture as drawLookupToScreen, into the first 64,000 bytes of *video::renderTarget.
void drawLookupToTarget(std::uint16_t base, std::uint16_t scroll);

}  // namespace effects
