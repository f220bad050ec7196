// Vertex normals: integer accumulation of per-face cross products, then one
// floating-point scaling per vertex (set-up time only, never per frame).
#include "render3d/normals.h"

#include <cmath>

#include "common/int_rules.h"

namespace render3d {

namespace {

using common::mul32;
using common::sub32;

Vec3 difference(const Vec3& to, const Vec3& from) {
    return {sub32(to.x, from.x), sub32(to.y, from.y), sub32(to.z, from.z)};
}

// What each corner of the face loses: P, Q, R, i.e. (c.x, -c.y, -c.z) for the
// cross product c = e1 x e2; subtracting it gives the corner (-c.x, c.y, c.z).
// The mapped renderer's half-turn offsets on the normal angles rely on exactly
// this sign pattern.
Vec3 faceTerm(const Vec3& a, const Vec3& b, const Vec3& c) {
    const Vec3 e1 = difference(b, a);
    const Vec3 e2 = difference(c, a);
    return {sub32(mul32(e1.y, e2.z), mul32(e2.y, e1.z)),
            sub32(mul32(e1.x, e2.z), mul32(e2.x, e1.z)),
            sub32(mul32(e1.y, e2.x), mul32(e2.y, e1.x))};
}

// Component / length * L, in floating point, truncated toward zero; the
// quotient is at most 1 in size, so the result fits in 32 bits.
std::int32_t scaled(std::int32_t component, float length, std::uint16_t target) {
    return static_cast<std::int32_t>(static_cast<double>(component) / length * target);
}

}  // namespace

void computeVertexNormals(const Vec3* vertices, const Face* faces, Vec3* normals,
                          std::uint16_t vertexCount, std::uint16_t faceCount,
                          std::uint16_t length) {
    for (std::uint16_t i = 0; i < vertexCount; ++i) normals[i] = {0, 0, 0};

    for (std::uint16_t f = 0; f < faceCount; ++f) {
        const Face& face = faces[f];
        const Vec3 term = faceTerm(vertices[face.corner1 - 1], vertices[face.corner2 - 1],
                                   vertices[face.corner3 - 1]);
        // A corner listed twice in one face takes the term twice.
        for (const std::uint16_t corner : {face.corner1, face.corner2, face.corner3}) {
            Vec3& n = normals[corner - 1];
            n = {sub32(n.x, term.x), sub32(n.y, term.y), sub32(n.z, term.z)};
        }
    }

    for (std::uint16_t i = 0; i < vertexCount; ++i) {
        Vec3& n = normals[i];
        const double x = n.x, y = n.y, z = n.z;
        // The length is held in single precision: the truncated components
        // depend on that rounding.
        const float magnitude = static_cast<float>(std::sqrt(x * x + y * y + z * z));
        if (magnitude == 0.0f) continue;
        n = {scaled(n.x, magnitude, length), scaled(n.y, magnitude, length),
             scaled(n.z, magnitude, length)};
    }
}

}  // namespace render3d
