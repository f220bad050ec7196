// vorla-meshpreview: builds each of the four objects as its scene does and
// draws it with drawMappedMesh from several poses, writing one PNG sheet per
// object (3 x 2 views, each 320x200 doubled). Usage: vorla-meshpreview DIR
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "data/palette.h"
#include "effects/atlas.h"
#include "meshes/objects.h"
#include "render3d/geometry.h"
#include "render3d/mapped_mesh.h"
#include "scenes/object_scene.h"
#include "tools/common/png_write.h"
#include "video/screen.h"

namespace {

constexpr int zoom = 2;          // each screen pixel becomes zoom x zoom
constexpr int sheetColumns = 3;  // views per row of a sheet
constexpr int sheetRows = 2;
constexpr int sheetWidth = video::screenWidth * zoom * sheetColumns;
constexpr int sheetHeight = video::screenHeight * zoom * sheetRows;

/// One view: the arguments a scene would give drawMappedMesh, and which of
/// the built faces to draw (a run, so that one piece can be shown alone).
struct View {
    std::int16_t angleX, angleY, angleZ;
    std::int32_t distance;
    unsigned shift;
    std::int32_t depthLimit;
    std::uint16_t vertexCount;
    meshes::Run faces;
    std::int32_t dx = 0, dy = 0;  // moves an off-centre piece into the middle
};

/// Writes an 8-bit RGB sheet to path; the file appears whole or not at all.
bool writePng(const std::filesystem::path& path, const std::vector<std::uint8_t>& rgb) {
    return tools::writeRgbPng(path.string(), sheetWidth, sheetHeight, rgb).empty();
}

/// Draws the views of the object now in the geometry buffers into one sheet.
std::vector<std::uint8_t> drawSheet(const std::vector<View>& views) {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(sheetWidth) * sheetHeight * 3, 0);
    for (std::size_t i = 0; i < views.size(); ++i) {
        const View& v = views[i];
        video::clearBuffer(*video::workBufferA, static_cast<std::uint16_t>(video::screenBytes));
        render3d::depthLimit = v.depthLimit;
        // A face run is drawn alone by starting the face array at its first
        // face (the vertex numbers in it stay those of the whole object); the
        // renderer reads attributes by position in that array, so the run's
        // attributes are moved to the front for the draw.
        const auto attrs = render3d::faceAttrs;
        std::copy(attrs.begin() + (v.faces.first - 1), attrs.end(), render3d::faceAttrs.begin());
        render3d::drawMappedMesh(render3d::modelVertices.data(),
                                 render3d::meshFaces.data() + (v.faces.first - 1),
                                 render3d::modelNormals.data(), v.vertexCount, v.faces.count,
                                 v.shift, {v.angleX, v.angleY, v.angleZ, v.dx, v.dy, v.distance});
        render3d::faceAttrs = attrs;
        const int left = static_cast<int>(i % sheetColumns) * video::screenWidth * zoom;
        const int top = static_cast<int>(i / sheetColumns) * video::screenHeight * zoom;
        for (int y = 0; y < video::screenHeight * zoom; ++y) {
            for (int x = 0; x < video::screenWidth * zoom; ++x) {
                // Palette index to RGB through the palette the scenes start from.
                const std::uint8_t index =
                    (*video::workBufferA)[(y / zoom) * video::screenWidth + x / zoom];
                std::uint8_t* out =
                    &rgb[(static_cast<std::size_t>(top + y) * sheetWidth + left + x) * 3];
                for (int c = 0; c < 3; ++c)
                    out[c] = video::widenComponent(data::basePalette[index * 3u + c]);
            }
        }
    }
    return rgb;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: vorla-meshpreview DIR\n";
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    if (!std::filesystem::is_directory(dir)) {
        std::cerr << "vorla-meshpreview: " << dir.string() << " is not a directory\n";
        return 1;
    }
    video::workBufferA = video::allocateBlock();
    video::atlasBuffer = video::allocateBlock();
    effects::buildTextureAtlas();
    render3d::initGeometry();

