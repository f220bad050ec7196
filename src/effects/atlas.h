// The texture atlas: three 64x64 tiles mirrored four ways into three seamless
// 128x128 quadrants of one 256x256 image.
#pragma once

#include <cstdint>

namespace effects {

/// Atlas index of each quadrant's top-left texel (row * 256 + column).
inline constexpr std::uint16_t quadrantBase0 = 0;      ///< tile 0, rows 0..127, columns 0..127
inline constexpr std::uint16_t quadrantBase1 = 128;    ///< tile 1, rows 0..127, columns 128..255
inline constexpr std::uint16_t quadrantBase2 = 32768;  ///< tile 2, rows 128..255, columns 0..127

/// Keeps 7 bits of the row (high byte) and of the column (low byte) of a texture position.
inline constexpr std::uint16_t quadrantMask = 0x7F7F;

/// Reads data::textureTiles, writes quadrants 0..2 of *video::atlasBuffer.
void buildTextureAtlas();

}  // namespace effects
