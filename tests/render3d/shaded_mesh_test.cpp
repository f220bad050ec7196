// The depth-shaded renderer: shades from depth, which faces it keeps, the
// unsigned offsets, and the per-pixel shade slope it hands the filler.
#include "render3d/shaded_mesh.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "mesh_support.h"
#include "render3d/geometry.h"
#include "render3d_support.h"

namespace {

using namespace render3d;
using namespace render3d_test;

// Draws small meshes through drawShadedMesh and checks what it leaves behind: entries in sortList,
// transformed vertices and canvas pixels. The draw helper keeps the angles and the x and y offsets
// at 0, which onScreen relies on to place vertices. sortList must be cleared before a draw whose
// faces are read back, since sortedFaceNumbers stops at the first face number 0. depthLimit is
// global, so the fixture saves it before a test and restores it afterwards.
class ShadedMesh : public ::testing::Test {
  protected:
    void SetUp() override {
        initGeometry();
        clearSortList();
        savedLimit_ = depthLimit;
        depthLimit = 0;
    }
    void TearDown() override { depthLimit = savedLimit_; }

    void draw(const TestMesh& mesh, std::uint16_t dz = 0) {
        drawShadedMesh(mesh.vertices.data(), mesh.faces.data(), mesh.vertexCount(),
                       mesh.faceCount(), {0, 0, 0, 0, 0, dz});
    }

    ScreenBlocks blocks_;

  private:
    std::int32_t savedLimit_ = 0;
};

TEST(ShadeOfDepth, NearIsBrightAndTheRangeIsClamped) {
    struct Case {
        std::int32_t z, shade;
    };
    // The rows fit 255 - z / 5, truncated toward zero and held to 10..250: 1224 gives 255 - 244 =
    // 11, 1230 gives 9, raised to 10, and -3 gives 255, lowered to 250.
    for (const Case c :
         {Case{25, 250}, Case{24, 250}, Case{26, 250}, Case{30, 249}, Case{1225, 10},
          Case{1224, 11}, Case{1230, 10}, Case{100000, 10}, Case{-3, 250}, Case{-100, 250},
          Case{0, 250}, Case{INT32_MIN, 250}, Case{INT32_MAX, 10}}) {
        EXPECT_EQ(shadeOfDepth(c.z), c.shade) << "z " << c.z;
    }
}

// onScreen uses depth 256 here, so a limit of 257 drops a face with all three corners nearer,
// while one corner at exactly 257 keeps it. The two off-screen faces are clockwise and start at
// column 320 and row 200, the first past the edge.
TEST_F(ShadedMesh, FaceTestCases) {
    struct Case {
        const char* what;
        std::vector<Vec3> vertices;
        std::int32_t depthLimit;
        bool kept;
    };
    const Case cases[] = {
        {"clockwise", {onScreen(100, 50), onScreen(140, 50), onScreen(100, 90)}, 0, true},
        {"anticlockwise", {onScreen(100, 50), onScreen(100, 90), onScreen(140, 50)}, 0, false},
        {"corners on one line",
         {onScreen(100, 50), onScreen(120, 60), onScreen(140, 70)},
         0,
         false},
        {"all nearer than the limit",
         {onScreen(100, 50), onScreen(140, 50), onScreen(100, 90)},
         257,
         false},
        {"one corner at the limit", {onScreen(100, 50), onScreen(220, 50), {0, 0, 257}}, 257, true},
        {"all right of the screen",
         {onScreen(320, 50), onScreen(360, 50), onScreen(320, 90)},
         0,
         false},
        {"all below the screen",
         {onScreen(100, 200), onScreen(140, 200), onScreen(100, 240)},
         0,
         false},
    };
    for (const Case& c : cases) {
        clearSortList();
        depthLimit = c.depthLimit;
        draw({c.vertices, {{1, 2, 3}}});
        EXPECT_EQ(sortedFaceNumbers(), c.kept ? std::vector<int>{1} : std::vector<int>{}) << c.what;
    }
}

TEST_F(ShadedMesh, KeysAreTheLargestDepthWithoutBias) {
    // The 8 must not reach the key: corner depths 512, 512 and 768 give exactly 768.
    faceAttrs[0] = {0, 0, 8};
    draw({{onScreen(100, 50, 512), onScreen(140, 50, 512), onScreen(100, 90, 768)}, {{1, 2, 3}}});
    EXPECT_EQ(sortList[0].depthKey, 768);
}

TEST_F(ShadedMesh, OffsetsAreUnsigned) {
    // Read as a signed 16-bit number, 65535 is -1, and the vertex would end up at depth -1.
    draw({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{1, 2, 3}}}, 65535);
    EXPECT_EQ(transformedVertices[0].z, 65535);
}

