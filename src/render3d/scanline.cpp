// The edge walk and the span clipping shared by the two triangle fillers.
#include "render3d/scanline.h"

#include <algorithm>

namespace render3d {

namespace {

using common::add32;
using common::div32;
using common::mul32;
using common::sar32;
using common::sub32;

// Per-row change of every value between two corners; 0 when they share a row.
EdgePoint slopeBetween(const EdgeCorner& from, const EdgeCorner& to) {
    if (from.y == to.y) return {0, 0, 0};
    // Distinct rows never wrap to a zero difference, so the division is safe.
    const std::int32_t rows = sub32(to.y, from.y);
    return {div32(sub32(to.at.x, from.at.x), rows), div32(sub32(to.at.p, from.at.p), rows),
            div32(sub32(to.at.q, from.at.q), rows)};
}

EdgePoint advanced(const EdgePoint& e, const EdgePoint& slope, std::int64_t times) {
    const auto n = static_cast<std::int32_t>(static_cast<std::uint32_t>(times));
    return {add32(e.x, mul32(slope.x, n)), add32(e.p, mul32(slope.p, n)),
            add32(e.q, mul32(slope.q, n))};
}

}  // namespace

EdgeWalk::EdgeWalk(const EdgeCorner& c1, const EdgeCorner& c2, const EdgeCorner& c3)
    : middleRow_(c2.y),
      a_(c1.at),
      // A flat top has no upper edge: B starts on corner 2 and runs down to 3.
      b_(c1.y == c2.y ? c2.at : c1.at),
      longSlope_(slopeBetween(c1, c3)),
      upperSlope_(slopeBetween(c1, c2)),
      lowerSlope_(slopeBetween(c2, c3)) {}

void EdgeWalk::skipRows(std::int32_t from, std::int32_t to) {
    if (to <= from) return;
    const std::int64_t rows = std::int64_t{to} - from;
    const std::int64_t upperRows =
        std::clamp(std::int64_t{middleRow_} - from, std::int64_t{0}, rows);
    a_ = advanced(a_, longSlope_, rows);
    b_ = advanced(advanced(b_, upperSlope_, upperRows), lowerSlope_, rows - upperRows);
}

RowRange drawnRows(std::int32_t topRow, std::int32_t bottom) {
    const std::int64_t last = std::max(std::int64_t{bottom} - 1, std::int64_t{topRow});
    // Beyond the fillers' own bottom clamps: a caller that breaks the "top row
    // at most 199" precondition still cannot make them write past the screen.
    return {std::max(topRow, 0),
            static_cast<std::int32_t>(std::min(last, std::int64_t{screenMaxY}))};
}

}  // namespace render3d
