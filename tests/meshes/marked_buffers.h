// Buffers filled with values no builder writes, so a test can tell which
// vertices and faces a step touched.
#pragma once

#include "render3d/geometry.h"

namespace meshes_test {

inline constexpr render3d::Vec3 untouchedVertex{-7777, -7777, -7777};
inline constexpr render3d::Face untouchedFace{4444, 4444, 4444};

/// Every vertex and face of the geometry buffers becomes the untouched value.
inline void markBuffers() {
    render3d::modelVertices.fill(untouchedVertex);
    render3d::meshFaces.fill(untouchedFace);
}

}  // namespace meshes_test
