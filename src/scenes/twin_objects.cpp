// The twin-object scene: the knot inside the sphere, environment-mapped and
// rocking, with a shadow where a turned, farther depth-shaded copy of the knot
// comes out nearer than the knot itself.
#include <cstdint>

#include "common/int_rules.h"
#include "data/palette.h"
#include "driver/frame_clock.h"
#include "meshes/objects.h"
#include "render3d/geometry.h"
#include "render3d/mapped_mesh.h"
#include "render3d/normals.h"
#include "render3d/shaded_mesh.h"
#include "scenes/object_scene.h"
#include "scenes/object_scene_rules.h"
#include "scenes/pose.h"
#include "scenes/scenes.h"
#include "video/fade.h"
#include "video/screen.h"

namespace scenes {

namespace {

constexpr std::uint16_t normalLength = 60;
constexpr unsigned projectionShift = 8;
constexpr std::int16_t axisUpright = 768;
constexpr std::int16_t viewerDistance = 1200;  // inside the sphere, the knot before it
constexpr std::int32_t nearestDepth = 200;
constexpr int spinPerRefresh = 2;

// The shadow caster: the knot turned a further eighth about x and sixteenth
// about y, and set farther away.
constexpr std::int16_t casterTurnX = 128;
constexpr std::int16_t casterTurnY = 64;
constexpr std::int16_t casterDistance = 200;

constexpr std::uint16_t knotWindow = 32768;  // atlas row 128, column 0
constexpr std::uint16_t sphereWindow = 0;    // atlas row 0, column 0
constexpr std::uint8_t environmentMap = 0;
constexpr std::uint8_t noBias = 0;

void drawKnotShaded(std::int16_t angleX, std::int16_t angleY, std::int16_t dz) {
    // The shaded renderer takes its offsets as unsigned 16-bit values.
    render3d::drawShadedMesh(
        render3d::modelVertices.data(), render3d::meshFaces.data(), meshes::knotVertexCount,
        meshes::knotFaceCount, angleX, angleY, poseAngleZ, static_cast<std::uint16_t>(poseOffsetX),
        static_cast<std::uint16_t>(poseOffsetY), static_cast<std::uint16_t>(dz));
}

}  // namespace

void runTwinObjectScene() {
    using driver::frameDelta;
    using driver::songPosition;
    using driver::songRow;
    using render3d::meshFaceCount;
    using render3d::meshVertexCount;

    render3d::meshVertexCount = 0;
    render3d::meshFaceCount = 0;
    // The knot first: the shaded copies draw vertices and faces from 1 on only.
    meshes::buildTwinKnot();
    meshes::buildTwinSphere();
    computeObjectNormals(normalLength);
    render3d::faceAttrTotal = 0;
    render3d::assignFaceAttrs(knotWindow, meshes::knotFaceCount, environmentMap, noBias);
    render3d::assignFaceAttrs(sphereWindow, meshes::sphereFaceCount, environmentMap, noBias);

    brightenPalette(video::auxPalette, data::basePalette);
    buildRemapTable();

    poseAngleX = axisUpright;
    poseAngleY = 0;
    poseAngleZ = 0;
    poseOffsetX = 0;
    poseOffsetY = 0;
    poseOffsetZ = viewerDistance;
    render3d::depthLimit = nearestDepth;
    video::fadeLevel = video::levelNone;
    std::uint16_t twinPhase = 0;
    driver::waitFrame();

    video::Block& picture = *video::workBufferA;
    video::Block& mask = *video::workBufferB;
    for (;;) {
        driver::waitFrame();
        if (songPosition < twinFadeInEnd) video::raiseLevel(video::fadeLevel);
        if (songPosition == twinLastPosition && songRow >= twinFadeOutRow) {
            video::lowerLevel(video::fadeLevel);
        }
        video::scalePalette(video::workPalette, video::auxPalette, video::fadeLevel,
                            video::keepColourZero);
        video::setPalette(video::workPalette);

        twinPhase = static_cast<std::uint16_t>((twinPhase + frameDelta) & render3d::angleMask);
        poseAngleY = common::wrapS16(poseAngleY + spinPerRefresh * frameDelta);
        poseAngleZ = twinRock(twinPhase);

        video::clearBuffer(picture, video::screenBytes);
        video::clearBuffer(mask, video::screenBytes);
        // The knot as the mapped picture will show it, then the caster over the
        // other buffer; comparing the two depth images gives the shadow.
        video::renderTarget = &mask;
        drawKnotShaded(poseAngleX, poseAngleY, poseOffsetZ);
        video::renderTarget = &picture;
        drawKnotShaded(common::wrapS16(poseAngleX + casterTurnX),
                       common::wrapS16(poseAngleY + casterTurnY),
                       common::wrapS16(poseOffsetZ + casterDistance));
        makeOverlapMask(mask, picture);

        video::clearBuffer(picture, video::screenBytes);
        render3d::drawMappedMesh(render3d::modelVertices.data(), render3d::meshFaces.data(),
                                 render3d::modelNormals.data(), meshVertexCount, meshFaceCount,
                                 projectionShift, poseAngleX, poseAngleY, poseAngleZ, poseOffsetX,
                                 poseOffsetY, poseOffsetZ);
        darkenMasked(picture, mask);
        video::presentBuffer(picture);

        if (songPosition > twinLastPosition) return;
    }
}

}  // namespace scenes
