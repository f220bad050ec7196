// The face tests both mesh renderers apply after projection, before sorting.
#pragma once

#include <cstdint>
#include <optional>

#include "render3d/geometry.h"

namespace render3d {

/// The corners of a face in transformedVertices (screen x, y; depth z), face order.
struct ScreenTriangle {
    Vec3 p1, p2, p3;
};

/// Reads transformedVertices at the face's 1-based corners.
ScreenTriangle screenTriangle(const Face& face);

/// Twice the signed screen area of the corners (32-bit wrapping); positive
/// when they run clockwise with rows growing downward.
std::int32_t screenArea(const ScreenTriangle& t);

/// The largest z of the corners if the face is to be drawn: that z reaches
/// depthLimit, the corners are not all past one screen edge (0..319, 0..199),
/// and they run clockwise (area >= 1). Otherwise nothing.
std::optional<std::int32_t> visibleDepth(const ScreenTriangle& t);

}  // namespace render3d
