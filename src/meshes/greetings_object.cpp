// The greetings object: hub, three coils, cap, two plates, four pegs and rim,
// at fixed vertex and face numbers.
#include "meshes/builder_steps.h"
#include "meshes/objects.h"

namespace meshes {
namespace {

constexpr VertexScale coilScale = scaleBy(4);
constexpr VertexScale bodyScale = scaleBy(23);

// Where each piece's faces begin, from the layout in objects.h.
constexpr std::uint16_t hubFaces = greetingsFaceRuns[0].first;
constexpr std::uint16_t coil1Faces = greetingsFaceRuns[1].first;
constexpr std::uint16_t coil2Faces = greetingsFaceRuns[2].first;
constexpr std::uint16_t capFaces = greetingsFaceRuns[3].first;
constexpr std::uint16_t coil3Faces = greetingsFaceRuns[4].first;
constexpr std::uint16_t plateFaces = greetingsFaceRuns[5].first;
constexpr std::uint16_t pegFaces = greetingsFaceRuns[7].first;
constexpr std::uint16_t rimFaces = greetingsFaceRuns[11].first;

// Where each piece's vertices begin; the coils are named in objects.h.
constexpr std::uint16_t hubVertices = 1;
constexpr std::uint16_t capVertices = 496;
constexpr std::uint16_t plateVertices = 730;
constexpr std::uint16_t pegVertices = 932;
constexpr std::uint16_t rimVertices = 1284;

}  // namespace

void buildGreetingsObject() {
    render3d::meshVertexCount = greetingsVertexTotal;
    render3d::meshFaceCount = greetingsFaceTotal;

    buildPiece(vertexTable(data::greetHubVerts), faceTable(data::greetHubFaces), hubVertices,
               hubFaces, bodyScale);

    // The three coils share one face table: same ring layout, own vertices.
    const MeshFaceTable coilFaces = faceTable(data::greetCoilFaces);
    buildPiece(vertexTable(data::greetCoilVerts1), coilFaces, greetCoil1Vertices.first, coil1Faces,
               coilScale);
    buildPiece(vertexTable(data::greetCoilVerts2), coilFaces, greetCoil2Vertices.first, coil2Faces,
               coilScale);
    buildPiece(vertexTable(data::greetCapVerts), faceTable(data::greetCapFaces), capVertices,
               capFaces, bodyScale);
    buildPiece(vertexTable(data::greetCoilVerts3), coilFaces, greetCoil3Vertices.first, coil3Faces,
               coilScale);

    // The second plate is the first turned half a turn about y.
    buildPiece(vertexTable(data::greetPlateVerts), faceTable(data::greetPlateFaces), plateVertices,
               plateFaces, bodyScale, {AxisMap{-X, Y, -Z}});

    // Pegs on the +x, -x, +y and -y sides.
    // faithful: the +y and -y pegs are mirror images (x and y exchanged) while
    // their faces keep the table's winding, so those two are drawn inside out.
    buildPiece(vertexTable(data::greetPegVerts), faceTable(data::greetPegFaces), pegVertices,
               pegFaces, bodyScale, {AxisMap{-X, -Y, Z}, AxisMap{Y, X, Z}, AxisMap{-Y, -X, Z}});

    buildPiece(vertexTable(data::greetRimVerts), faceTable(data::greetRimFaces), rimVertices,
               rimFaces, bodyScale);
}

}  // namespace meshes