TEST_F(ShadedMesh, PixelsStepByTheSlopeOfTheFacesShades) {
    // Corners (10, 10) at depth 1024, (30, 10) at 512, (10, 30) at 1024: shades
    // 51, 153, 51; area 400; slope 256 * (102 * 20) / 400 = 1305 (8.8), so row
    // 10 starts at 51 * 256 and pixel k holds (13056 + 1305 (k + 1)) >> 8.
    const TestMesh mesh{{{-600, -360, 1024}, {-260, -180, 512}, {-600, -280, 1024}}, {{1, 2, 3}}};
    draw(mesh);
    // The slope is added before a pixel is stored, so column 10 holds (13056 + 1305) >> 8 = 56,
    // not the corner's 51. The span includes its right end, column 30 at k = 20.
    for (int k = 0; k <= 20; ++k) {
        EXPECT_EQ(blocks_.canvas().at(10 + k, 10), (13056 + 1305 * (k + 1)) >> 8)
            << "column " << 10 + k;
    }
    EXPECT_EQ(blocks_.canvas().at(31, 10), 0);
    EXPECT_EQ(blocks_.canvas().at(10, 30), 0) << "the bottom corner's row";
}

TEST_F(ShadedMesh, ACornerBehindTheViewerIsShadedByTheSameRule) {
    // Corners at depth 256 (shade 204) and one at -3 (255, clamped to 250),
    // which projects with divisor 1 onto (160, 100).
    const TestMesh mesh{{onScreen(100, 50), onScreen(220, 50), {0, 0, -3}}, {{1, 2, 3}}};
    draw(mesh);
    ASSERT_EQ(sortedFaceNumbers(), std::vector<int>{1});
    // The shades of the three corners lie on a plane with no slope along x;
    // down the left edge (100, 50) -> (160, 100) the shade grows by
    // 46 * 256 / 50 = 235 per row, so row 99 holds (204 * 256 + 49 * 235) >> 8.
    EXPECT_EQ(blocks_.canvas().at(101, 50), 204);
    // The 46 in the slope is 250 - 204, so the clamp has to come before the slope is worked out:
    // from 255 the step would be 261 per row and this pixel 253.
    EXPECT_EQ(blocks_.canvas().at(159, 99), 248);
}

TEST_F(ShadedMesh, StaysInsideItsBuffersWhateverTheVertices) {
    Random random(10);
    TestMesh mesh = wildMesh(random);
    // The fillers' values wrap to any byte, so two guards tell every stray write.
    for (const std::uint8_t guard : {std::uint8_t{0x00}, std::uint8_t{0xA5}}) {
        blocks_.canvas().fill(guard);
        for (int pass = 0; pass < 100; ++pass) {
            depthLimit = random.between(-2000, 2000);
            const auto angle = [&random] {
                return static_cast<std::int16_t>(random.between(-32768, 32767));
            };
            // A braced list is evaluated left to right, so the pose draws its numbers in the same
            // order with every compiler.
            drawShadedMesh(mesh.vertices.data(), mesh.faces.data(), mesh.vertexCount(),
                           mesh.faceCount(),
                           {angle(), angle(), angle(), random.between(0, 65535),
                            random.between(0, 65535), random.between(0, 6000)});
            ASSERT_TRUE(blocks_.canvas().untouchedOffScreen(guard)) << "pass " << pass;
        }
        const auto& screen = blocks_.canvas().block;
        // Without this check the test would also pass if nothing were drawn. Pixels whose shade
        // equals the guard are not counted.
        EXPECT_GT(
            std::count_if(screen.begin(), screen.end(), [guard](auto b) { return b != guard; }),
            1000)
            << "the passes drew faces";
    }
}

TEST_F(ShadedMesh, DrawsIntoTheRenderTargetOnly) {
    Block other{};
    video::renderTarget = &other;
    // workBufferA still points at the canvas, so a draw that went there instead of to renderTarget
    // would show up below.
    draw({{onScreen(100, 50), onScreen(140, 50), onScreen(100, 90)}, {{1, 2, 3}}});
    EXPECT_NE(other[60 * 320 + 110], 0);
    EXPECT_TRUE(std::all_of(blocks_.canvas().block.begin(), blocks_.canvas().block.end(),
                            [](auto b) { return b == 0; }));
}

}  // namespace
