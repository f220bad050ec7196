// Set-up and per-pass steps shared by the greetings, twin-object and final scenes.
#include "scenes/object_scene.h"

#include <algorithm>

#include "render3d/mapped_mesh.h"
#include "render3d/normals.h"
#include "render3d/transform.h"
#include "scenes/pose.h"

namespace scenes {

// Turns a mesh builder's output into a drawable object, then moves and draws it through render3d's
// shared arrays. buildObject must come first: it sets the counts and vertices that the other steps
// read. Pieces are saved once as built, and each turn starts from that copy, so rounding never
// builds up.
void buildObject(void (*build)(), std::uint16_t normalLength, std::span<const AttrRun> attrRuns) {
    render3d::meshVertexCount = 0;
    render3d::meshFaceCount = 0;
    build();
    render3d::computeVertexNormals(render3d::modelVertices.data(), render3d::meshFaces.data(),
                                   render3d::modelNormals.data(), render3d::meshVertexCount,
                                   render3d::meshFaceCount, normalLength);
    render3d::faceAttrTotal = 0;
    for (const AttrRun& run : attrRuns)
        render3d::assignFaceAttrs(run.textureOrigin, run.count, run.mapMode, run.depthBias);
}

void setMapCoords(MapCoord (*mapCoordOf)(const render3d::Vec3&)) {
    for (std::size_t n = 0; n < render3d::meshVertexCount; ++n) {
        const MapCoord m = mapCoordOf(render3d::modelVertices[n]);
        // Only x and y are written, so z keeps its value.
        render3d::vertexMapCoords[n].x = m.u;
        render3d::vertexMapCoords[n].y = m.v;
    }
}

void savePiece(const meshes::Run& piece, render3d::Vec3* rest) {
    // Runs count vertices from 1, so first = 1 means index 0.
    std::copy_n(render3d::modelVertices.begin() + (piece.first - 1), piece.count, rest);
}

// Borrows transformedVertices as scratch, overwriting its first piece.count entries. The zero x
// and y angles multiply by 256 and shift back, changing nothing; angleZ 256 takes (10, 0) to (0,
// -10).
void turnPiece(const render3d::Vec3* rest, const meshes::Run& piece, std::int16_t angleZ) {
    render3d::Vec3* scratch = render3d::transformedVertices.data();
    std::copy_n(rest, piece.count, scratch);
    render3d::rotateVertices(scratch, scratch, piece.count, 0, 0, angleZ);
    std::copy_n(scratch, piece.count, render3d::modelVertices.begin() + (piece.first - 1));
}

std::int16_t Rocking::step(std::uint16_t delta) {
    phase = render3d::advanceAngle(phase, delta);
    amplitude = stepWobbleAmplitude(amplitude, delta, limit);
    // Uses the phase and amplitude just advanced.
    return angleOf(phase, amplitude);
}

void drawObject(unsigned shift) {
    render3d::drawMappedMesh(render3d::modelVertices.data(), render3d::meshFaces.data(),
                             render3d::modelNormals.data(), render3d::meshVertexCount,
                             render3d::meshFaceCount, shift, pose);
}

}  // namespace scenes
