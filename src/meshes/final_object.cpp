// The final object: a box of six panels with two end hubs, four braces, a
// cross, an axle, four posts and eight bars, at fixed vertex and face numbers.
// Every copy is a rotation, so every copy keeps its outside in front.
#include "meshes/builder_steps.h"
#include "meshes/objects.h"

namespace meshes {
namespace {

constexpr VertexScale boxScale = scaleBy(30);

}  // namespace

void buildFinalObject() {
    render3d::meshVertexCount = finalVertexTotal;
    render3d::meshFaceCount = finalFaceTotal;

    // Bars: stored along -x at the top; copies along +x, +y, -y at the top,
    // then +x, -x, +y, -y at the bottom.
    loadVertexBlock(vertexTable(data::finalBarVerts), 1475, boxScale);
    copyVertexBlock(1475, 1547, 72, AxisMap{-X, -Y, Z});
    copyVertexBlock(1475, 1619, 72, AxisMap{Y, -X, Z});
    copyVertexBlock(1475, 1691, 72, AxisMap{-Y, X, Z});
    copyVertexBlock(1475, 1763, 72, AxisMap{-X, Y, -Z});
    copyVertexBlock(1475, 1835, 72, AxisMap{X, -Y, -Z});
    copyVertexBlock(1475, 1907, 72, AxisMap{-Y, -X, -Z});
    copyVertexBlock(1475, 1979, 72, AxisMap{Y, X, -Z});
    loadFaceBlock(faceTable(data::finalBarFaces), 2701, 1474);
    for (std::uint16_t copy = 1; copy < 8; ++copy) {
        copyFaceBlock(2701, static_cast<std::uint16_t>(2701 + 128 * copy), 128,
                      static_cast<std::uint16_t>(72 * copy));
    }

    // Posts near the four vertical edges.
    loadVertexBlock(vertexTable(data::finalPostVerts), 875, boxScale);
    copyVertexBlock(875, 1025, 150, AxisMap{-X, -Y, Z});
    copyVertexBlock(875, 1175, 150, AxisMap{-X, Y, -Z});
    copyVertexBlock(875, 1325, 150, AxisMap{X, -Y, -Z});
    loadFaceBlock(faceTable(data::finalPostFaces), 1581, 874);
    for (std::uint16_t copy = 1; copy < 4; ++copy) {
        copyFaceBlock(1581, static_cast<std::uint16_t>(1581 + 280 * copy), 280,
                      static_cast<std::uint16_t>(150 * copy));
    }

    loadVertexBlock(vertexTable(data::finalAxleVerts), 665, boxScale);
    loadFaceBlock(faceTable(data::finalAxleFaces), 1181, 664);

    loadVertexBlock(vertexTable(data::finalCrossVerts), finalCrossVertices.first, boxScale);
    loadFaceBlock(faceTable(data::finalCrossFaces), 821, finalCrossVertices.first - 1);

    // Braces at the four vertical edges.
    loadVertexBlock(vertexTable(data::finalBraceVerts), 333, boxScale);
    copyVertexBlock(333, 371, 38, AxisMap{-X, Y, -Z});
    copyVertexBlock(333, 409, 38, AxisMap{-X, -Y, Z});
    copyVertexBlock(333, 447, 38, AxisMap{X, -Y, -Z});
    loadFaceBlock(faceTable(data::finalBraceFaces), 533, 332);
    for (std::uint16_t copy = 1; copy < 4; ++copy) {
        copyFaceBlock(533, static_cast<std::uint16_t>(533 + 72 * copy), 72,
                      static_cast<std::uint16_t>(38 * copy));
    }

    // The end hubs sit around the panels in both buffers, bottom then top.
    loadVertexBlock(vertexTable(data::finalEndVerts), 1, boxScale);
    copyVertexBlock(1, 242, 91, AxisMap{-X, Y, -Z});
    loadFaceBlock(faceTable(data::finalEndFaces), 1, 0);
    copyFaceBlock(1, 363, 170, 241);

    // Panels: stored on the side y = -124; copies on z = -124, y = 124,
    // z = 124, x = -124, x = 124.
    loadVertexBlock(vertexTable(data::finalPanelVerts), finalFirstPanelVertices.first, boxScale);
    copyVertexBlock(92, 117, 25, AxisMap{-X, Z, Y});
    copyVertexBlock(92, 142, 25, AxisMap{-X, -Y, Z});
    copyVertexBlock(92, 167, 25, AxisMap{X, Z, -Y});
    copyVertexBlock(92, 192, 25, AxisMap{Y, Z, X});
    copyVertexBlock(92, 217, 25, AxisMap{-Y, Z, -X});
    loadFaceBlock(faceTable(data::finalPanelFaces), 171, 91);
    for (std::uint16_t copy = 1; copy < 6; ++copy) {
        copyFaceBlock(171, static_cast<std::uint16_t>(171 + 32 * copy), 32,
                      static_cast<std::uint16_t>(25 * copy));
    }
}

}  // namespace meshes
