// Vertex transforms: every product keeps its low 32 bits, every stage floors
// its own result by 256, and the projection divides truncating toward zero.
#include "render3d/transform.h"

#include "common/int_rules.h"

namespace render3d {

namespace {

using common::add32;
using common::mul32;
using common::sar32;
using common::sub32;

// Bits of fraction in the table values (they are scaled by 256).
constexpr unsigned trigBits = 8;

// A sine and a cosine, looked up once per call.
struct Turn {
    std::int32_t s, c;
    explicit Turn(std::int32_t angle) : s(sineOf(angle)), c(cosineOf(angle)) {}
};

// One plane rotation: (a*c + b*s) >> 8 and (b*c - a*s) >> 8.
struct Pair {
    std::int32_t a, b;
};
Pair turnPair(std::int32_t a, std::int32_t b, Turn t) {
    return {sar32(add32(mul32(a, t.c), mul32(b, t.s)), trigBits),
            sar32(sub32(mul32(b, t.c), mul32(a, t.s)), trigBits)};
}

}  // namespace

void rotateVertices(const Vec3* source, Vec3* destination, std::uint16_t count, std::int16_t angleX,
                    std::int16_t angleY, std::int16_t angleZ) {
    const Turn aboutX(angleX), aboutY(angleY), aboutZ(angleZ);
    for (std::uint16_t i = 0; i < count; ++i) {
        // All of the source is read before the destination is written, so the
        // two may be one array.
        const Vec3 p = source[i];
        const auto [y1, z1] = turnPair(p.y, p.z, aboutX);
        const auto [x2, z2] = turnPair(p.x, z1, aboutY);
        const auto [x3, y3] = turnPair(x2, y1, aboutZ);
        destination[i] = {x3, y3, z2};
    }
}

void rotateNormals(const Vec3* source, Vec3* destination, std::uint16_t count, std::int16_t angleX,
                   std::int16_t angleY) {
    const Turn aboutX(angleX), aboutY(angleY);
    for (std::uint16_t i = 0; i < count; ++i) {
        const Vec3 n = source[i];
        const auto [y1, z1] = turnPair(n.y, n.z, aboutX);
        const auto [x2, z2] = turnPair(n.x, z1, aboutY);
        destination[i] = {x2, y1, z2};
    }
}

void translateVertices(std::uint16_t count, std::int32_t dx, std::int32_t dy, std::int32_t dz) {
    for (std::uint16_t i = 0; i < count; ++i) {
        Vec3& p = transformedVertices[i];
        p = {add32(p.x, dx), add32(p.y, dy), add32(p.z, dz)};
    }
}

void projectVertices(std::uint16_t count, unsigned shift) {
    for (std::uint16_t i = 0; i < count; ++i) {
        Vec3& p = transformedVertices[i];
        // A vertex at or behind the eye is divided by 1: it lands far off
        // screen, and the face tests and the fillers' clipping deal with it.
        const std::int32_t divisor = p.z >= 1 ? p.z : 1;
        p.x = add32(common::div32(common::shl32(p.x, shift), divisor), screenCentreX);
        p.y = add32(common::div32(common::shl32(p.y, shift), divisor), screenCentreY);
    }
}

}  // namespace render3d
