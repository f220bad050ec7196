// The depth-shaded mesh renderer: Gouraud faces whose palette index says how
// near each corner is.
#pragma once

#include <cstdint>

#include "render3d/geometry.h"

namespace render3d {

/// The palette index of a corner at depth z (object units): 255 - z / 5
/// (truncated toward zero), clamped to 10..250; nearer is brighter.
std::int32_t shadeOfDepth(std::int32_t z);

/// Draws faces[0..faceCount-1] into *video::renderTarget: rotates
/// vertices[0..vertexCount-1] by pose's angles into transformedVertices, translates
/// by pose's offsets taken as unsigned 16-bit values (low 16 bits, 0..65535),
/// projects with shift 8, keeps the faces listVisibleFaces lists, sorts them by
/// largest z in sortList and Gouraud-fills them back to front with shadeOfDepth at
/// each corner.
void drawShadedMesh(const Vec3* vertices, const Face* faces, std::uint16_t vertexCount,
                    std::uint16_t faceCount, const Pose& pose);

}  // namespace render3d
