// The textured filler: u and v are interpolated down the two active edges and
// stepped across each span by the triangle's constant plane slopes (affine, no
// perspective correction), all in 8.8 fixed point with no division per pixel.
#include "render3d/fill_textured.h"

#include <array>
#include <cstring>

#include "video/screen.h"

namespace render3d {

namespace {

// A texture window is 128x128 texels inside the 256-wide atlas; coordinates wrap in it.
constexpr std::uint32_t windowMask = 127;
// Bits 8..14 of an 8.8 v: the window row times the atlas's 256 bytes per row.
constexpr std::uint32_t windowRowBits = windowMask << fixedBits;
constexpr std::uint32_t atlasIndexMask = 0xFFFF;  // the atlas holds 65,536 texels

EdgeCorner edgeCorner(const FillVertex& c) {
    return {c.y, {toFixed(c.x), toFixed(c.u), toFixed(c.v)}};
}

// Four 32-bit lanes of one vector register (SSE2 on x86-64; plain code where
// there are none), for four neighbouring pixels' texel offsets.
constexpr std::int32_t lanes = 4;
using Lanes = std::uint32_t __attribute__((vector_size(lanes * sizeof(std::uint32_t))));

// The largest offset of a texel from its window's origin: row 127, column 127.
constexpr std::uint32_t windowReach = windowRowBits | windowMask;

// Draws the rows of a triangle whose edges stand at rows.first. A window whose
// origin lies within windowReach of the atlas's end wraps around it, and each
// texel index is taken modulo 65,536 (wraps); any other window is read
// straight from its origin, with no wrap to test for.
template <bool wraps>
void drawRows(EdgeWalk& edges, RowRange rows, std::int32_t stepU, std::int32_t stepV,
              std::uint16_t textureOrigin) {
    const std::uint8_t* const atlas = video::atlasBuffer->data();
    const std::uint8_t* const window = atlas + textureOrigin;
    std::uint8_t* const target = video::workBufferA->data();
    const auto du = static_cast<std::uint32_t>(stepU);
    const auto dv = static_cast<std::uint32_t>(stepV);
    for (std::int32_t row = rows.first; row <= rows.last; ++row) {
        const EdgePoint left = edges.left();
        const Span span = clipSpan(left.x, edges.right().x);
        // Start u and v at the span's first visible pixel. Only bits 8..14 of
        // either pick a texel, so the span runs on them as unsigned values,
        // whose sums wrap the same way modulo 2^32.
        auto u = static_cast<std::uint32_t>(left.p);
        auto v = static_cast<std::uint32_t>(left.q);
        if (span.hidden != 0) {
            u += du * static_cast<std::uint32_t>(span.hidden);
            v += dv * static_cast<std::uint32_t>(span.hidden);
        }
        // Texel: bits 8..14 of v pick the window row (already in place as row *
        // 256) and of u the column. u and v step after each fetch: the first
        // pixel shows the left edge's own texel.
        const auto texel = [&] {
            const std::uint32_t offset = (v & windowRowBits) | ((u >> fixedBits) & windowMask);
            u += du;
            v += dv;
            if constexpr (wraps) return atlas[(textureOrigin + offset) & atlasIndexMask];
            return window[offset];
        };
        std::uint8_t* pixel = target + row * video::screenWidth + span.left;
        std::int32_t n = span.count;
        if (n >= lanes) {
            // Four pixels at a time: their texel offsets side by side in one
            // vector, u and v of pixel k + j in lane j, then four fetches and
            // one four-byte store.
            Lanes uk = Lanes{0, 1, 2, 3} * du + u;
            Lanes vk = Lanes{0, 1, 2, 3} * dv + v;
            const Lanes du4 = Lanes{} + lanes * du;
            const Lanes dv4 = Lanes{} + lanes * dv;
            for (; n >= lanes; n -= lanes, pixel += lanes) {
                Lanes offset = (vk & windowRowBits) | ((uk >> fixedBits) & windowMask);
                if constexpr (wraps) offset = (offset + textureOrigin) & atlasIndexMask;
                const std::uint8_t* const base = wraps ? atlas : window;
                const std::array<std::uint8_t, lanes> four{base[offset[0]], base[offset[1]],
                                                           base[offset[2]], base[offset[3]]};
                std::memcpy(pixel, four.data(), four.size());
                uk += du4;
                vk += dv4;
            }
            u = uk[0];
            v = vk[0];
        }
        // The rest one at a time.
        for (; n > 0; --n) *pixel++ = texel();
        edges.stepRow(row);
    }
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
    if (textureOrigin + windowReach > atlasIndexMask) {
        drawRows<true>(edges, rows, stepU, stepV, textureOrigin);
    } else {
        drawRows<false>(edges, rows, stepU, stepV, textureOrigin);
    }
}

}  // namespace render3d
