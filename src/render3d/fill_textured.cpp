// The textured filler: u and v are interpolated down the two active edges and
// stepped across each span by the triangle's constant plane slopes (affine, no
// perspective correction), all in 8.8 fixed point with no division per pixel.
#include "render3d/fill_textured.h"

#include "video/screen.h"

namespace render3d {

namespace {

using common::add32;
using common::mul32;
using common::sar32;

// A texture window is 128x128 texels inside the 256-wide atlas; coordinates wrap in it.
constexpr std::int32_t windowMask = 127;
constexpr std::int32_t atlasRowBytes = 256;

EdgeCorner edgeCorner(const FillVertex& c) {
    return {c.y, {toFixed(c.x), toFixed(c.u), toFixed(c.v)}};
}

}  // namespace

void fillTexturedTriangle(const Corners& corners, std::int32_t area, std::uint16_t textureOrigin) {
    if (area == 0) return;

    // The plane slopes come from the corners in face order, before the sort:
    // the area given by the caller belongs to that order.
    const auto& [f1, f2, f3] = corners;
    const std::int32_t stepU = rowSlope(planeNumerator(f1.u, f2.u, f3.u, f1.y, f2.y, f3.y), area);
    const std::int32_t stepV = rowSlope(planeNumerator(f1.v, f2.v, f3.v, f1.y, f2.y, f3.y), area);

    const auto [c1, c2, c3] = orderByRow(corners);
    EdgeWalk edges(edgeCorner(c1), edgeCorner(c2), edgeCorner(c3));

    // The fill rule: a triangle covers the rows from its top corner's row down
    // to, not including, its bottom corner's row (the top row is covered even
    // when it is the bottom row too), and on each row the columns from its left
    // edge's x to its right edge's x, both floored and both included. Faces that
    // share an edge overlap on it; the later, nearer face wins.
    const std::int32_t bottom = c3.y < video::screenHeight ? c3.y : video::screenHeight;
    const RowRange rows = drawnRows(c1.y, bottom);
    // Rows above the screen are not drawn, but the edges move down them all.
    edges.skipRows(c1.y, rows.first);

    const video::Block& atlas = *video::atlasBuffer;
    video::Block& target = *video::workBufferA;
    for (std::int32_t row = rows.first; row <= rows.last; ++row) {
        const Span span = clipSpan(edges.left().x, edges.right().x);
        // Start u and v at the span's first visible pixel.
        std::int32_t u = add32(edges.left().p, mul32(stepU, span.hidden));
        std::int32_t v = add32(edges.left().q, mul32(stepV, span.hidden));
        std::uint8_t* pixel = target.data() + row * video::screenWidth + span.left;
        for (std::int32_t k = 0; k < span.count; ++k) {
            // Texel: bits 8..14 of v pick the window row and of u the column;
            // the sum wraps around the 65,536-byte atlas.
            const std::int32_t texelRow = sar32(v, fixedBits) & windowMask;
            const std::int32_t texelColumn = sar32(u, fixedBits) & windowMask;
            const std::uint16_t texel =
                common::wrap16(textureOrigin + texelRow * atlasRowBytes + texelColumn);
            *pixel++ = atlas[texel];
            // Step after the fetch: the first pixel shows the left edge's own texel.
            u = add32(u, stepU);
            v = add32(v, stepV);
        }
        edges.stepRow(row);
    }
}

}  // namespace render3d
