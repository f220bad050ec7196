// Rotation, translation and projection: the exact integer results, including
// the floored shifts, the wrapped products and the divisor-1 projection.
#include "render3d/transform.h"

#include <gtest/gtest.h>

#include <vector>

#include "render3d/geometry.h"
#include "render3d_support.h"

namespace {

using namespace render3d;

class Transforms : public ::testing::Test {
  protected:
    void SetUp() override { initGeometry(); }
};

Vec3 rotated(Vec3 p, std::int16_t ax, std::int16_t ay, std::int16_t az) {
    Vec3 out{};
    rotateVertices(&p, &out, 1, ax, ay, az);
    return out;
}

TEST_F(Transforms, RotationCases) {
    struct Case {
        std::int16_t ax, ay, az;
        Vec3 in, out;
    };
    const Case cases[] = {
        // Quarter turns about each axis.
        {0, 0, 256, {100, 0, 0}, {0, -100, 0}},
        {256, 0, 0, {0, 100, 0}, {0, 0, -100}},
        {0, 256, 0, {100, 0, 0}, {0, 0, -100}},
        // An eighth of a turn: 100 * 181 / 256 floors to 70 and to -71.
        {0, 0, 128, {100, 0, 0}, {70, -71, 0}},
        // Each stage floors its own result: -18100 >> 8 is -71, and stage 3
        // works from stage 1's floored y.
        {128, 0, 128, {0, 100, 0}, {49, 49, -71}},
        // Angles are masked: -768 is a quarter turn, 1024 none.
        {0, 0, -768, {100, 0, 0}, {0, -100, 0}},
        {1024, 1024, 1024, {5, -6, 7}, {5, -6, 7}},
        // Products keep their low 32 bits: 2^24 * 256 wraps to 0, 2^23 * 256
        // to -2^31.
        {0, 0, 0, {1 << 24, 0, 0}, {0, 0, 0}},
        {0, 0, 0, {1 << 23, 0, 0}, {-(1 << 23), 0, 0}},
    };
    for (const Case& c : cases) {
        const Vec3 r = rotated(c.in, c.ax, c.ay, c.az);
        EXPECT_EQ(r, c.out) << "angles " << c.ax << "," << c.ay << "," << c.az << " point "
                            << c.in.x << "," << c.in.y << "," << c.in.z << " gave " << r.x << ","
                            << r.y << "," << r.z;
    }
}

TEST_F(Transforms, ZeroAnglesReproduceEveryPoint) {
    render3d_test::Random random(1);
    for (int n = 0; n < 1000; ++n) {
        const Vec3 p{random.between(-(1 << 22), 1 << 22), random.between(-(1 << 22), 1 << 22),
                     random.between(-(1 << 22), 1 << 22)};
        EXPECT_EQ(rotated(p, 0, 0, 0), p);
    }
}

TEST_F(Transforms, RotatingInPlaceMatchesRotatingIntoAnotherArray) {
    render3d_test::Random random(2);
    std::vector<Vec3> points(500);
    for (Vec3& p : points) p = {random.any(), random.any(), random.any()};
    std::vector<Vec3> copy(points.size());
    const auto count = static_cast<std::uint16_t>(points.size());
    rotateVertices(points.data(), copy.data(), count, 300, -77, 901);
    rotateVertices(points.data(), points.data(), count, 300, -77, 901);
    EXPECT_EQ(points, copy);
}

TEST_F(Transforms, NormalsTurnLikeVerticesWithoutTheThirdStage) {
    // With angleZ 0 the third stage is the identity (cosine 256, sine 0).
    render3d_test::Random random(3);
    for (int n = 0; n < 1000; ++n) {
        Vec3 p{random.any(), random.any(), random.any()};
        const auto ax = static_cast<std::int16_t>(random.between(-32768, 32767));
        const auto ay = static_cast<std::int16_t>(random.between(-32768, 32767));
        Vec3 normal{};
        rotateNormals(&p, &normal, 1, ax, ay);
        EXPECT_EQ(normal, rotated(p, ax, ay, 0));
    }
}

TEST_F(Transforms, TranslationWrapsModulo2To32) {
    transformedVertices[0] = {1, 2, 3};
    transformedVertices[1] = {INT32_MAX, INT32_MIN, 0};
    transformedVertices[2] = {9, 9, 9};
    translateVertices(2, 1, -1, 65535);
    EXPECT_EQ(transformedVertices[0], (Vec3{2, 1, 65538}));
    EXPECT_EQ(transformedVertices[1], (Vec3{INT32_MIN, INT32_MAX, 65535}));
    EXPECT_EQ(transformedVertices[2], (Vec3{9, 9, 9})) << "beyond the count";
}

TEST_F(Transforms, ProjectionCases) {
    struct Case {
        unsigned shift;
        Vec3 in, out;
    };
    const Case cases[] = {
        {8, {100, -50, 256}, {260, 50, 256}},
        // -256 / 300 truncates toward zero, to 0.
        {8, {-1, 0, 300}, {160, 100, 300}},
        {8, {-300, -300, 256}, {-140, -200, 256}},
        // At or behind the eye the divisor is 1; z itself is kept.
        {8, {1, 1, 0}, {416, 356, 0}},
        {8, {-1, 2, -50}, {-96, 612, -50}},
        {7, {100, 100, 128}, {260, 200, 128}},
        {0, {7, -7, 1}, {167, 93, 1}},
        // The shift keeps 32 bits: 2^24 << 8 is 0.
        {8, {1 << 24, 3 << 23, 1}, {160, INT32_MIN + 100, 1}},
    };
    for (const Case& c : cases) {
        transformedVertices[0] = c.in;
        projectVertices(1, c.shift);
        EXPECT_EQ(transformedVertices[0], c.out)
            << c.in.x << "," << c.in.y << "," << c.in.z << " shift " << c.shift << " gave "
            << transformedVertices[0].x << "," << transformedVertices[0].y;
    }
}

}  // namespace
