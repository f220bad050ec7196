// The depth-shaded renderer: the mapped renderer's pipeline without normals,
// texture or depth bias, filling each face with shades from its corners' depths.
#include "render3d/shaded_mesh.h"

#include <algorithm>

#include "common/int_rules.h"
#include "render3d/fill_gouraud.h"
#include "render3d/mesh_tap.h"
#include "render3d/scanline.h"
#include "render3d/sort.h"
#include "render3d/transform.h"
#include "render3d/visibility.h"
#include "video/screen.h"

namespace render3d {

namespace {

// The projection shift of this renderer: x and y are scaled by 256 before the
// divide by depth.
constexpr unsigned shadedShift = 8;
// Depth units per shade step, the shade at depth 0, and the clamp range.
constexpr std::int32_t depthPerShade = 5;
constexpr std::int32_t nearestShade = 255;
constexpr std::int32_t minShade = 10;
constexpr std::int32_t maxShade = 250;

FillVertex fillCorner(const Vec3& screen) {
    return {screen.x, screen.y, 0, 0, shadeOfDepth(screen.z)};
}

}  // namespace

std::int32_t shadeOfDepth(std::int32_t z) {
    // z / 5 lies within +-2^29, so the difference cannot overflow.
    return std::clamp(nearestShade - z / depthPerShade, minShade, maxShade);
}

void drawShadedMesh(const Vec3* vertices, const Face* faces, std::uint16_t vertexCount,
                    std::uint16_t faceCount, const Pose& pose) {
    rotateVertices(vertices, transformedVertices.data(), vertexCount, pose.angleX, pose.angleY,
                   pose.angleZ);
    // The offsets are unsigned 16-bit values: dz = 65535 (or -1) moves the object
    // 65535 units away.
    const auto unsigned16 = [](std::int32_t v) {
        return std::int32_t{static_cast<std::uint16_t>(v)};
    };
    translateVertices(vertexCount, unsigned16(pose.dx), unsigned16(pose.dy), unsigned16(pose.dz));
    projectVertices(vertexCount, shadedShift);

    const std::int16_t visible = listVisibleFaces(
        faces, vertexCount, faceCount, [](std::uint16_t, std::int32_t zmax) { return zmax; });
    sortFaces(0, static_cast<std::int16_t>(visible - 1));

    for (std::int16_t k = 0; k < visible; ++k) {
        const ScreenTriangle t = screenTriangle(faces[sortList[k].face - 1]);
        const Corners corners = {fillCorner(t.p1), fillCorner(t.p2), fillCorner(t.p3)};
        // Shades are computed per face corner, so a shared vertex is shaded
        // once for each face that uses it. The area is at least 1 here.
        const auto& [c1, c2, c3] = corners;
        const std::int32_t shadeStep =
            rowSlope(planeNumerator(c1.shade, c2.shade, c3.shade, c1.y, c2.y, c3.y), screenArea(t));
        fillGouraudTriangle(corners, shadeStep);
    }
    if (meshTap != nullptr) {
        meshTap->meshDrawn(
            {true, faces, vertexCount, faceCount, visible, shadedShift, pose, video::renderTarget});
    }
}

}  // namespace render3d
