// The rules that decide the pictures of the three 3D scenes, as small functions
// of the song, the running angles and the object's vertices, so each can be checked by table.
#pragma once

#include <array>
#include <cstdint>

#include "render3d/geometry.h"
#include "video/screen.h"

namespace scenes {

/// Texture coordinates of one vertex for faces with mapMode 1 (u, v in texels).
struct MapCoord {
    std::int32_t u, v;
    friend bool operator==(const MapCoord&, const MapCoord&) = default;
};

// ---- Greetings scene ----

inline constexpr std::uint16_t greetingsFadeInEnd = 4;  ///< the fade-in runs before this position
inline constexpr std::uint16_t greetingsRockPosition = 4;   ///< rocking from this position on
inline constexpr std::uint16_t greetingsNamesPosition = 4;  ///< one name per 4 rows during it
inline constexpr std::uint16_t greetingsLastPosition = 5;   ///< fade-out and end during it
inline constexpr std::uint16_t greetingsFadeOutRow = 31;    ///< fade-out from this row of it
inline constexpr std::uint16_t greetingsEndRow = 60;        ///< the pass that sees it is the last
inline constexpr std::uint32_t greetingRowChoices = 170;    ///< top pixel rows 0..169 for a name
inline constexpr std::int16_t greetingsRockMax = 64;        ///< wobble amplitude limit

/// State of the row generator: 0 at program start and never seeded otherwise.
extern std::uint32_t randomSeed;

/// randomSeed = randomSeed * 134775813 + 1 (mod 2^32), then the high 32 bits of the
/// 64-bit product randomSeed * n: a number 0..n-1, the same sequence on every run.
std::uint32_t randomBelow(std::uint32_t n);

/// The greetings entry shown on a song row of the names position: row div 4 (0..15).
constexpr std::uint16_t greetingOfRow(std::uint16_t row) {
    return static_cast<std::uint16_t>(row >> 2);
}

/// Planar coordinates of a greetings vertex (object units): with a, b, c its x, y, z
/// divided by 12 (truncated toward zero), u = a + b and v = a + c as 16-bit sums.
MapCoord greetingsMapCoord(const render3d::Vec3& vertex);

/// The object's distance for spinAngle (1/1024 turn): 2 * sine + 1100, 588..1612.
std::int16_t greetingsDistance(std::uint16_t spinAngle);

/// The wobble amplitude after one pass: (amplitude + delta) AND 1023, at most limit.
std::int16_t stepWobbleAmplitude(std::int16_t amplitude, std::uint16_t delta, std::int16_t limit);

/// The greetings rocking angle: sine(wobblePhase) * amplitude / 128, truncated toward
/// zero; amplitude 0..64 gives -128..128 (1/1024 turn).
std::int16_t greetingsRock(std::uint16_t wobblePhase, std::int16_t amplitude);

// ---- Twin-object scene ----

inline constexpr std::uint16_t twinFadeInEnd = 9;      ///< the fade-in runs before this position
inline constexpr std::uint16_t twinLastPosition = 11;  ///< fade-out and end during it
inline constexpr std::uint16_t twinFadeOutRow = 41;    ///< fade-out from this row of it
inline constexpr std::uint8_t twinBrighten = 5;        ///< steps added to every component

/// For every colour c, the entry of a palette (1..255, never 0) nearest to c darkened to a fifth.
using RemapTable = std::array<std::uint8_t, 256>;

/// The twin-object scene's darkening table, made by buildRemapTable.
extern RemapTable remapTable;

/// For c = 0..255: with r, g, b the components of colour c of palette divided by 5,
/// the entry j = 1..255 with the least |r - rj| + |g - gj| + |b - bj|, the lowest j of equals.
void fillRemapTable(RemapTable& table, const video::Palette& palette);

/// fillRemapTable(remapTable, data::basePalette).
void buildRemapTable();

/// destination bytes 3..767 = source byte + 5, at most 63; colour 0 of destination kept.
void brightenPalette(video::Palette& destination, const video::Palette& source);

/// The twin rocking angle for twinPhase (0..1023): cosine(2 * twinPhase) / 2, truncated
/// toward zero, plus sine(twinPhase); -384..384 (1/1024 turn).
std::int16_t twinRock(std::uint16_t twinPhase);

/// The overlap mask of one pixel from the first shaded copy (first) and the second
/// (second): 0 when both are drawn (not 0) and the second is nearer (brighter), else 1.
constexpr std::uint8_t overlapMask(std::uint8_t first, std::uint8_t second) {
    return (first != 0 && second != 0 && second > first) ? 0 : 1;
}

/// A mapped pixel after darkening: table[pixel] where mask is 0 and pixel is not 0, else pixel.
constexpr std::uint8_t darkenedPixel(std::uint8_t pixel, std::uint8_t mask,
                                     const RemapTable& table) {
    return (pixel != 0 && mask == 0) ? table[pixel] : pixel;
}

/// first[i] = overlapMask(first[i], second[i]) for the 64,000 visible pixels.
void makeOverlapMask(video::Block& first, const video::Block& second);

/// picture[i] = darkenedPixel(picture[i], mask[i], remapTable) for the 64,000 visible pixels.
void darkenMasked(video::Block& picture, const video::Block& mask);

// ---- Final scene ----

inline constexpr std::uint16_t finalFadeInEnd = 16;     ///< the fade-in runs before this position
inline constexpr std::uint16_t finalRockPosition = 16;  ///< rocking from this position on
inline constexpr std::uint16_t finalFadePosition = 17;  ///< picture and music follow the row
inline constexpr std::uint16_t finalEndPosition = 18;   ///< drawn black, then the scene ends
inline constexpr std::int16_t finalRockMax = 127;       ///< wobble amplitude limit
inline constexpr int finalVolume = 48;                  ///< master volume (0..64) at full level

/// Planar coordinates of a final-object vertex: a = x div 40, b = y div 40,
/// c = z div 40 + 64 (truncated toward zero); u = a + c, v = b + c.
MapCoord finalMapCoord(const render3d::Vec3& vertex);

/// Panel coordinates from the first panel's vertex: (x div 60, z div 60), truncated toward zero.
MapCoord panelMapCoord(const render3d::Vec3& vertex);

/// The picture level on a row of the fade position: 64 - row, never below 0.
constexpr std::int16_t finalFadeLevelOfRow(std::uint16_t row) {
    return static_cast<std::int16_t>(row >= 64 ? 0 : 64 - row);
}

/// The master volume (0..48) for a level 0..64: level * 48 shifted right by 6.
constexpr int finalVolumeOfLevel(std::int16_t level) {
    return (level * finalVolume) >> 6;
}

/// The music's master volume from a refresh that begins at position and row on: during
/// the final fade position it follows the picture's level, else it stays (-1).
constexpr int finalMusicVolume(std::uint16_t position, std::uint16_t row) {
    return position == finalFadePosition ? finalVolumeOfLevel(finalFadeLevelOfRow(row)) : -1;
}

/// The final rocking angle: (sine(wobblePhase) * amplitude) shifted right by 6, rounding
/// toward minus infinity; amplitude 0..127 gives -508..508 (1/1024 turn).
std::int16_t finalRock(std::uint16_t wobblePhase, std::int16_t amplitude);

/// How far the cross slides down its axle for liftPhase: 10 * sine, -2560..2560 object units.
std::int32_t crossLift(std::uint16_t liftPhase);

}  // namespace scenes
