// The four builder steps that expand mesh tables into the geometry buffers:
// load or copy a block of vertices, load or copy a block of faces.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "meshes/mesh_format.h"
#include "render3d/geometry.h"

namespace meshes {

/// Applies `map` to v (object units); each new coordinate is one old one, maybe negated.
render3d::Vec3 applyAxisMap(const render3d::Vec3& v, AxisMap map);

/// Writes vertices first .. first + entries - 1 of render3d::modelVertices from
/// the table's entries 1 .. entries, each coordinate scaled by `scale`.
void loadVertexBlock(MeshVertexTable table, std::uint16_t first, VertexScale scale);

/// Writes vertices first .. first + count - 1 as `map` applied to the already
/// written vertices source .. source + count - 1 of render3d::modelVertices.
void copyVertexBlock(std::uint16_t source, std::uint16_t first, std::uint16_t count, AxisMap map);

/// Writes faces first .. first + entries - 1 of render3d::meshFaces from the
/// table's entries, each vertex number raised by `offset` (16-bit sums).
/// Corner order is kept, and with it the front side.
void loadFaceBlock(MeshFaceTable table, std::uint16_t first, std::uint16_t offset);

/// Writes faces first .. first + count - 1 as faces source .. source + count - 1
/// of render3d::meshFaces with `delta` added to each number (16-bit sums).
/// Corner order is kept, even where the matching vertex copy is a reflection.
void copyFaceBlock(std::uint16_t source, std::uint16_t first, std::uint16_t count,
                   std::uint16_t delta);

/// One piece and its copies, each right after the one before in both buffers: the
/// vertex table loaded at vertexFirst with `scale` and the face table at faceFirst
/// (numbers raised by vertexFirst - 1); then copy k = 1, 2, ... of the piece's
/// vertices through copies[k - 1] at vertexFirst + k * (vertex entries), and of its
/// faces at faceFirst + k * (face entries), numbers raised by k * (vertex entries).
void buildPiece(MeshVertexTable vertices, MeshFaceTable faces, std::uint16_t vertexFirst,
                std::uint16_t faceFirst, VertexScale scale,
                std::initializer_list<AxisMap> copies = {});

}  // namespace meshes
