// The textured filler: u and v are interpolated down the two active edges and
// stepped across each span by the triangle's constant plane slopes (affine, no
// perspective correction), all in 8.8 fixed point with no division per pixel.
#include "render3d/fill_textured.h"

#include "video/screen.h"

namespace render3d {

namespace {

using common::add32;
using common::mul32;

// A texture window is 128x128 texels inside the 256-wide atlas; coordinates wrap in it.
constexpr std::uint32_t windowMask = 127;
// Bits 8..14 of an 8.8 v: the window row times the atlas's 256 bytes per row.
constexpr std::uint32_t windowRowBits = windowMask << fixedBits;
constexpr std::uint32_t atlasIndexMask = 0xFFFF;  // the atlas holds 65,536 texels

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
    const std::uint32_t origin = textureOrigin;

    const std::uint8_t* const atlas = video::atlasBuffer->data();
    std::uint8_t* const target = video::workBufferA->data();
    for (std::int32_t row = rows.first; row <= rows.last; ++row) {
        const Span span = clipSpan(edges.left().x, edges.right().x);
        // Start u and v at the span's first visible pixel. Only bits 8..14 of
        // either pick a texel, so the span runs on them as unsigned values,
        // whose sums wrap the same way modulo 2^32.
        auto u = static_cast<std::uint32_t>(add32(edges.left().p, mul32(stepU, span.hidden)));
        auto v = static_cast<std::uint32_t>(add32(edges.left().q, mul32(stepV, span.hidden)));
        const auto du = static_cast<std::uint32_t>(stepU);
        const auto dv = static_cast<std::uint32_t>(stepV);
        std::uint8_t* pixel = target + row * video::screenWidth + span.left;
        std::uint8_t* const end = pixel + span.count;
        while (pixel < end) {
            // Texel: bits 8..14 of v pick the window row (already in place as
            // row * 256) and of u the column; the sum wraps around the 65,536-byte atlas.
            const std::uint32_t texel =
                (origin + (v & windowRowBits) + ((u >> fixedBits) & windowMask)) & atlasIndexMask;
            *pixel++ = atlas[texel];
            // Step after the fetch: the first pixel shows the left edge's own texel.
            u += du;
            v += dv;
        }
        edges.stepRow(row);
    }
}

}  // namespace render3d
