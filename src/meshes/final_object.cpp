// The final object: a box of six panels with two end hubs, four braces, a
// cross, an axle, four posts and eight bars, at fixed vertex and face numbers.
// Every copy is a rotation, so every copy keeps its outside in front.
#include "meshes/builder_steps.h"
#include "meshes/objects.h"

namespace meshes {
namespace {

constexpr VertexScale boxScale = scaleBy(30);

// Where each piece's faces begin, from the layout in objects.h.
constexpr std::uint16_t bottomEndFaces = finalFaceRuns[0].first;
constexpr std::uint16_t panelFaces = finalFaceRuns[1].first;
constexpr std::uint16_t topEndFaces = finalFaceRuns[7].first;
constexpr std::uint16_t braceFaces = finalFaceRuns[8].first;
constexpr std::uint16_t crossFaces = finalFaceRuns[12].first;
constexpr std::uint16_t axleFaces = finalFaceRuns[13].first;
constexpr std::uint16_t postFaces = finalFaceRuns[14].first;
constexpr std::uint16_t barFaces = finalFaceRuns[18].first;

// Where each piece's vertices begin; the panels and the cross are named in objects.h.
constexpr std::uint16_t bottomEndVertices = 1;
constexpr std::uint16_t topEndVertices = 242;
constexpr std::uint16_t braceVertices = 333;
constexpr std::uint16_t axleVertices = 665;
constexpr std::uint16_t postVertices = 875;
constexpr std::uint16_t barVertices = 1475;

}  // namespace

void buildFinalObject() {
    render3d::meshVertexCount = finalVertexTotal;
    render3d::meshFaceCount = finalFaceTotal;

    // Bars: stored along -x at the top; copies along +x, +y, -y at the top,
    // then +x, -x, +y, -y at the bottom.
    buildPiece(vertexTable(data::finalBarVerts), faceTable(data::finalBarFaces), barVertices,
               barFaces, boxScale,
               {AxisMap{-X, -Y, Z}, AxisMap{Y, -X, Z}, AxisMap{-Y, X, Z}, AxisMap{-X, Y, -Z},
                AxisMap{X, -Y, -Z}, AxisMap{-Y, -X, -Z}, AxisMap{Y, X, -Z}});

    // Posts near the four vertical edges.
    buildPiece(vertexTable(data::finalPostVerts), faceTable(data::finalPostFaces), postVertices,
               postFaces, boxScale, {AxisMap{-X, -Y, Z}, AxisMap{-X, Y, -Z}, AxisMap{X, -Y, -Z}});

    buildPiece(vertexTable(data::finalAxleVerts), faceTable(data::finalAxleFaces), axleVertices,
               axleFaces, boxScale);
    buildPiece(vertexTable(data::finalCrossVerts), faceTable(data::finalCrossFaces),
               finalCrossVertices.first, crossFaces, boxScale);

    // Braces at the four vertical edges.
    buildPiece(vertexTable(data::finalBraceVerts), faceTable(data::finalBraceFaces), braceVertices,
               braceFaces, boxScale, {AxisMap{-X, Y, -Z}, AxisMap{-X, -Y, Z}, AxisMap{X, -Y, -Z}});

    // The end hubs sit around the panels in both buffers, bottom then top.
    const MeshVertexTable end = vertexTable(data::finalEndVerts);
    buildPiece(end, faceTable(data::finalEndFaces), bottomEndVertices, bottomEndFaces, boxScale);
    copyVertexBlock(bottomEndVertices, topEndVertices, end.entries(), AxisMap{-X, Y, -Z});
    copyFaceBlock(bottomEndFaces, topEndFaces, faceTable(data::finalEndFaces).entries(),
                  topEndVertices - bottomEndVertices);

    // Panels: stored on the side y = -124; copies on z = -124, y = 124,
    // z = 124, x = -124, x = 124.
    buildPiece(vertexTable(data::finalPanelVerts), faceTable(data::finalPanelFaces),
               finalFirstPanelVertices.first, panelFaces, boxScale,
               {AxisMap{-X, Z, Y}, AxisMap{-X, -Y, Z}, AxisMap{X, Z, -Y}, AxisMap{Y, Z, X},
                AxisMap{-Y, Z, -X}});
}

}  // namespace meshes
