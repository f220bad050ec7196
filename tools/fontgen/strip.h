// The font strip as the generator builds it: one nibble per pixel, each letter
// confined to the byte range the shipped glyph edges give it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/font.h"

namespace fontgen {

inline constexpr int letterCount = 26;  ///< 'a'..'z'; 'z' has no image
inline constexpr int stripRows = static_cast<int>(data::fontRows);
inline constexpr int glyphAreaByte = 2;  ///< bytes 0 and 1 of every row lie before 'a'
inline constexpr int stripColumns =
    static_cast<int>(data::fontRowBytes) * 2;  ///< two pixels a byte

/// The nibble values the shipped font uses.
inline constexpr std::uint8_t nibbleClear = 0;     ///< transparent
inline constexpr std::uint8_t nibbleOutline = 1;   ///< palette 249, black
inline constexpr std::uint8_t nibbleEdgeLow = 4;   ///< palette 252, darkest edge grey
inline constexpr std::uint8_t nibbleEdgeMid = 5;   ///< palette 253
inline constexpr std::uint8_t nibbleEdgeHigh = 6;  ///< palette 254, brightest edge grey
inline constexpr std::uint8_t nibbleBody = 7;      ///< palette 255, white

/// The rows the letter bands occupy, outline included (first and last non-zero rows).
inline constexpr int ascenderTopRow = 0;
inline constexpr int xHeightTopRow = 6;
inline constexpr int baselineOutlineRow = 27;
inline constexpr int descenderBottomRow = 33;

/// Where letter g lives in every strip row: `bytes` bytes from byte `firstByte`,
/// so 2 * bytes pixel columns from column 2 * firstByte.
struct LetterSpan {
    int firstByte = 0;
    int bytes = 0;
};

/// Span of letter g (0 = 'a') from text::glyphOffsets: width floor((off[g+1]-off[g])/2)
/// bytes from byte 2 + floor(off[g]/2).
LetterSpan letterSpan(int g);

/// Checks that every strip byte belongs to at most one letter and all spans fit
/// the 247-byte row; returns a description of the first fault, or nothing.
std::optional<std::string> checkLayout();

/// Pixel nibbles, row-major, stripColumns per row (left pixel of byte b at column 2b).
using StripPixels = std::vector<std::uint8_t>;

/// Rasterises 'a'..'y' from the TrueType font at fontPath into a fresh strip.
/// On failure returns nothing and sets error to one line.
std::optional<StripPixels> rasteriseStrip(const std::string& fontPath, std::string& error);

/// Packs the pixels two to a byte, high nibble left, 34 rows of 247 bytes.
std::array<std::uint8_t, data::fontRows * data::fontRowBytes> packStrip(const StripPixels& pixels);

}  // namespace fontgen
