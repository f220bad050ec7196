// The four builder steps: the unit rule, the axis maps of copies, face
// offsets and deltas, and that each step writes exactly its own block.
#include "meshes/builder_steps.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>

#include "marked_buffers.h"

namespace {

using meshes::AxisMap;
using meshes::X;
using meshes::Y;
using meshes::Z;
using render3d::Face;
using render3d::Vec3;

using meshes_test::markBuffers;
using meshes_test::untouchedFace;
using meshes_test::untouchedVertex;

// Table bytes are signed: 0xFF counts as -1 and 0x81 as -127, so 0xFF scaled by 4 becomes -4.
TEST(UnitRule, TableBytesBecomeObjectUnits) {
    struct Case {
        std::uint8_t byte;
        meshes::VertexScale scale;
        std::int32_t expected;
    };
    // The pairs of opposite sign show that the real factor rounds toward zero: 127 x 14.48 =
    // 1838.96 gives 1838, and -127 gives -1838, where rounding down would give -1839.
    const Case cases[] = {
        {0xFF, meshes::scaleBy(4), -4},      {0xFF, meshes::scaleBy(5), -5},
        {0xFF, meshes::scaleBy(23), -23},    {0xFF, meshes::scaleBy(30), -30},
        {127, meshes::scaleBy(30), 3810},    {0x81, meshes::scaleBy(30), -3810},
        {0x86, meshes::scaleBy(5), -610},  // a knot byte of -122
        {25, meshes::realFactor1448, 362},   {0xE7, meshes::realFactor1448, -362},
        {127, meshes::realFactor1448, 1838}, {0x81, meshes::realFactor1448, -1838},
        {1, meshes::realFactor1448, 14},     {0xFF, meshes::realFactor1448, -14},
        {100, meshes::realFactor1448, 1448}, {7, meshes::realFactor1448, 101},  // 101.36 truncated
    };
    for (const Case& c : cases) {
        // The byte sits in x and z around a zero y, so the scale must reach both outer axes and
        // leave zero at zero.
        const std::array<std::uint8_t, 3> entry{c.byte, 0, c.byte};
        markBuffers();
        meshes::loadVertexBlock({entry}, 1, c.scale);
        EXPECT_EQ(render3d::modelVertices[0], (Vec3{c.expected, 0, c.expected}))
            << int{c.byte} << " x " << c.scale.numerator << "/" << c.scale.denominator;
    }
}

TEST(UnitRule, TheRealFactorIsTruncated1448HundredthsForEveryByte) {
    // The counter is an int because a signed byte can't exceed 127, so the loop's condition would
    // never turn false.
    for (int b = -128; b <= 127; ++b) {
        const auto exact = static_cast<std::int32_t>(std::trunc(b * 14.48));
        EXPECT_EQ(meshes::scaleByte(static_cast<std::int8_t>(b), meshes::realFactor1448), exact)
            << b;
    }
}

// Six bytes make two vertices. Numbers start at 1 and the array at 0, so vertex 5 lands in
// modelVertices[4]; 0x80 is -128 and becomes -512.
TEST(LoadVertexBlock, WritesItsEntriesFromTheFirstNumberOnAndNothingElse) {
    const std::array<std::uint8_t, 6> table{1, 2, 3, 0xFE, 0x7F, 0x80};
    markBuffers();
    meshes::loadVertexBlock({table}, 5, meshes::scaleBy(4));
    EXPECT_EQ(render3d::modelVertices[3], untouchedVertex);
    EXPECT_EQ(render3d::modelVertices[4], (Vec3{4, 8, 12}));       // vertex 5
    EXPECT_EQ(render3d::modelVertices[5], (Vec3{-8, 508, -512}));  // vertex 6
    EXPECT_EQ(render3d::modelVertices[6], untouchedVertex);
}

// Each place in the map names the source axis, with its sign, that fills that component: {Y, Z, X}
// turns (100, -40, 7) into (-40, 7, 100). The three sizes differ, so a swapped axis shows.
TEST(CopyVertexBlock, AppliesTheAxisMapToTheSourceBlock) {
    struct Case {
        AxisMap map;
        Vec3 expected;
    };
    const Case cases[] = {
        {{{X, -Y, -Z}}, {100, 40, -7}},   {{{-Y, X, Z}}, {40, 100, 7}},
        {{{Y, Z, X}}, {-40, 7, 100}},     {{{-X, Z, Y}}, {-100, 7, -40}},
        {{{-Y, -X, -Z}}, {40, -100, -7}}, {{{X, Y, Z}}, {100, -40, 7}},
    };
    for (const Case& c : cases) {
        markBuffers();
        render3d::modelVertices[9] = {100, -40, 7};  // vertex 10
        render3d::modelVertices[10] = {1, 2, 3};     // vertex 11
        // Copies vertices 10 and 11 to 21 and 22, which makes indices 19 and 22 the neighbours
        // that must stay marked.
        meshes::copyVertexBlock(10, 21, 2, c.map);
        EXPECT_EQ(render3d::modelVertices[20], c.expected);
        EXPECT_EQ(render3d::modelVertices[19], untouchedVertex);
        EXPECT_EQ(render3d::modelVertices[22], untouchedVertex);
        EXPECT_EQ(render3d::modelVertices[9], (Vec3{100, -40, 7}));  // the source stays
    }
}

// Face bytes are unsigned, unlike vertex bytes: 0xFF stays 255, and offset 1283 makes it 1538.
// Sums wrap at 16 bits, so offset 65535 works as minus one: 3 becomes 2 and 1 becomes 0.
TEST(LoadFaceBlock, RaisesEveryNumberByTheOffsetAndKeepsTheCornerOrder) {
    struct Case {
        std::uint16_t offset;
        Face expected;
    };
    const std::array<std::uint8_t, 3> table{3, 0xFF, 1};
    for (const Case c :
         {Case{0, {3, 255, 1}}, Case{1283, {1286, 1538, 1284}}, Case{65535, {2, 254, 0}}}) {
        markBuffers();
        meshes::loadFaceBlock({table}, 7, c.offset);
        EXPECT_EQ(render3d::meshFaces[6], c.expected) << c.offset;  // face 7
        EXPECT_EQ(render3d::meshFaces[5], untouchedFace);
        EXPECT_EQ(render3d::meshFaces[7], untouchedFace);
    }
}

// The delta is added to the vertex numbers inside the faces, not to the face numbers: faces 1 and
// 2 go to 11 and 12, while corner 9 becomes 9 + 241 = 250. The falling corners 9, 8, 7 would
// reveal a copy that sorted or reversed them.
TEST(CopyFaceBlock, AddsTheDeltaToEachNumberAndKeepsTheCornerOrder) {
    markBuffers();
    render3d::meshFaces[0] = {1, 2, 3};
    render3d::meshFaces[1] = {9, 8, 7};
    meshes::copyFaceBlock(1, 11, 2, 241);
    EXPECT_EQ(render3d::meshFaces[10], (Face{242, 243, 244}));
    EXPECT_EQ(render3d::meshFaces[11], (Face{250, 249, 248}));
    EXPECT_EQ(render3d::meshFaces[9], untouchedFace);
    EXPECT_EQ(render3d::meshFaces[12], untouchedFace);
}

}  // namespace
