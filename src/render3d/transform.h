// Vertex transforms: integer rotation by the sine and cosine tables,
// translation, and perspective projection to screen pixels.
#pragma once

#include <cstdint>

#include "render3d/geometry.h"

namespace render3d {

/// Rotates source[0..count-1] into destination[0..count-1] (may be the same
/// array): about x by angleX, then y by angleY, then z by angleZ (1/1024 turn);
/// each stage multiplies by the 8.8 table values and floors back to integers.
void rotateVertices(const Vec3* source, Vec3* destination, std::uint16_t count, std::int16_t angleX,
                    std::int16_t angleY, std::int16_t angleZ);

/// The first two stages of rotateVertices (about x, then y); writes (x2, y1, z2).
void rotateNormals(const Vec3* source, Vec3* destination, std::uint16_t count, std::int16_t angleX,
                   std::int16_t angleY);

/// Adds (dx, dy, dz), wrapping modulo 2^32, to transformedVertices[0..count-1].
void translateVertices(std::uint16_t count, std::int32_t dx, std::int32_t dy, std::int32_t dz);

/// Replaces x, y of transformedVertices[0..count-1] by screen pixels:
/// (x << shift) / max(z, 1) + 160, likewise y around row 100; z is kept as depth.
void projectVertices(std::uint16_t count, unsigned shift);

}  // namespace render3d
