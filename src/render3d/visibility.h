// The face tests both mesh renderers apply after projection, before sorting.
// Defined here: the renderers run them once per face of every frame.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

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

/// The limits a projected corner lies beyond, one bit each: left of column 0,
/// right of column 319, above row 0, below row 199, nearer than depthLimit.
using Beyond = std::uint8_t;
inline Beyond limitsBeyond(const Vec3& p) {
    return static_cast<Beyond>((p.x < 0) | (p.x > screenMaxX) << 1 | (p.y < 0) << 2 |
                               (p.y > screenMaxY) << 3 | (p.z < depthLimit) << 4);
}

/// Lists in sortList, in face order, the faces of faces[0..faceCount-1] to be
/// drawn, each as {its 1-based number, depthKey(i, z)} for face index i and the
/// largest z of its corners; returns how many. A face is drawn when that z
/// reaches depthLimit, its corners are not all past one screen edge (0..319,
/// 0..199), and they run clockwise (area >= 1). Every corner numbers one of the
/// first vertexCount vertices of transformedVertices, the projected corners.
template <typename DepthKey>
std::int16_t listVisibleFaces(const Face* faces, std::uint16_t vertexCount, std::uint16_t faceCount,
                              DepthKey depthKey) {
    // Each vertex is tested against the limits once, not once per face using it:
    // all corners nearer than the limit is the largest z below it, and all past
    // one edge is a bounding box that misses the screen. Only faces whose box
    // meets the screen reach the fillers, which is what they require: top row
    // at most 199, bottom row at least 0.
    std::array<Beyond, maxVertices> beyond;
    for (std::uint16_t i = 0; i < vertexCount; ++i)
        beyond[i] = limitsBeyond(transformedVertices[i]);
    std::int16_t visible = 0;
    for (std::uint16_t i = 0; i < faceCount; ++i) {
        const Face& f = faces[i];
        if ((beyond[f.corner1 - 1] & beyond[f.corner2 - 1] & beyond[f.corner3 - 1]) != 0) continue;
        const ScreenTriangle t = screenTriangle(f);
        // Anticlockwise faces turn away; collinear ones (area 0) have nothing to draw.
        if (screenArea(t) < 1) continue;
        const std::int32_t zmax = std::max({t.p1.z, t.p2.z, t.p3.z});
        sortList[visible++] = {static_cast<std::uint16_t>(i + 1), depthKey(i, zmax)};
    }
    return visible;
}

}  // namespace render3d
