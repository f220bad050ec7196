// The face tests of the mesh renderers: too near, off screen, turned away.
#include "render3d/visibility.h"

#include <algorithm>

#include "render3d/scanline.h"

namespace render3d {

ScreenTriangle screenTriangle(const Face& face) {
    return {transformedVertices[face.corner1 - 1], transformedVertices[face.corner2 - 1],
            transformedVertices[face.corner3 - 1]};
}

std::int32_t screenArea(const ScreenTriangle& t) {
    return planeNumerator(t.p1.x, t.p2.x, t.p3.x, t.p1.y, t.p2.y, t.p3.y);
}

std::optional<std::int32_t> visibleDepth(const ScreenTriangle& t) {
    const std::int32_t zmax = std::max({t.p1.z, t.p2.z, t.p3.z});
    if (zmax < depthLimit) return std::nullopt;
    const auto [minX, maxX] = std::minmax({t.p1.x, t.p2.x, t.p3.x});
    const auto [minY, maxY] = std::minmax({t.p1.y, t.p2.y, t.p3.y});
    // Only faces whose bounding box meets the screen reach the fillers, which
    // is what they require: top row at most 199, bottom row at least 0.
    if (minX > screenMaxX || maxX < 0 || maxY < 0 || minY > screenMaxY) return std::nullopt;
    // Anticlockwise faces turn away; collinear ones (area 0) have nothing to draw.
    if (screenArea(t) < 1) return std::nullopt;
    return zmax;
}

}  // namespace render3d
