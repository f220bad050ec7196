// The Gouraud filler: the shade is interpolated down the two active edges and
// stepped across each span by the slope the caller took from the face's plane.
// The edge walk and the fill rule are the textured filler's.
#include "render3d/fill_gouraud.h"

#include "video/screen.h"

namespace render3d {

namespace {

using common::add32;
using common::mul32;
using common::sar32;

EdgeCorner edgeCorner(const FillVertex& c) {
    return {c.y, {toFixed(c.x), toFixed(c.shade), 0}};
}

}  // namespace

void fillGouraudTriangle(const Corners& corners, std::int32_t shadeStep) {
    // No zero-area test: the depth-shaded renderer only passes faces it has
    // found to turn toward the viewer.
    const auto [c1, c2, c3] = orderByRow(corners);
    EdgeWalk edges(edgeCorner(c1), edgeCorner(c2), edgeCorner(c3));

    // faithful: the bottom is clamped at row 199, not 200, so a triangle that
    // runs off the bottom leaves row 199 alone (unless it starts there).
    const std::int32_t bottom = c3.y < screenMaxY ? c3.y : screenMaxY;
    const RowRange rows = drawnRows(c1.y, bottom);
    edges.skipRows(c1.y, rows.first);

    video::Block& target = *video::renderTarget;
    for (std::int32_t row = rows.first; row <= rows.last; ++row) {
        const Span span = clipSpan(edges.left().x, edges.right().x);
        std::int32_t shade = add32(edges.left().p, mul32(shadeStep, span.hidden));
        std::uint8_t* pixel = target.data() + row * video::screenWidth + span.left;
        for (std::int32_t k = 0; k < span.count; ++k) {
            // faithful: step before the store, so pixel k carries the shade of
            // position k + 1 and the left edge's own value is never written.
            shade = add32(shade, shadeStep);
            *pixel++ = common::wrap8(sar32(shade, fixedBits));
        }
        edges.stepRow(row);
    }
}

}  // namespace render3d
