// Building small test meshes whose vertices land on chosen screen pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "render3d/geometry.h"
#include "render3d_support.h"

namespace render3d_test {

/// The vertex that projects (angles 0, no offset, shift 8) onto screen pixel
/// (column, row) at depth z; z must be a positive multiple of 256.
inline render3d::Vec3 onScreen(std::int32_t column, std::int32_t row, std::int32_t z = 256) {
    return {(column - render3d::screenCentreX) * (z / 256),
            (row - render3d::screenCentreY) * (z / 256), z};
}

/// A mesh as vectors, with counts as the renderers take them.
struct TestMesh {
    std::vector<render3d::Vec3> vertices;
    std::vector<render3d::Face> faces;
    std::uint16_t vertexCount() const { return static_cast<std::uint16_t>(vertices.size()); }
    std::uint16_t faceCount() const { return static_cast<std::uint16_t>(faces.size()); }
};

/// 300 random vertices (every third up to 2^30 from the origin, the rest within
/// 3000: near, far and behind the viewer) and 600 faces over them, any order.
inline TestMesh wildMesh(Random& random) {
    constexpr int vertexCount = 300, faceCount = 600;
    TestMesh mesh;
    for (int v = 0; v < vertexCount; ++v) {
        const std::int32_t range = v % 3 == 0 ? 1 << 30 : 3000;
        mesh.vertices.push_back({random.between(-range, range), random.between(-range, range),
                                 random.between(-range, range)});
    }
    const auto corner = [&] { return static_cast<std::uint16_t>(random.between(1, vertexCount)); };
    for (int f = 0; f < faceCount; ++f) mesh.faces.push_back({corner(), corner(), corner()});
    return mesh;
}

/// The face numbers of the entries the last draw left in sortList, in drawing
/// order, provided clearSortList ran before it (no face number is 0).
inline std::vector<int> sortedFaceNumbers() {
    std::vector<int> faces;
    for (const render3d::SortEntry& e : render3d::sortList) {
        if (e.face == 0) break;
        faces.push_back(e.face);
    }
    return faces;
}

/// Clears sortList's face numbers so that sortedFaceNumbers sees what a draw writes.
inline void clearSortList() {
    render3d::sortList.fill({0, 0});
}

}  // namespace render3d_test
