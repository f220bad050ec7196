// The twin-object scene: the knot inside the sphere, environment-mapped and
// rocking, with a shadow where a turned, farther depth-shaded copy of the knot
// comes out nearer than the knot itself.
#include <array>
#include <cstdint>

#include "common/int_rules.h"
#include "data/palette.h"
#include "driver/frame_clock.h"
#include "effects/atlas.h"
#include "meshes/objects.h"
#include "render3d/geometry.h"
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

constexpr std::uint8_t noBias = 0;

// The knot first: the shaded copies draw vertices and faces from 1 on only.
void buildKnotInSphere() {
    meshes::buildTwinKnot();
    meshes::buildTwinSphere();
}

constexpr std::array<AttrRun, 2> attrRuns{{
    {meshes::knotFaceCount, effects::quadrantBase2, render3d::environmentMap, noBias},
    {meshes::sphereFaceCount, effects::quadrantBase0, render3d::environmentMap, noBias},
}};

void drawKnotShaded(const render3d::Pose& at) {
    render3d::drawShadedMesh(render3d::modelVertices.data(), render3d::meshFaces.data(),
                             meshes::knotVertexCount, meshes::knotFaceCount, at);
}

// Fades in until position 9 and out from row 41 of the last position, over the
// brightened palette.
void stepTwinPalette(const driver::Refresh& now) {
    if (now.position < twinFadeInEnd) video::raiseLevel(video::fadeLevel, now.delta);
    if (now.position == twinLastPosition && now.row >= twinFadeOutRow) {
        video::lowerLevel(video::fadeLevel, now.delta);
    }
    video::scalePalette(video::workPalette, video::auxPalette, video::fadeLevel,
                        video::keepColourZero);
    video::setPalette(video::workPalette);
}

// The knot in the sphere with its shadow, presented.
void drawTwinPicture(video::Block& picture, video::Block& mask) {
    video::clearBuffer(picture, video::screenBytes);
    video::clearBuffer(mask, video::screenBytes);
    // The knot as the mapped picture will show it, then the caster over the
    // other buffer; comparing the two depth images gives the shadow.
    video::renderTarget = &mask;
    drawKnotShaded(pose);
    render3d::Pose caster = pose;
    caster.angleX = common::wrapS16(pose.angleX + casterTurnX);
    caster.angleY = common::wrapS16(pose.angleY + casterTurnY);
    caster.dz = common::wrapS16(pose.dz + casterDistance);
    video::renderTarget = &picture;
    drawKnotShaded(caster);
    makeOverlapMask(mask, picture);

    video::clearBuffer(picture, video::screenBytes);
    drawObject(projectionShift);
    darkenMasked(picture, mask);
    video::presentBuffer(picture);
}

}  // namespace

void setUpTwinObjects() {
    buildObject(buildKnotInSphere, normalLength, attrRuns);
}

void runTwinObjectScene() {
    setUpTwinObjects();
    brightenPalette(video::auxPalette, data::basePalette);
    buildRemapTable();

    pose = {axisUpright, 0, 0, 0, 0, viewerDistance};
    render3d::depthLimit = nearestDepth;
    video::fadeLevel = video::levelNone;
    std::uint16_t twinPhase = 0;
    driver::waitFrame();

    video::Block& picture = *video::workBufferA;
    video::Block& mask = *video::workBufferB;
    for (;;) {
        const driver::Refresh now = driver::waitFrame();
        stepTwinPalette(now);
        twinPhase = render3d::advanceAngle(twinPhase, now.delta);
        pose.angleY = common::wrapS16(pose.angleY + spinPerRefresh * now.delta);
        pose.angleZ = twinRock(twinPhase);

        if (driver::drawing) drawTwinPicture(picture, mask);
        if (now.position > twinLastPosition) return;
    }
}

}  // namespace scenes
