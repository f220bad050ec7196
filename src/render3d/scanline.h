// What the two triangle fillers share: the corner record, the plane slopes,
// the walk of the two active edges down the rows, and the span clipping rule,
// all defined here so that the fillers' per-row work is inlined.
#pragma once

#include <algorithm>
#include <array>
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

/// Pixels of a span worked out at a time: the fillers step their values for
/// them side by side in 16-bit lanes of one vector register (SSE2 on x86-64,
/// plain code where there are none).
inline constexpr std::int32_t runPixels = 8;
using RunLanes = std::uint16_t __attribute__((vector_size(runPixels * sizeof(std::uint16_t))));
using RunBytes = std::uint8_t __attribute__((vector_size(runPixels)));
/// Lane k holds k: pixel k of a run.
inline constexpr RunLanes runLaneIndex{0, 1, 2, 3, 4, 5, 6, 7};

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

/// True when the span from column left to column right needs no clipping
/// (0 <= left <= right <= 317): clipSpan leaves it whole. Compared unsigned, a
/// negative left is larger than any right that passes the first test.
constexpr bool spanInside(std::int32_t left, std::int32_t right) {
    const auto l = static_cast<std::uint32_t>(left);
    const auto r = static_cast<std::uint32_t>(right);
    return r < screenMaxX - 1 && l <= r;
}

/// The rows a filler walks through and draws: first..last (empty if first > last).
struct RowRange {
    std::int32_t first, last;
};

/// The values an edge carries across a span, for the run loops: lane k of p
/// (of q) holds the value k pixels right of where the lanes stand, modulo 2^16.
struct RunSteps {
    std::uint32_t p, q;       ///< change per pixel along a row, 8.8 (low 16 bits used)
    RunLanes alongP, alongQ;  ///< lane k: the value at pixel k less the value at the edge
};

/// The two active edges of a triangle whose corners are ordered by row: the long
/// edge A from corner 1 to 3, and edge B from 1 to 2, then from 2 to 3. Every
/// member is defined here: the fillers call them for every triangle, and
/// inlined the walk's state stays in registers.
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

    /// Walks the rows from the one the edges stand on, rows.first, to rows.last,
    /// and calls drawSpan(row, left, end, p, q) for each row with pixels to
    /// write: columns left..end-1 of the span as clipSpan gives it, p and q the
    /// lanes of its first visible pixel. On each row the left edge is A if its
    /// x is less than B's, else B (ties to B); after it, A steps by its slope
    /// and B by the upper slope above corner 2's row and by the lower one from
    /// there on.
    template <typename DrawSpan>
    void drawRows(RowRange rows, const RunSteps& steps, DrawSpan drawSpan) const {
        if (rows.first > rows.last) return;
        // Only the low 16 bits of p and q reach a pixel, so each edge carries
        // them as lanes, stepped a row at a time in 16-bit lanes, and a span
        // starts from its left edge's lanes as they stand.
        struct LaneEdge {
            std::int32_t x;
            RunLanes p, q;
        };
        const auto lanes = [&steps](const EdgePoint& e) {
            return LaneEdge{e.x, steps.alongP + static_cast<std::uint16_t>(e.p),
                            steps.alongQ + static_cast<std::uint16_t>(e.q)};
        };
        const auto laneSlope = [](const EdgePoint& s) {
            return LaneEdge{s.x, RunLanes{} + static_cast<std::uint16_t>(s.p),
                            RunLanes{} + static_cast<std::uint16_t>(s.q)};
        };
        const auto step = [](LaneEdge& e, const LaneEdge& by) {
            e.x = common::add32(e.x, by.x);
            e.p += by.p;
            e.q += by.q;
        };
        LaneEdge a = lanes(a_), b = lanes(b_);
        const LaneEdge alongA = laneSlope(longSlope_);
        // One row's span from the left edge to the right one. Most spans lie
        // inside the screen and are drawn as they are; the others are clipped,
        // their lanes moved on past the hidden pixels.
        const auto span = [&steps, &drawSpan](std::ptrdiff_t row, const LaneEdge& left,
                                              const LaneEdge& right) {
            const std::int32_t first = common::sar32(left.x, fixedBits);
            const std::int32_t last = common::sar32(right.x, fixedBits);
            if (spanInside(first, last)) {
                drawSpan(row, first, last + 1, left.p, left.q);
                return;
            }
            const Span s = clipSpan(left.x, right.x);
            if (s.count < 1) return;
            const auto hidden = static_cast<std::uint32_t>(s.hidden);
            drawSpan(row, s.left, s.left + s.count,
                     left.p + static_cast<std::uint16_t>(steps.p * hidden),
                     left.q + static_cast<std::uint16_t>(steps.q * hidden));
        };
        const auto walk = [&](std::ptrdiff_t from, std::ptrdiff_t to, const LaneEdge& alongB) {
            for (std::ptrdiff_t row = from; row <= to; ++row) {
                const bool aLeft = a.x < b.x;
                span(row, aLeft ? a : b, aLeft ? b : a);
                step(a, alongA);
                step(b, alongB);
            }
        };
        const std::int32_t lowerFirst = std::clamp(middleRow_, rows.first, rows.last + 1);
        walk(rows.first, lowerFirst - 1, laneSlope(upperSlope_));
        walk(lowerFirst, rows.last, laneSlope(lowerSlope_));
    }

  private:
    std::int32_t middleRow_;
    EdgePoint a_, b_;
    EdgePoint longSlope_, upperSlope_, lowerSlope_;
};

/// Writes the span of pixels from pixel up to end (at least one) as whole runs:
/// writeRun(at) writes the next run of 8 pixels at `at`. The last run reaches
/// up to 7 pixels past the span; the 8 bytes just past it are read before and
/// written back after, so they end as they were, and no branch depends on how
/// many pixels the last run has. Those 8 bytes must lie inside the block (true
/// for every span, which ends at column 318 of row 199 at the latest, in a
/// block of 65,536 bytes).
template <typename WriteRun>
inline void writeRuns(std::uint8_t* pixel, std::uint8_t* const end, WriteRun writeRun) {
    std::uint64_t past;
    std::memcpy(&past, end, sizeof past);
    do {
        writeRun(pixel);
        pixel += runPixels;
    } while (pixel < end);
    std::memcpy(end, &past, sizeof past);
}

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
