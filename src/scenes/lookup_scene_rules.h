// The rules that decide the pictures of the title warp and the two tunnels,
// as small functions of the song and the running angles, so each can be checked by table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "driver/frame_clock.h"
#include "effects/lookup_renderers.h"
#include "video/fade.h"

namespace scenes {

// ---- Title scene ----

inline constexpr std::uint16_t titleWaitRow = 6;  ///< drawing starts at this row of position 0
inline constexpr std::uint16_t titleBlendPosition = 0;   ///< inverse colours turn normal during it
inline constexpr std::uint16_t titleCreditPosition = 1;  ///< the credits show during it
inline constexpr std::uint16_t titleFadeRow = 48;  ///< fade to black from this row of position 1
inline constexpr std::uint16_t titleLastPosition = 1;  ///< the scene runs while position <= this

/// The warp's scroll at warpAngle (1/1024 turn, 0..1023): with theta = angle * pi / 512,
/// s = trunc(128 sin theta), c = trunc(256 cos theta), returned as (256 s + c) mod 65536,
/// one 16-bit sum so that the column part carries into the row (row high byte, column low).
std::uint16_t titleWarpScroll(std::uint16_t warpAngle);

/// One centred credit line: its text, the rows of position 1 it shows in, its top pixel row.
struct CreditLine {
    std::string_view text;
    std::uint16_t firstRow;  ///< first song row (of position 1) that shows it
    std::uint16_t lastRow;   ///< last song row that shows it, inclusive
    std::uint16_t topRow;    ///< top pixel row of its letters (start = topRow * 320)
};

/// The credits in drawing order; two names show first as a short prefix, then in full.
inline constexpr std::array<CreditLine, 5> creditLines{{
    {"quenta ro", 0, 63, 10},
    {"dorn", 14, 17, 70},
    {"dornwasp", 18, 63, 70},
    {"ka", 28, 31, 120},
    {"kalup", 32, 63, 120},
}};

/// True when line is drawn on a pass that sees the song at position and row.
constexpr bool creditShows(const CreditLine& line, std::uint16_t position, std::uint16_t row) {
    return position == titleCreditPosition && row >= line.firstRow && row <= line.lastRow;
}

// ---- The two tunnels ----

inline constexpr std::uint16_t firstTunnelFlashPosition = 7;    ///< flash, fade-out, then exit
inline constexpr std::uint16_t secondTunnelTilePosition = 12;   ///< tile 0, sliding outwards
inline constexpr std::uint16_t secondTunnelFlashPosition = 13;  ///< tile 2, sliding inwards
inline constexpr std::uint16_t tunnelFadeOutRow =
    49;  ///< fade-out from this row of the flash position

/// Fills the first tunnel's twist: table[i] = floor(3 * cosine * i / 128) mod 256 for
/// i = 0..255, rounding toward minus infinity, so a negative cosine winds the other way.
/// cosine: a CosineTable value (cos times 256, -256..256).
void fillTwistTable(std::array<std::uint8_t, effects::twistEntries>& table, std::int32_t cosine);

/// The second tunnel's scroll during position 12: s = sine / 2 truncated toward zero,
/// (256 s + cosine) mod 65536. sine, cosine: table values (times 256, -256..256).
std::uint16_t secondTunnelScroll(std::int32_t sine, std::int32_t cosine);

/// The same during position 13, the radial movement reversed: (256 s - cosine) mod 65536.
std::uint16_t secondTunnelReversedScroll(std::int32_t sine, std::int32_t cosine);

/// One pass of a tunnel's palette at refresh now: the flash decays by now.delta and fires
/// on the first pass that sees flashPosition; before it video::fadeLevel rises, from
/// row 49 of it it falls, both applied as scalePalette from data::basePalette into
/// video::workPalette (colours 1..255); past it fadeLevel becomes 0 and workPalette is kept.
/// Then workPalette blended toward inverse by the flash level goes into video::auxPalette
/// (colours 1..255, colour 0 left as it is) and auxPalette is loaded.
void stepTunnelPalette(const driver::Refresh& now, video::Flash& flash,
                       std::uint16_t flashPosition);

}  // namespace scenes
