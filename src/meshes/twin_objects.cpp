// The twin objects: knot and sphere, each appended after whatever the
// counters say is already built.
#include "meshes/builder_steps.h"
#include "meshes/objects.h"

namespace meshes {
namespace {

/// One vertex pass and one face pass at the counters as they are on entry,
/// then the counter update.
void append(MeshVertexTable vertices, MeshFaceTable faces, VertexScale scale) {
    const std::uint16_t vertexBase = render3d::meshVertexCount;
    loadVertexBlock(vertices, static_cast<std::uint16_t>(vertexBase + 1), scale);
    loadFaceBlock(faces, static_cast<std::uint16_t>(render3d::meshFaceCount + 1), vertexBase);
    render3d::meshVertexCount = static_cast<std::uint16_t>(vertexBase + vertices.entries());
    render3d::meshFaceCount = static_cast<std::uint16_t>(render3d::meshFaceCount + faces.entries());
}

}  // namespace

void buildTwinKnot() {
    append(vertexTable(data::twinKnotVerts), faceTable(data::twinKnotFaces), scaleBy(5));
}

void buildTwinSphere() {
    append(vertexTable(data::twinSphereVerts), faceTable(data::twinSphereFaces), realFactor1448);
}

}  // namespace meshes
