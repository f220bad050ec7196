// What the three object scenes do alike: give a freshly built object its
// normals, and turn one piece of it about the object's axis between frames.
#pragma once

#include <cstdint>

#include "meshes/objects.h"
#include "render3d/geometry.h"

namespace scenes {

/// Normals of the given length (object units) for the object in modelVertices
/// and meshFaces, over meshVertexCount vertices and meshFaceCount faces.
void computeObjectNormals(std::uint16_t length);

/// Vertices `piece` of modelVertices become rest (piece.count vertices) turned by
/// angleZ (1/1024 turn) about the z axis. transformedVertices serves as scratch:
/// it is free between mesh draws.
void turnPiece(const render3d::Vec3* rest, const meshes::Run& piece, std::int16_t angleZ);

}  // namespace scenes
