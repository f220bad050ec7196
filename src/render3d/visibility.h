// The face tests both mesh renderers apply after projection, before sorting.
// Defined here: the renderers run them once per face of every frame.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

#include "render3d/geometry.h"
#include "render3d/scanline.h"

namespace render3d {

/// The corners of a face in transformedVertices (screen x, y; depth z), face order.
struct ScreenTriangle {
    Vec3 p1, p2, p3;
};

/// Reads transformedVertices at the face's 1-based corners.
inline ScreenTriangle screenTriangle(const Face& face) {
    return {transformedVertices[face.corner1 - 1], transformedVertices[face.corner2 - 1],
            transformedVertices[face.corner3 - 1]};
}

/// Twice the signed screen area of the corners (32-bit wrapping); positive
/// when they run clockwise with rows growing downward.
constexpr std::int32_t screenArea(const ScreenTriangle& t) {
    return planeNumerator(t.p1.x, t.p2.x, t.p3.x, t.p1.y, t.p2.y, t.p3.y);
}

/// The largest z of the corners if the face is to be drawn: that z reaches
/// depthLimit, the corners are not all past one screen edge (0..319, 0..199),
/// and they run clockwise (area >= 1). Otherwise nothing.
inline std::optional<std::int32_t> visibleDepth(const ScreenTriangle& t) {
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
