// Where each letter of the font strip starts, in pixel columns from the start
// of the glyph area (byte 2 of every strip row). Shared by the text drawing
// and by the generator that draws the letters to these widths.
#pragma once

#include <array>
#include <cstdint>

namespace text {

/// Entry g (0..25, letter 'a' + g) is the letter's left edge, entry g + 1 its
/// right edge. 'z' has width 0; entries 27 and 28 are never read.
inline constexpr std::array<std::uint16_t, 29> glyphOffsets = {
    0,   25,  49,  71,  95,  119, 133, 157, 177, 183, 191, 207, 213, 247, 267,
    291, 315, 339, 351, 367, 381, 401, 423, 451, 469, 489, 489, 489, 489};

}  // namespace text
