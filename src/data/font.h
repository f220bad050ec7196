// The font strip and the greetings list, made at build time by tools/fontgen.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace data {

inline constexpr std::size_t fontRows = 34;       ///< rows of every letter
inline constexpr std::size_t fontRowBytes = 247;  ///< bytes per strip row, two pixels each

/// 34 rows of 247 bytes; high nibble the left pixel, low nibble the right one.
/// Nibble 0 transparent, n = 1..15 drawn as palette index (n + 248) mod 256.
extern const std::array<std::uint8_t, fontRows * fontRowBytes> fontBitmap;

inline constexpr std::size_t greetingCount = 16;
inline constexpr std::size_t greetingBytes = 21;  ///< length byte + up to 20 characters

/// 16 entries: byte 0 the length (4..12), then the characters 'a'..'z' and
/// space, the bytes after the last character 0.
extern const std::array<std::array<std::uint8_t, greetingBytes>, greetingCount> greetingsTable;

}  // namespace data
