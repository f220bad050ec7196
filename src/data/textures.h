// The three 64x64 texture tiles that the atlas is mirrored from, made at
// build time by tools/texgen.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace data {

inline constexpr std::size_t tileSize = 64;  ///< pixels per tile side
inline constexpr std::size_t tileCount = 3;
inline constexpr std::size_t tileStripWidth = tileSize * tileCount;  ///< 192 columns

/// One 192x64 image, row-major: tile t pixel (x, y) is byte y*192 + t*64 + x, a
/// basePalette index. Tile 0 uses 1..232, tile 1 40..232, tile 2 1..231.
extern const std::array<std::uint8_t, tileStripWidth * tileSize> textureTiles;

}  // namespace data
