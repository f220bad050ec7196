// The environment-mapped mesh renderer and the per-face attributes it reads.
#pragma once

#include <cstdint>

#include "render3d/geometry.h"

namespace render3d {

/// Draws faces[0..faceCount-1] of the object into *video::workBufferA (neither
/// cleared nor presented here): rotates vertices[0..vertexCount-1] by pose's angles
/// into transformedVertices and normals by (angleX - 512, angleY - 512) into
/// rotatedNormals, translates by pose's offsets, projects with `shift`, keeps
/// the faces listVisibleFaces lists, sorts them by largest z + 256 * depthBias in
/// sortList and fills them back to front from faceAttrs' texture windows, u, v from
/// vertexMapCoords (planarMap) or rotatedNormals (other modes).
void drawMappedMesh(const Vec3* vertices, const Face* faces, const Vec3* normals,
                    std::uint16_t vertexCount, std::uint16_t faceCount, unsigned shift,
                    const Pose& pose);

/// Gives faces faceAttrTotal+1 .. faceAttrTotal+count (1-based) the attributes
/// (atlas index of the window's top-left texel, map mode, depth bias), then
/// adds count to faceAttrTotal (16-bit, wrapping). count <= 0 writes nothing;
/// face numbers outside 1..3800 are not written.
void assignFaceAttrs(std::uint16_t textureOrigin, std::int16_t count, std::uint8_t mapMode,
                     std::uint8_t depthBias);

}  // namespace render3d
