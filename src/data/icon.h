// The program's icon, made at build time by tools/icongen: the window shows it,
// and the install puts the same picture beside the desktop entry.
#pragma once

#include <array>
#include <cstdint>

namespace data {

/// Width and height of the icon in pixels.
inline constexpr int iconSize = 64;

/// iconSize x iconSize pixels, row-major, 4 bytes each: red, green, blue, alpha (0..255).
extern const std::array<std::uint8_t, iconSize * iconSize * 4> iconPixels;

}  // namespace data