    const std::uint16_t gv = meshes::greetingsVertexTotal, fv = meshes::finalVertexTotal;
    const std::uint16_t tv = meshes::knotVertexCount + meshes::sphereVertexCount;
    const meshes::Run greetings{1, meshes::greetingsFaceTotal},
        finalObject{1, meshes::finalFaceTotal};
    const meshes::Run twins{1, meshes::knotFaceCount + meshes::sphereFaceCount},
        knot{1, meshes::knotFaceCount};
    const auto& g = meshes::greetingsFaceRuns;
    const auto& f = meshes::finalFaceRuns;
    auto pegs = meshes::Run{g[7].first, 4 * g[7].count};
    struct Sheet {
        const char* file;
        std::function<void()> setUp;
        std::vector<View> views;
    };
    const Sheet sheets[] = {
        // The scene's own view from inside (axis upright, near and far end of
        // its swing, rocked), then the whole object from outside, from above
        // and from below (the plates and rim face inward: a cut-away).
        {"mesh-greetings.png",
         scenes::setUpGreetingsObject,
         {{768, 0, 0, 1100, 8, 0, gv, greetings},
          {768, 300, 60, 1600, 8, 0, gv, greetings},
          {768, 600, -128, 588, 8, 0, gv, greetings},
          {700, 100, 0, 9000, 8, 0, gv, greetings},
          {640, 300, 0, 9000, 8, 0, gv, greetings},
          {880, 0, 0, 9000, 8, 0, gv, greetings}}},
        // Its pieces alone: hub, coil 1, cap, first plate, the four pegs, rim.
        {"mesh-greetings-pieces.png",
         scenes::setUpGreetingsObject,
         {{680, 100, 0, 3000, 8, 0, gv, g[0]},
          {720, 100, 0, 2400, 8, 0, gv, g[1]},
          {680, 100, 0, 1800, 8, 0, gv, g[3]},
          {680, 100, 0, 9000, 8, 0, gv, g[5]},
          {700, 100, 0, 7000, 8, 0, gv, pegs},
          {700, 100, 0, 9000, 8, 0, gv, g[11]}}},
        // From inside the box as the scene starts and tumbled, then from
        // outside (the walls face inward, so outside views are cut-aways).
        {"mesh-final.png",
         scenes::setUpFinalObject,
         {{1024, 346, 0, 2500, 7, 280, fv, finalObject},
          {1200, 500, 200, 2500, 7, 280, fv, finalObject},
          {1400, 700, -300, 2500, 7, 280, fv, finalObject},
          {100, 346, 0, 16000, 8, 280, fv, finalObject},
          {860, 120, 0, 16000, 8, 280, fv, finalObject},
          {700, 200, 50, 16000, 8, 280, fv, finalObject}}},
        // Its pieces alone: end hub, first panel, first brace, cross, first
        // post, first bar (the off-centre ones moved to the middle).
        {"mesh-final-pieces.png",
         scenes::setUpFinalObject,
         {{680, 100, 0, 6000, 8, 280, fv, f[0], 0, -2000},
          {200, 100, 0, 12000, 8, 280, fv, f[1]},
          {60, 0, 0, 4000, 8, 280, fv, f[8], 2445, 2270},
          {600, 100, 0, 6000, 8, 280, fv, f[12]},
          {20, 256, 0, 12000, 8, 280, fv, f[14], 0, 3150},
          {60, 0, 0, 2500, 8, 280, fv, f[18], 2445, 0}}},
        // The knot alone from outside.
        {"mesh-knot.png",
         scenes::setUpTwinObjects,
         {{768, 0, 128, 2600, 8, 200, tv, knot},
          {0, 0, 0, 2600, 8, 200, tv, knot},
          {768, 300, -200, 2600, 8, 200, tv, knot},
          {600, 700, 300, 2600, 8, 200, tv, knot},
          {256, 0, 0, 2600, 8, 200, tv, knot},
          {768, 512, 0, 2600, 8, 200, tv, knot}}},
        // The sphere around the knot, as the twin scene sees it from inside.
        {"mesh-sphere.png",
         scenes::setUpTwinObjects,
         {{768, 0, 128, 1200, 8, 200, tv, twins},
          {768, 400, -100, 1200, 8, 200, tv, twins},
          {200, 100, 0, 1200, 8, 200, tv, twins},
          {640, 900, 0, 1700, 8, 200, tv, twins},
          {0, 0, 0, 1800, 8, 200, tv, twins},
          {256, 256, 0, 1800, 8, 200, tv, twins}}},
    };
    for (const Sheet& s : sheets) {
        s.setUp();
        const auto path = dir / s.file;
        if (!writePng(path, drawSheet(s.views))) {
            std::cerr << "vorla-meshpreview: cannot write " << path.string() << "\n";
            return 1;
        }
    }
    return 0;
}
