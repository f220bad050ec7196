// What the two triangle fillers share: the corner record, the plane slopes,
// the walk of the two active edges down the rows, and the span clipping rule.
#pragma once

#include <array>
#include <cstdint>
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

/// The two active edges of a triangle whose corners are ordered by row: the long
/// edge A from corner 1 to 3, and edge B from 1 to 2, then from 2 to 3.
class EdgeWalk {
  public:
    EdgeWalk(const EdgeCorner& c1, const EdgeCorner& c2, const EdgeCorner& c3);

    /// Steps both edges past rows `from`..`to`-1, exactly as that many single
    /// steps would (n additions modulo 2^32 are one product modulo 2^32).
    void skipRows(std::int32_t from, std::int32_t to);

    /// Steps both edges past row `row`: A by its slope, B by the upper slope
    /// above corner 2's row and by the lower slope from there on.
    void stepRow(std::int32_t row) {
        // Once per row of every triangle: defined here so that it is inlined in the fillers.
        a_ = advancedOnce(a_, longSlope_);
        b_ = advancedOnce(b_, row < middleRow_ ? upperSlope_ : lowerSlope_);
    }

    /// The edge that starts the span: A if its x is less than B's, else B (ties to B).
    const EdgePoint& left() const { return a_.x < b_.x ? a_ : b_; }
    /// The edge that ends the span.
    const EdgePoint& right() const { return a_.x < b_.x ? b_ : a_; }

  private:
    static EdgePoint advancedOnce(const EdgePoint& e, const EdgePoint& slope) {
        using common::add32;
        return {add32(e.x, slope.x), add32(e.p, slope.p), add32(e.q, slope.q)};
    }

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
inline Span clipSpan(std::int32_t leftX, std::int32_t rightX) {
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

/// The rows a filler walks through and draws: first..last (empty if first > last).
struct RowRange {
    std::int32_t first, last;
};

/// Rows drawn for a triangle from topRow down to (not including) bottom, where the
/// top row is processed even when bottom does not lie below it; clipped to 0..199.
RowRange drawnRows(std::int32_t topRow, std::int32_t bottom);

}  // namespace render3d
