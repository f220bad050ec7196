// What the two triangle fillers share: the corner record, the plane slopes,
// the walk of the two active edges down the rows, and the span clipping rule,
// all defined here so that the fillers' per-row work is inlined.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

#include "common/int_rules.h"
#include "render3d/geometry.h"

namespace render3d {

/// A triangle corner handed to a filler: x, y in screen pixels; u, v in texels
/// (textured filler); shade a palette index (Gouraud filler). Plain integers.
struct FillVertex {
    std::int32_t x, y, u, v, shade;
    friend bool operator==(const FillVertex&, const FillVertex&) = default;
};

using Corners = std::array<FillVertex, 3>;

/// Fraction bits of the fillers' 8.8 fixed-point values (value * 256).
inline constexpr unsigned fixedBits = 8;
inline constexpr std::int32_t fixedOne = 1 << fixedBits;

/// Integer to 8.8, wrapping modulo 2^32 for values beyond +-2^23.
constexpr std::int32_t toFixed(std::int32_t v) {
    return common::mul32(v, fixedOne);
}

/// (a1 - a3)(y2 - y3) - (a2 - a3)(y1 - y3), 32-bit wrapping: with a = x it is
/// twice the signed screen area (positive when the corners run clockwise with
/// rows growing downward); with another value it is that value's plane numerator.
constexpr std::int32_t planeNumerator(std::int32_t a1, std::int32_t a2, std::int32_t a3,
                                      std::int32_t y1, std::int32_t y2, std::int32_t y3) {
    using common::mul32, common::sub32;
    return sub32(mul32(sub32(a1, a3), sub32(y2, y3)), mul32(sub32(a2, a3), sub32(y1, y3)));
}

/// Change of a corner value per pixel along a row, in 8.8: 256 * numerator / area,
/// truncated toward zero; area must not be 0.
constexpr std::int32_t rowSlope(std::int32_t numerator, std::int32_t area) {
    return common::div32(common::mul32(fixedOne, numerator), area);
}

/// The corners ordered by y with the fillers' three compare-and-exchange steps
/// (1-2, 1-3, 2-3; exchanging only when the first y is strictly greater).
constexpr Corners orderByRow(Corners c) {
    const auto order = [&c](int a, int b) {
        if (c[a].y > c[b].y) std::swap(c[a], c[b]);
    };
    order(0, 1);
    order(0, 2);
    order(1, 2);
    return c;
}

/// An edge's position on the current row: x and two interpolated values, all 8.8.
struct EdgePoint {
    std::int32_t x, p, q;
};

/// A corner as the edge walk sees it: its row and its 8.8 values.
struct EdgeCorner {
    std::int32_t y;
    EdgePoint at;
};

/// Per-row change of every value between two corners; 0 when they share a row.
constexpr EdgePoint slopeBetween(const EdgeCorner& from, const EdgeCorner& to) {
    using common::div32, common::sub32;
    if (from.y == to.y) return {0, 0, 0};
    // Distinct rows never wrap to a zero difference, so the division is safe.
    const std::int32_t rows = sub32(to.y, from.y);
    return {div32(sub32(to.at.x, from.at.x), rows), div32(sub32(to.at.p, from.at.p), rows),
            div32(sub32(to.at.q, from.at.q), rows)};
}

/// e advanced by `times` steps of slope, each component modulo 2^32.
constexpr EdgePoint advanced(const EdgePoint& e, const EdgePoint& slope, std::uint32_t times) {
    using common::add32, common::mul32;
    const auto n = static_cast<std::int32_t>(times);
    return {add32(e.x, mul32(slope.x, n)), add32(e.p, mul32(slope.p, n)),
            add32(e.q, mul32(slope.q, n))};
}

/// The two active edges of a triangle whose corners are ordered by row: the long
/// edge A from corner 1 to 3, and edge B from 1 to 2, then from 2 to 3. Every
/// member is defined here: the fillers call them once per row, and inlined the
/// walk's state stays in registers.
class EdgeWalk {
  public:
    constexpr EdgeWalk(const EdgeCorner& c1, const EdgeCorner& c2, const EdgeCorner& c3)
        : middleRow_(c2.y),
          a_(c1.at),
          // A flat top has no upper edge: B starts on corner 2 and runs down to 3.
          b_(c1.y == c2.y ? c2.at : c1.at),
          longSlope_(slopeBetween(c1, c3)),
          upperSlope_(slopeBetween(c1, c2)),
          lowerSlope_(slopeBetween(c2, c3)) {}

