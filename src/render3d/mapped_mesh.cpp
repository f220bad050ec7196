// The environment-mapped renderer: transform, reject, sort, then one textured
// triangle per visible face, back to front (painter's order, no depth buffer).
#include "render3d/mapped_mesh.h"

#include "common/int_rules.h"
#include "render3d/fill_textured.h"
#include "render3d/mesh_tap.h"
#include "render3d/sort.h"
#include "render3d/transform.h"
#include "render3d/visibility.h"
#include "video/screen.h"

namespace render3d {

namespace {

// Half a turn in angle units.
constexpr std::int16_t halfTurn = angleSteps / 2;
// A depth bias of 1 moves a face's key by this much.
constexpr std::int32_t depthBiasUnit = 256;
FillVertex fillCorner(const Vec3& screen, const Vec3& texture) {
    return {screen.x, screen.y, texture.x, texture.y, 0};
}

}  // namespace

void drawMappedMesh(const Vec3* vertices, const Face* faces, const Vec3* normals,
                    std::uint16_t vertexCount, std::uint16_t faceCount, unsigned shift,
                    const Pose& pose) {
    rotateVertices(vertices, transformedVertices.data(), vertexCount, pose.angleX, pose.angleY,
                   pose.angleZ);
    // The normals hold (-m.x, m.y, m.z) of the summed cross products m; turned
    // half a turn further about x and y, and not about z, their x is m's
    // rotated x and their y m's rotated y negated: texture u and v.
    rotateNormals(normals, rotatedNormals.data(), vertexCount,
                  common::wrapS16(pose.angleX - halfTurn), common::wrapS16(pose.angleY - halfTurn));
    translateVertices(vertexCount, pose.dx, pose.dy, pose.dz);
    projectVertices(vertexCount, shift);

    const std::int16_t visible =
        listVisibleFaces(faces, vertexCount, faceCount, [](std::uint16_t i, std::int32_t zmax) {
            return common::add32(zmax, faceAttrs[i].depthBias * depthBiasUnit);
        });
    sortFaces(0, static_cast<std::int16_t>(visible - 1));

    for (std::int16_t k = 0; k < visible; ++k) {
        const std::uint16_t number = sortList[k].face;
        const Face& face = faces[number - 1];
        const FaceAttr& attr = faceAttrs[number - 1];
        const VertexBuffer& texture = attr.mapMode == planarMap ? vertexMapCoords : rotatedNormals;
        const ScreenTriangle t = screenTriangle(face);
        const Corners corners = {fillCorner(t.p1, texture[face.corner1 - 1]),
                                 fillCorner(t.p2, texture[face.corner2 - 1]),
                                 fillCorner(t.p3, texture[face.corner3 - 1])};
        fillTexturedTriangle(corners, screenArea(t), attr.textureOrigin);
    }
    if (meshTap != nullptr) {
        meshTap->meshDrawn(
            {false, faces, vertexCount, faceCount, visible, shift, pose, video::workBufferA});
    }
}

void assignFaceAttrs(std::uint16_t textureOrigin, std::int16_t count, std::uint8_t mapMode,
                     std::uint8_t depthBias) {
    for (std::int32_t k = faceAttrTotal + 1; k <= faceAttrTotal + count; ++k) {
        if (k >= 1 && k <= static_cast<std::int32_t>(maxFaces)) {
            faceAttrs[k - 1] = {textureOrigin, mapMode, depthBias};
        }
    }
    faceAttrTotal = common::wrapS16(faceAttrTotal + count);
}

}  // namespace render3d
