// Vertex normals of a freshly built object, scaled to a requested length.
#pragma once

#include <cstdint>

#include "render3d/geometry.h"

namespace render3d {

/// Overwrites normals[0..vertexCount-1]: each vertex sums (-c.x, c.y, c.z) over
/// its faces, c the cross product (B-A) x (C-A) of faces[0..faceCount-1] (1-based
/// corners, 32-bit wrapping), then is scaled to length `length` in object units,
/// truncated toward zero (components -length..length); unused vertices get (0,0,0).
void computeVertexNormals(const Vec3* vertices, const Face* faces, Vec3* normals,
                          std::uint16_t vertexCount, std::uint16_t faceCount, std::uint16_t length);

}  // namespace render3d
