// The renderer's storage: the geometry buffers, counters and depth limit, and
// the construction of the sine and cosine tables.
#include "render3d/geometry.h"

#include <cmath>
#include <numbers>

#include "render3d/mesh_tap.h"

namespace render3d {

TrigTable SineTable{};
TrigTable CosineTable{};

VertexBuffer modelVertices{};
VertexBuffer modelNormals{};
FaceBuffer meshFaces{};
VertexBuffer transformedVertices{};
VertexBuffer rotatedNormals{};
std::array<SortEntry, maxFaces> sortList{};
std::array<FaceAttr, maxFaces> faceAttrs{};
VertexBuffer vertexMapCoords{};

std::uint16_t meshVertexCount = 0;
std::uint16_t meshFaceCount = 0;
std::int16_t faceAttrTotal = 0;
std::int32_t depthLimit = 0;
MeshTap* meshTap = nullptr;

namespace {

// Half a turn in angle units: angle i is (i / 512) * pi radians.
constexpr double halfTurnSteps = angleSteps / 2.0;

}  // namespace

void initGeometry() {
    modelVertices.fill({});
    modelNormals.fill({});
    meshFaces.fill({});
    transformedVertices.fill({});
    rotatedNormals.fill({});
    // sortList is left as it is: a mesh draw writes every entry it reads.
    faceAttrs.fill({});
    vertexMapCoords.fill({});

    for (int i = 0; i < angleSteps; ++i) {
        const double angle = i / halfTurnSteps * std::numbers::pi;
        // Truncation toward zero, not rounding, is what makes cos(1/1024 turn)
        // 255 and leaves 0 (not a rounding residue) at the quarter turns.
        SineTable[i] = static_cast<std::int16_t>(std::sin(angle) * trigScale);
        CosineTable[i] = static_cast<std::int16_t>(std::cos(angle) * trigScale);
    }
}

void freeGeometry() {
    // The buffers are static for the whole process, so there is nothing to
    // hand back; the call marks the end of their use.
}

}  // namespace render3d
