// The sine and cosine tables and the state of the geometry buffers after set-up.
#include "render3d/geometry.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace render3d;

// The tables and buffers are globals shared by all tests, so set-up runs again before each one.
class Geometry : public ::testing::Test {
  protected:
    void SetUp() override { initGeometry(); }
};

TEST_F(Geometry, TablesHoldTheTruncatedReferenceEntries) {
    struct Case {
        const TrigTable& table;
        const char* name;
        int index;
        int value;
    };
    // A turn is 1024 entries and 1.0 is 256. Entry 64 is 22.5 degrees: 256 * 0.3827 = 97.97, cut
    // to 97. Entry 1023 is -1.57, cut towards zero to -1.
    const Case cases[] = {
        {SineTable, "sin", 0, 0},     {SineTable, "sin", 1, 1},
        {SineTable, "sin", 64, 97},   {SineTable, "sin", 128, 181},
        {SineTable, "sin", 255, 255}, {SineTable, "sin", 256, 256},
        {SineTable, "sin", 512, 0},   {SineTable, "sin", 768, -256},
        {SineTable, "sin", 1023, -1}, {CosineTable, "cos", 0, 256},
        {CosineTable, "cos", 1, 255}, {CosineTable, "cos", 128, 181},
        {CosineTable, "cos", 256, 0}, {CosineTable, "cos", 512, -256},
        {CosineTable, "cos", 768, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.table[c.index], c.value) << c.name << "[" << c.index << "]";
}

TEST_F(Geometry, SineReachesItsExtremesOnceEach) {
    EXPECT_EQ(std::count(SineTable.begin(), SineTable.end(), 256), 1);
    EXPECT_EQ(std::count(SineTable.begin(), SineTable.end(), -256), 1);
    // Truncation leaves 256 to the exact peak alone. The 14 entries on either side of it still
    // reach 255, which makes 28.
    EXPECT_EQ(std::count(SineTable.begin(), SineTable.end(), 255), 28);
}

TEST_F(Geometry, AnglesAreTakenModuloATurn) {
    struct Case {
        std::int32_t angle, sine, cosine;
    };
    // Angle -1 reads entry 1023, -256 reads entry 768, and 65536 + 128 reads entry 128.
    for (const Case c :
         {Case{1024, 0, 256}, Case{-1, -1, 255}, Case{-1024, 0, 256}, Case{1024 + 256, 256, 0},
          Case{-256, -256, 0}, Case{65536 + 128, 181, 181}}) {
        EXPECT_EQ(sineOf(c.angle), c.sine) << c.angle;
        EXPECT_EQ(cosineOf(c.angle), c.cosine) << c.angle;
    }
}

TEST_F(Geometry, SetUpClearsEveryBufferButTheSortList) {
    // The fixture has already cleared the buffers, so they are dirtied here to give the second
    // call something to clear. Some writes go to the last entry, to catch a clear that stops
    // short.
    modelVertices[7] = {1, 2, 3};
    modelNormals[maxVertices - 1] = {4, 5, 6};
    meshFaces[9] = {1, 2, 3};
    transformedVertices[0] = {7, 8, 9};
    rotatedNormals[5] = {1, 1, 1};
    faceAttrs[maxFaces - 1] = {128, 1, 8};
    vertexMapCoords[3] = {2, 2, 2};
    sortList[11] = {12, 345};

    initGeometry();

    EXPECT_EQ(modelVertices[7], (Vec3{0, 0, 0}));
    EXPECT_EQ(modelNormals[maxVertices - 1], (Vec3{0, 0, 0}));
    EXPECT_EQ(meshFaces[9], (Face{0, 0, 0}));
    EXPECT_EQ(transformedVertices[0], (Vec3{0, 0, 0}));
    EXPECT_EQ(rotatedNormals[5], (Vec3{0, 0, 0}));
    EXPECT_EQ(faceAttrs[maxFaces - 1].textureOrigin, 0);
    EXPECT_EQ(faceAttrs[maxFaces - 1].mapMode, 0);
    EXPECT_EQ(faceAttrs[maxFaces - 1].depthBias, 0);
    EXPECT_EQ(vertexMapCoords[3], (Vec3{0, 0, 0}));
    // The sort list must come through unchanged, so its values are compared with those written
    // above.
    EXPECT_EQ(sortList[11].face, 12);
    EXPECT_EQ(sortList[11].depthKey, 345);
}

}  // namespace
