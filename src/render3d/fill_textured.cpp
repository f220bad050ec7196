// The textured filler: u and v are interpolated down the two active edges and
// stepped across each span by the triangle's constant plane slopes (affine, no
// perspective correction), all in 8.8 fixed point with no division per pixel.
#include "render3d/fill_textured.h"

#include "video/screen.h"

namespace render3d {

namespace {

// A texture window is 128x128 texels inside the 256-wide atlas; coordinates wrap in it.
constexpr std::uint16_t windowMask = 127;
// Bits 8..14 of an 8.8 v: the window row times the atlas's 256 bytes per row.
constexpr std::uint16_t windowRowBits = windowMask << fixedBits;

EdgeCorner edgeCorner(const FillVertex& c) {
    return {c.y, {toFixed(c.x), toFixed(c.u), toFixed(c.v)}};
}

// The largest window origin whose texel indices (origin + at most 0x7F7F)
// stay below 65,536: the window lies whole inside the atlas, as the scenes'
// quadrants do, and its texels can be read from a pointer at the origin.
constexpr std::uint16_t lastUnwrappedOrigin = 0xFFFF - (windowRowBits | windowMask);

// Draws the rows of a triangle whose edges stand at rows.first. Only bits
// 8..14 of u and v pick a texel, and the texel index wraps modulo 65,536, so
// u, v and the index are all worked out modulo 2^16, eight pixels side by side
// in 16-bit lanes: the texels are those of the 32-bit sums. A window that
// wraps around the atlas's end adds its origin to each index; any other is
// read from its own top-left texel on.
template <bool windowWraps>
void drawRows(const EdgeWalk& edges, RowRange rows, std::int32_t stepU, std::int32_t stepV,
              std::uint16_t textureOrigin) {
    const std::uint8_t* const window =
        video::atlasBuffer->data() + (windowWraps ? 0 : textureOrigin);
    std::uint8_t* const target = video::workBufferA->data();
    const auto du = static_cast<std::uint32_t>(stepU);
    const auto dv = static_cast<std::uint32_t>(stepV);
    // The texel is fetched before the step, so pixel k of a span shows u and v
    // k steps on from its first pixel's.
    const RunSteps steps{du, dv, runLaneIndex * static_cast<std::uint16_t>(du),
                         runLaneIndex * static_cast<std::uint16_t>(dv)};
    const RunLanes uPerRun = RunLanes{} + static_cast<std::uint16_t>(runPixels * du);
    const RunLanes vPerRun = RunLanes{} + static_cast<std::uint16_t>(runPixels * dv);
    // Bits 8..14 of v pick the window row (already in place as row * 256),
    // those of u the column.
    const auto texels = [textureOrigin](const RunLanes& u, const RunLanes& v) {
        const RunLanes index = (v & windowRowBits) | ((u & windowRowBits) >> fixedBits);
        return windowWraps ? index + textureOrigin : index;
    };
    const auto drawSpan = [&](std::ptrdiff_t row, std::int32_t left, std::int32_t end, RunLanes u,
                              RunLanes v) {
        std::uint8_t* const line = target + row * video::screenWidth;
        // Each texel is stored as it is fetched: assembling a run's bytes into
        // one word first costs more than the seven extra stores.
        writeRuns(line + left, line + end, [&](std::uint8_t* at) {
            const RunLanes texel = texels(u, v);
            for (int k = 0; k < runPixels; ++k) at[k] = window[texel[k]];
            u += uPerRun;
            v += vPerRun;
        });
    };
    edges.drawRows(rows, steps, drawSpan);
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
    if (textureOrigin > lastUnwrappedOrigin) {
        drawRows<true>(edges, rows, stepU, stepV, textureOrigin);
    } else {
        drawRows<false>(edges, rows, stepU, stepV, textureOrigin);
    }
}

}  // namespace render3d