    /// Steps both edges past rows `from`..`to`-1, exactly as that many single
    /// steps would (n additions modulo 2^32 are one product modulo 2^32).
    constexpr void skipRows(std::int32_t from, std::int32_t to) {
        if (to <= from) return;
        const std::int64_t rows = std::int64_t{to} - from;
        const std::int64_t upperRows =
            std::clamp(std::int64_t{middleRow_} - from, std::int64_t{0}, rows);
        a_ = advanced(a_, longSlope_, static_cast<std::uint32_t>(rows));
        b_ = advanced(advanced(b_, upperSlope_, static_cast<std::uint32_t>(upperRows)), lowerSlope_,
                      static_cast<std::uint32_t>(rows - upperRows));
    }

    /// Steps both edges past row `row`: A by its slope, B by the upper slope
    /// above corner 2's row and by the lower slope from there on.
    constexpr void stepRow(std::int32_t row) {
        a_ = advanced(a_, longSlope_, 1);
        b_ = advanced(b_, row < middleRow_ ? upperSlope_ : lowerSlope_, 1);
    }

    /// The edge that starts the span: A if its x is less than B's, else B (ties to B).
    constexpr EdgePoint left() const { return a_.x < b_.x ? a_ : b_; }
    /// The edge that ends the span.
    constexpr EdgePoint right() const { return a_.x < b_.x ? b_ : a_; }

  private:
    std::int32_t middleRow_;
    EdgePoint a_, b_;
    EdgePoint longSlope_, upperSlope_, lowerSlope_;
};

/// The part of a row's span that may be written: `count` pixels from column
/// `left`, of which the first lies `hidden` pixels right of the span's true start.
struct Span {
    std::int32_t left, count, hidden;
};

/// Clips the span between two edge x values (8.8) to columns 0..318; an empty
/// span is {0, 0, 0}. Once per row of every triangle, so defined here to be inlined.
constexpr Span clipSpan(std::int32_t leftX, std::int32_t rightX) {
    std::int32_t left = common::sar32(leftX, fixedBits);
    const std::int32_t right = common::sar32(rightX, fixedBits);
    // Both ends lie within +-2^23, so the count cannot overflow.
    std::int32_t count = right - left + 1;
    std::int32_t hidden = 0;
    if (left < 0) {
        count += left;
        if (count < 1) return {0, 0, 0};
        hidden = -left;
        left = 0;
    }
    if (left > screenMaxX) return {0, 0, 0};
    // faithful: the span's end is bounded by 319, not 320, so column 319 is never written.
    if (left + count >= screenMaxX) count = screenMaxX - left;
    if (count < 1) return {0, 0, 0};
    return {left, count, hidden};
}

/// Pixels of a span worked out at a time: the fillers step their values for
/// them side by side in 16-bit lanes of one vector register (SSE2 on x86-64,
/// plain code where there are none).
inline constexpr std::int32_t runPixels = 8;
using RunLanes = std::uint16_t __attribute__((vector_size(runPixels * sizeof(std::uint16_t))));
using RunBytes = std::uint8_t __attribute__((vector_size(runPixels)));
/// Lane k holds k: pixel k of a run.
inline constexpr RunLanes runLaneIndex{0, 1, 2, 3, 4, 5, 6, 7};

/// A run's pixels as one word, pixel k in the byte that lies k bytes into it in memory.
using RunWord = std::uint64_t;

/// Writes the first `count` (1..8) pixels of a run at pixel with one 8-byte
/// store: the bytes past them are read and written back unchanged, so the 8
/// bytes must lie inside the block (true for every span, which ends at column
/// 318 of row 199 at the latest, in a block of 65,536 bytes).
inline void storeRun(std::uint8_t* pixel, RunWord run, std::int32_t count) {
    const int kept = 8 * std::min(count, runPixels);
    const RunWord mask = std::endian::native == std::endian::little ? ~RunWord{0} >> (64 - kept)
                                                                    : ~RunWord{0} << (64 - kept);
    RunWord there;
    std::memcpy(&there, pixel, sizeof there);
    there = (there & ~mask) | (run & mask);
    std::memcpy(pixel, &there, sizeof there);
}

/// The rows a filler walks through and draws: first..last (empty if first > last).
struct RowRange {
    std::int32_t first, last;
};

/// Rows drawn for a triangle from topRow down to (not including) bottom, where the
/// top row is processed even when bottom does not lie below it; clipped to 0..199.
constexpr RowRange drawnRows(std::int32_t topRow, std::int32_t bottom) {
    const std::int64_t last = std::max(std::int64_t{bottom} - 1, std::int64_t{topRow});
    // Beyond the fillers' own bottom clamps: a caller that breaks the "top row
    // at most 199" precondition still cannot make them write past the screen.
    return {std::max(topRow, 0),
            static_cast<std::int32_t>(std::min(last, std::int64_t{screenMaxY}))};
}

}  // namespace render3d
