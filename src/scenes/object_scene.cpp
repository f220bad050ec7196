// Set-up and per-pass steps shared by the greetings, twin-object and final scenes.
#include "scenes/object_scene.h"

#include <algorithm>

#include "render3d/normals.h"
#include "render3d/transform.h"

namespace scenes {

void computeObjectNormals(std::uint16_t length) {
    render3d::computeVertexNormals(render3d::modelVertices.data(), render3d::meshFaces.data(),
                                   render3d::modelNormals.data(), render3d::meshVertexCount,
                                   render3d::meshFaceCount, length);
}

void turnPiece(const render3d::Vec3* rest, const meshes::Run& piece, std::int16_t angleZ) {
    render3d::Vec3* scratch = render3d::transformedVertices.data();
    std::copy_n(rest, piece.count, scratch);
    render3d::rotateVertices(scratch, scratch, piece.count, 0, 0, angleZ);
    std::copy_n(scratch, piece.count, render3d::modelVertices.begin() + (piece.first - 1));
}

}  // namespace scenes
