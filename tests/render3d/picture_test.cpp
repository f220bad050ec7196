// End to end through both mesh renderers: a torus, textured from the atlas and
// depth-shaded, drawn with the scenes' pose conventions. The two pictures are
// written to the test output folder as one PNG for people to look at.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <vector>

#include "data/palette.h"
#include "effects/atlas.h"
#include "render3d/geometry.h"
#include "render3d/mapped_mesh.h"
#include "render3d/normals.h"
#include "render3d/shaded_mesh.h"
#include "render3d_support.h"
#include "support/png_files.h"

namespace {

using namespace render3d;
using namespace render3d_test;

constexpr int majorSteps = 32;
constexpr int minorSteps = 16;

// A torus about the z axis into modelVertices and meshFaces: major radius 300,
// tube radius 120. Corners run so that each face's cross product points into
// the tube, which is what puts them clockwise on screen when they face the viewer.
void buildTorus() {
    meshVertexCount = 0;
    meshFaceCount = 0;
    const auto vertexNumber = [](int i, int j) {
        return static_cast<std::uint16_t>(1 + (i % majorSteps) * minorSteps + (j % minorSteps));
    };
    for (int i = 0; i < majorSteps; ++i) {
        const double u = 2 * std::numbers::pi * i / majorSteps;
        for (int j = 0; j < minorSteps; ++j) {
            const double v = 2 * std::numbers::pi * j / minorSteps;
            const double ring = 300 + 120 * std::cos(v);
            modelVertices[meshVertexCount++] = {static_cast<std::int32_t>(ring * std::cos(u)),
                                                static_cast<std::int32_t>(ring * std::sin(u)),
                                                static_cast<std::int32_t>(120 * std::sin(v))};
        }
    }
    for (int i = 0; i < majorSteps; ++i) {
        for (int j = 0; j < minorSteps; ++j) {
            const auto a = vertexNumber(i, j), b = vertexNumber(i, j + 1);
            const auto c = vertexNumber(i + 1, j), d = vertexNumber(i + 1, j + 1);
            meshFaces[meshFaceCount++] = {a, b, c};
            meshFaces[meshFaceCount++] = {b, d, c};
        }
    }
}

TEST(RendererPicture, TorusCoversTheSameSilhouetteTexturedAndShaded) {
    ScreenBlocks blocks;
    effects::buildTextureAtlas();
    initGeometry();
    buildTorus();
    computeVertexNormals(modelVertices.data(), meshFaces.data(), modelNormals.data(),
                         meshVertexCount, meshFaceCount, 64);
    // Planar coordinates for every other ring of faces, environment mapping for the rest.
    for (std::uint16_t n = 0; n < meshVertexCount; ++n) {
        vertexMapCoords[n] = {modelVertices[n].x / 5, modelVertices[n].y / 5, 0};
    }
    const std::int16_t savedTotal = faceAttrTotal;
    const std::int32_t savedLimit = depthLimit;
    faceAttrTotal = 0;
    for (int i = 0; i < majorSteps; ++i) {
        const bool planar = i % 8 < 2;
        assignFaceAttrs(planar ? effects::quadrantBase0 : effects::quadrantBase2, 2 * minorSteps,
                        planar ? 1 : 0, 0);
    }
    depthLimit = 0;

    const std::int16_t ax = 768 + 120, ay = 60, az = 40;
    drawMappedMesh(modelVertices.data(), meshFaces.data(), modelNormals.data(), meshVertexCount,
                   meshFaceCount, 8, {ax, ay, az, 0, 0, 1100});
    const Block mapped = blocks.canvas().block;
    EXPECT_TRUE(blocks.canvas().untouchedOffScreen(0));

    blocks.canvas().fill(0);
    drawShadedMesh(modelVertices.data(), meshFaces.data(), meshVertexCount, meshFaceCount,
                   {ax, ay, az, 0, 0, 1100});
    const Block& shaded = blocks.canvas().block;
    EXPECT_TRUE(blocks.canvas().untouchedOffScreen(0));
    faceAttrTotal = savedTotal;
    depthLimit = savedLimit;

    // Same transform, same face tests, same edge walk: the pixels covered agree
    // (neither picture reaches row 199, where the fillers' clamps differ).
    int covered = 0, disagreeing = 0;
    for (std::size_t i = 0; i < video::screenBytes; ++i) {
        covered += mapped[i] != 0;
        disagreeing += (mapped[i] != 0) != (shaded[i] != 0);
    }
    EXPECT_EQ(disagreeing, 0);
    EXPECT_GT(covered, static_cast<int>(video::screenBytes / 10));
    EXPECT_LT(covered, static_cast<int>(video::screenBytes * 3 / 4));
    const auto lastRow = mapped.begin() + (video::screenHeight - 1) * video::screenWidth;
    EXPECT_TRUE(std::all_of(lastRow, lastRow + video::screenWidth, [](auto b) { return b == 0; }));

    // Side by side, with a one-pixel seam of colour 255, through the embedded palette.
    testing_support::RgbImage picture;
    picture.width = 2 * video::screenWidth + 1;
    picture.height = video::screenHeight;
    picture.rgb.resize(static_cast<std::size_t>(picture.width) * picture.height * 3);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const int column = x % (video::screenWidth + 1);
            const std::size_t colour = column == video::screenWidth ? 255
                                       : x < video::screenWidth
                                           ? mapped[y * video::screenWidth + column]
                                           : shaded[y * video::screenWidth + column];
            for (int k = 0; k < 3; ++k) {
                picture.rgb[(static_cast<std::size_t>(y) * picture.width + x) * 3 + k] =
                    video::widenComponent(data::basePalette[colour * 3 + k]);
            }
        }
    }
    const std::filesystem::path folder = VORLA_TEST_OUTPUT_DIR;
    std::filesystem::create_directories(folder);
    EXPECT_EQ(testing_support::writeRgbPng(folder / "render3d_torus.png", picture), "");
}

}  // namespace
