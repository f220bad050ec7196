// The greetings object: hub, three coils, cap, two plates, four pegs and rim,
// at fixed vertex and face numbers.
#include "meshes/builder_steps.h"
#include "meshes/objects.h"

namespace meshes {
namespace {

constexpr VertexScale coilScale = scaleBy(4);
constexpr VertexScale bodyScale = scaleBy(23);

}  // namespace

void buildGreetingsObject() {
    render3d::meshVertexCount = greetingsVertexTotal;
    render3d::meshFaceCount = greetingsFaceTotal;

    loadVertexBlock(vertexTable(data::greetHubVerts), 1, bodyScale);
    loadFaceBlock(faceTable(data::greetHubFaces), 1, 0);

    // The three coils share one face table: same ring layout, own vertices.
    loadVertexBlock(vertexTable(data::greetCoilVerts1), greetCoil1Vertices.first, coilScale);
    loadFaceBlock(faceTable(data::greetCoilFaces), 211, greetCoil1Vertices.first - 1);
    loadVertexBlock(vertexTable(data::greetCoilVerts2), greetCoil2Vertices.first, coilScale);
    loadFaceBlock(faceTable(data::greetCoilFaces), 591, greetCoil2Vertices.first - 1);

    loadVertexBlock(vertexTable(data::greetCapVerts), 496, bodyScale);
    loadFaceBlock(faceTable(data::greetCapFaces), 971, 495);

    loadVertexBlock(vertexTable(data::greetCoilVerts3), greetCoil3Vertices.first, coilScale);
    loadFaceBlock(faceTable(data::greetCoilFaces), 1051, greetCoil3Vertices.first - 1);

    // The second plate is the first turned half a turn about y.
    loadVertexBlock(vertexTable(data::greetPlateVerts), 730, bodyScale);
    copyVertexBlock(730, 831, 101, AxisMap{-X, Y, -Z});
    loadFaceBlock(faceTable(data::greetPlateFaces), 1431, 729);
    copyFaceBlock(1431, 1621, 190, 101);

    // Pegs on the +x, -x, +y and -y sides.
    loadVertexBlock(vertexTable(data::greetPegVerts), 932, bodyScale);
    copyVertexBlock(932, 1020, 88, AxisMap{-X, -Y, Z});
    // faithful: the +y and -y pegs are mirror images (x and y exchanged) while
    // their faces keep the table's winding, so those two are drawn inside out.
    copyVertexBlock(932, 1108, 88, AxisMap{Y, X, Z});
    copyVertexBlock(932, 1196, 88, AxisMap{-Y, -X, Z});
    loadFaceBlock(faceTable(data::greetPegFaces), 1811, 931);
    copyFaceBlock(1811, 1971, 160, 88);
    copyFaceBlock(1811, 2131, 160, 176);
    copyFaceBlock(1811, 2291, 160, 264);

    loadVertexBlock(vertexTable(data::greetRimVerts), 1284, bodyScale);
    loadFaceBlock(faceTable(data::greetRimFaces), 2451, 1283);
}

}  // namespace meshes
