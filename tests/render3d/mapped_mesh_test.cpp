// The environment-mapped renderer: which faces it keeps, the order it draws
// them in, where their texture coordinates come from, and the face attributes.
#include "render3d/mapped_mesh.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "mesh_support.h"
#include "render3d/geometry.h"
#include "render3d/normals.h"
#include "render3d_support.h"

namespace {

using namespace render3d;
using namespace render3d_test;

class MappedMesh : public ::testing::Test {
  protected:
    void SetUp() override {
        initGeometry();
        clearSortList();
        savedLimit_ = depthLimit;
        savedTotal_ = faceAttrTotal;
        depthLimit = 0;
        faceAttrTotal = 0;
    }
    void TearDown() override {
        depthLimit = savedLimit_;
        faceAttrTotal = savedTotal_;
    }

    // Draws with angles 0, no offset and shift 8, so onScreen vertices land
    // where they say; normals all zero unless given.
    void draw(const TestMesh& mesh, std::vector<Vec3> normals = {}) {
        normals.resize(mesh.vertices.size());
        drawMappedMesh(mesh.vertices.data(), mesh.faces.data(), normals.data(), mesh.vertexCount(),
                       mesh.faceCount(), 8, {});
    }

    ScreenBlocks blocks_;

  private:
    std::int32_t savedLimit_ = 0;
    std::int16_t savedTotal_ = 0;
};

// A clockwise triangle (top-left, top-right, bottom) around a screen point.
std::vector<Vec3> clockwiseAt(std::int32_t x, std::int32_t y, std::int32_t size,
                              std::int32_t z = 256) {
    return {onScreen(x, y, z), onScreen(x + size, y, z), onScreen(x, y + size, z)};
}

TEST_F(MappedMesh, FaceTestCases) {
    struct Case {
        const char* what;
        std::vector<Vec3> vertices;  // one triangle: faces (1, 2, 3)
        std::int32_t depthLimit;
        bool kept;
    };
    const Case cases[] = {
        {"clockwise on screen", clockwiseAt(100, 50, 40), 0, true},
        {"anticlockwise", {onScreen(100, 50), onScreen(100, 90), onScreen(140, 50)}, 0, false},
        {"corners on one line",
         {onScreen(100, 50), onScreen(120, 60), onScreen(140, 70)},
         0,
         false},
        // Projected with divisor 1, the corner behind the eye lands on (160, 100).
        {"one corner behind the viewer",
         {onScreen(100, 50), onScreen(220, 50), {0, 0, -50}},
         0,
         true},
        // (0,0), (1,0), (0,1) at negative depth project to (160,100), (416,100), (160,356).
        {"all corners behind, limit 0", {{0, 0, -5}, {1, 0, -5}, {0, 1, -5}}, 0, false},
        {"all corners behind, limit below them", {{0, 0, -5}, {1, 0, -5}, {0, 1, -5}}, -5, true},
        {"all nearer than limit 280", clockwiseAt(100, 50, 40), 280, false},
        {"one corner at limit 280", {onScreen(100, 50), onScreen(220, 50), {0, 0, 280}}, 280, true},
        {"smallest x 320", clockwiseAt(320, 50, 40), 0, false},
        {"smallest x exactly 319", clockwiseAt(319, 50, 40), 0, true},
        {"largest x -1", clockwiseAt(-41, 50, 40), 0, false},
        {"largest x exactly 0", clockwiseAt(-40, 50, 40), 0, true},
        {"largest y -1", clockwiseAt(100, -41, 40), 0, false},
        {"smallest y 200", clockwiseAt(100, 200, 40), 0, false},
        {"smallest y exactly 199", clockwiseAt(100, 199, 40), 0, true},
    };
    for (const Case& c : cases) {
        clearSortList();
        depthLimit = c.depthLimit;
        draw({c.vertices, {{1, 2, 3}}});
        EXPECT_EQ(sortedFaceNumbers(), c.kept ? std::vector<int>{1} : std::vector<int>{}) << c.what;
    }
}

TEST_F(MappedMesh, AFrameWithoutVisibleFacesLeavesTheBufferAlone) {
    blocks_.canvas().fill(0x33);
    draw({{onScreen(100, 50), onScreen(100, 90), onScreen(140, 50), onScreen(330, 10),
           onScreen(340, 10), onScreen(330, 20)},
          {{1, 2, 3}, {4, 5, 6}}});
    EXPECT_TRUE(std::all_of(blocks_.canvas().block.begin(), blocks_.canvas().block.end(),
                            [](auto b) { return b == 0x33; }));
}

TEST_F(MappedMesh, AFaceStartingOnColumn319WritesNothing) {
    draw({clockwiseAt(319, 50, 40), {{1, 2, 3}}});
    EXPECT_EQ(sortedFaceNumbers(), std::vector<int>{1});
    EXPECT_TRUE(blocks_.canvas().untouchedOffScreen(0));
    EXPECT_TRUE(std::all_of(blocks_.canvas().block.begin(), blocks_.canvas().block.end(),
                            [](auto b) { return b == 0; }));
}

TEST_F(MappedMesh, DepthBiasPutsAFaceBehindNearerOnes) {
    // Face 1 at depth 1024, face 2 behind it at 2048, both covering (150, 90).
    // The atlas window at 0 is all 11, the one at 128 all 22.
    for (std::size_t i = 0; i < video::blockBytes; ++i) blocks_.atlas()[i] = (i & 128) ? 22 : 11;
    const TestMesh mesh{
        {onScreen(100, 50, 1024), onScreen(200, 50, 1024), onScreen(100, 150, 1024),
         onScreen(100, 50, 2048), onScreen(200, 50, 2048), onScreen(100, 150, 2048)},
        {{1, 2, 3}, {4, 5, 6}}};
    struct Case {
        std::uint8_t bias;
        std::vector<int> order;
        std::uint8_t seen;  // the texel left at the overlap
    };
    // Bias 8 adds 2048: key 3072 against 2048. Bias 1 adds 256: key 1280.
    for (const Case& c : {Case{0, {2, 1}, 11}, Case{1, {2, 1}, 11}, Case{8, {1, 2}, 22}}) {
        clearSortList();
        blocks_.canvas().fill(0);
        faceAttrs[0] = {0, 1, c.bias};
        faceAttrs[1] = {128, 1, 0};
        draw(mesh);
        EXPECT_EQ(sortedFaceNumbers(), c.order) << "bias " << int(c.bias);
        EXPECT_EQ(blocks_.canvas().at(150, 90), c.seen) << "bias " << int(c.bias);
    }
}

TEST_F(MappedMesh, TextureCoordinatesFollowTheMapMode) {
    // Normals (-5, -7, 0) turned by the half-turn offsets become (5, 7, 0): u 5, v 7.
    // Map coordinates (3, 4) are used as they are.
    const TestMesh mesh{clockwiseAt(100, 50, 40), {{1, 2, 3}}};
    const std::vector<Vec3> normals(3, Vec3{-5, -7, 0});
    for (int v = 0; v < 3; ++v) vertexMapCoords[v] = {3, 4, 99};
    struct Case {
        std::uint8_t mode;
        std::uint16_t texel;
    };
    const std::uint16_t origin = 32768;
    for (const Case c : {Case{0, origin + 7 * 256 + 5}, Case{1, origin + 4 * 256 + 3},
                         Case{2, origin + 7 * 256 + 5}, Case{255, origin + 7 * 256 + 5}}) {
        blocks_.canvas().fill(0);
        faceAttrs[0] = {origin, c.mode, 0};
        draw(mesh, normals);
        EXPECT_EQ(blocks_.canvas().at(110, 60), blocks_.atlas()[c.texel]) << "mode " << int(c.mode);
        EXPECT_EQ(blocks_.canvas().at(100, 50), blocks_.atlas()[c.texel]) << "mode " << int(c.mode);
    }
}

TEST_F(MappedMesh, ASurfaceFacingTheViewerSamplesTheWindowsTopLeftTexel) {
    // Normals from the face itself, as the scenes make them; at angles 0 the
    // face looks straight at the viewer, so every corner's u and v are 0.
    const TestMesh mesh{clockwiseAt(100, 50, 60), {{1, 2, 3}}};
    std::vector<Vec3> normals(3);
    computeVertexNormals(mesh.vertices.data(), mesh.faces.data(), normals.data(), 3, 1, 64);
    faceAttrs[0] = {128, 0, 0};
    draw(mesh, normals);
    for (int v = 0; v < 3; ++v) {
        EXPECT_EQ(rotatedNormals[v].x, 0);
        EXPECT_EQ(rotatedNormals[v].y, 0);
    }
    EXPECT_EQ(blocks_.canvas().at(120, 70), blocks_.atlas()[128]);
}

TEST_F(MappedMesh, NormalsTurnWithoutTheZAngle) {
    const TestMesh mesh{clockwiseAt(100, 50, 40), {{1, 2, 3}}};
    const std::vector<Vec3> normals(3, Vec3{10, 20, 30});
    drawMappedMesh(mesh.vertices.data(), mesh.faces.data(), normals.data(), 3, 1, 8, {0, 0, 300});
    // Half a turn about x, then about y: (x, y, z) -> (-x, -y, z).
    EXPECT_EQ(rotatedNormals[0], (Vec3{-10, -20, 30}));
}

TEST_F(MappedMesh, StaysInsideItsBuffersWhateverTheVertices) {
    // Vertices near, far and behind the viewer, poses and offsets of any size:
    // projections with divisor 1 land far off screen, products wrap.
    Random random(9);
    TestMesh mesh = wildMesh(random);
    std::vector<Vec3> normals(300);
    for (Vec3& n : normals) n = {random.any(), random.any(), random.any()};
    for (int v = 0; v < 300; ++v) vertexMapCoords[v] = {random.any(), random.any(), 0};
    for (int f = 0; f < 600; ++f) {
        faceAttrs[f] = {static_cast<std::uint16_t>(random.between(0, 65535)),
                        static_cast<std::uint8_t>(random.between(0, 2)),
                        static_cast<std::uint8_t>(random.between(0, 255))};
    }
    for (int pass = 0; pass < 200; ++pass) {
        depthLimit = random.between(-2000, 2000);
        const auto angle = [&random] {
            return static_cast<std::int16_t>(random.between(-32768, 32767));
        };
        drawMappedMesh(mesh.vertices.data(), mesh.faces.data(), normals.data(), mesh.vertexCount(),
                       mesh.faceCount(), static_cast<unsigned>(random.between(0, 10)),
                       {angle(), angle(), angle(), random.between(-5000, 5000),
                        random.between(-5000, 5000), random.between(-3000, 6000)});
        ASSERT_TRUE(blocks_.canvas().untouchedOffScreen(0)) << "pass " << pass;
    }
    const auto& screen = blocks_.canvas().block;
    EXPECT_GT(std::count_if(screen.begin(), screen.end(), [](auto b) { return b != 0; }), 1000)
        << "the passes drew faces";
}

TEST_F(MappedMesh, AssignFaceAttrsGivesRunsFromTheRunningTotal) {
    assignFaceAttrs(128, 3, 1, 4);
    assignFaceAttrs(0, 0, 9, 9);
    assignFaceAttrs(32768, 2, 0, 8);
    EXPECT_EQ(faceAttrTotal, 5);
    struct Expect {
        std::uint16_t origin;
        std::uint8_t mode, bias;
    };
    const Expect expected[] = {{128, 1, 4},   {128, 1, 4},   {128, 1, 4},
                               {32768, 0, 8}, {32768, 0, 8}, {0, 0, 0}};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(faceAttrs[k].textureOrigin, expected[k].origin) << "face " << k + 1;
        EXPECT_EQ(faceAttrs[k].mapMode, expected[k].mode) << "face " << k + 1;
        EXPECT_EQ(faceAttrs[k].depthBias, expected[k].bias) << "face " << k + 1;
    }
}

TEST_F(MappedMesh, AssignFaceAttrsStopsAtTheLastFace) {
    faceAttrTotal = static_cast<std::int16_t>(maxFaces - 1);
    assignFaceAttrs(77, 5, 1, 2);
    EXPECT_EQ(faceAttrs[maxFaces - 1].textureOrigin, 77);
    EXPECT_EQ(faceAttrTotal, static_cast<std::int16_t>(maxFaces + 4));
}

}  // namespace
