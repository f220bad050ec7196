// Text drawing in the proportional font: letters 'a'..'z' and the space, drawn
// over whatever *video::renderTarget already holds (nibble 0 is transparent).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace text {

inline constexpr std::size_t maxTextLength = 255;  ///< characters of a length-prefixed text
inline constexpr std::uint16_t spaceAdvance = 10;  ///< pixels a space moves the pen
inline constexpr std::uint16_t centredFlag = 1;    ///< the only centred value that centres

/// A length-prefixed text: byte 0 the length (0..255), then the characters.
using TextBytes = std::array<std::uint8_t, maxTextLength + 1>;

/// Length-prefixed copy of s (at most its first 255 characters), for texts written in code.
constexpr TextBytes makeText(std::string_view s) {
    TextBytes bytes{};
    const std::size_t length = s.size() < maxTextLength ? s.size() : maxTextLength;
    bytes[0] = static_cast<std::uint8_t>(length);
    for (std::size_t i = 0; i < length; ++i) bytes[i + 1] = static_cast<std::uint8_t>(s[i]);
    return bytes;
}

/// The palette index a font nibble n (1..15) is drawn in: (n + 248) mod 256, so 1..7
/// become the grey ramp 249..255, 8 becomes 0 and 9..15 become 1..7. Nibble 0 is never drawn.
std::uint8_t colourOfNibble(std::uint8_t nibble);

/// Pixels the pen moves for one character: 10 for a space, image width + 1 for a
/// letter ('z': 1), 0 for anything outside the font.
std::uint16_t advanceOf(std::uint8_t character);

/// Draws letter glyph (0 = 'a' .. 25 = 'z') with its top-left corner at pixel index
/// start (y*320 + x) of *video::renderTarget: 34 rows, 2*w columns. Nibble 0 leaves the
/// pixel, n = 1..15 writes (n + 248) mod 256. Rows below row 199 land in the block's
/// hidden bytes; nothing is written at or beyond byte 65,536. Codes above 27 draw nothing.
void drawGlyph(std::uint8_t glyph, std::uint16_t start);

/// Draws the length-prefixed text (byte 0 the length; never read past the span) from pixel
/// index start, pen advancing by advanceOf each character (16-bit wrap). If centred == 1,
/// start first moves by (320 - total advance) div 2; every other value draws from start.
void drawText(std::span<const std::uint8_t> text, std::uint16_t start, std::uint16_t centred);

/// drawText for a text written in code (at most 255 characters).
void drawText(std::string_view text, std::uint16_t start, std::uint16_t centred);

}  // namespace text
