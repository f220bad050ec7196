// The Gouraud filler: the shade is interpolated down the two active edges and
// stepped across each span by the slope the caller took from the face's plane.
// The edge walk and the fill rule are the textured filler's.
#include "render3d/fill_gouraud.h"

#include <cstring>

#include "video/screen.h"

namespace render3d {

namespace {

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

    // Bits 8..15 of the shade make the pixel, so it runs modulo 2^16, eight
    // pixels' shades side by side in 16-bit lanes (see drawRows of the textured filler).
    const auto step = static_cast<std::uint32_t>(shadeStep);
    // faithful: step before the store, so pixel k carries the shade of
    // position k + 1 and the left edge's own value is never written.
    const RunSteps steps{step, 0, (runLaneIndex + 1) * static_cast<std::uint16_t>(step),
                         RunLanes{}};
    const RunLanes perRun = RunLanes{} + static_cast<std::uint16_t>(runPixels * step);
    std::uint8_t* const target = video::renderTarget->data();
    const auto drawSpan = [&](std::ptrdiff_t row, std::int32_t left, std::int32_t end,
                              RunLanes shade, RunLanes) {
        std::uint8_t* const line = target + row * video::screenWidth;
        writeRuns(line + left, line + end, [&shade, &perRun](std::uint8_t* at) {
            const RunBytes bytes = __builtin_convertvector(shade >> fixedBits, RunBytes);
            std::memcpy(at, &bytes, sizeof bytes);
            shade += perRun;
        });
    };
    edges.drawRows(rows, steps, drawSpan);
}

}  // namespace render3d
