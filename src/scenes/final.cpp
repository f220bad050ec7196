// The final scene: the box seen from inside, tumbling about two axes, the cross
// spinning about the axle and sliding along it, rocking from position 16, and
// picture and music fading out together row by row during position 17.
#include <array>
#include <cstddef>
#include <cstdint>

#include "common/int_rules.h"
#include "data/palette.h"
#include "driver/frame_clock.h"
#include "effects/atlas.h"
#include "meshes/objects.h"
#include "music/music.h"
#include "render3d/geometry.h"
#include "scenes/object_scene.h"
#include "scenes/object_scene_rules.h"
#include "scenes/pose.h"
#include "scenes/scenes.h"
#include "video/fade.h"
#include "video/screen.h"

namespace scenes {

namespace {

using render3d::Vec3;

constexpr std::uint16_t normalLength = 64;
constexpr unsigned projectionShift = 7;     // a wider view than the other scenes: we are inside
constexpr std::int16_t startAngleX = 1024;  // a whole turn, the same as 0
constexpr std::int16_t startAngleY = 346;
constexpr std::int16_t viewerDistance = 2500;  // the walls are 3720..3750 from the centre
constexpr std::int32_t nearestDepth = 280;
constexpr std::uint16_t crossStart = 517;
constexpr std::uint16_t liftStart = 188;
constexpr int crossStepPerRefresh = 2;
constexpr std::uint16_t panelCopies = 6;

using render3d::environmentMap;
using render3d::planarMap;
constexpr std::uint8_t behindAll = 8;  // the walls sort behind anything at their depth

constexpr AttrRun hubRun{170, effects::quadrantBase1, planarMap, 0};
constexpr AttrRun panelRun{32, effects::quadrantBase0, planarMap, behindAll};
constexpr AttrRun braceRun{72, effects::quadrantBase1, environmentMap, 0};
constexpr AttrRun crossRun{360, effects::quadrantBase1, planarMap, 0};
constexpr AttrRun axleRun{400, effects::quadrantBase1, environmentMap, 0};
constexpr AttrRun postRun{280, effects::quadrantBase1, environmentMap, 0};
constexpr AttrRun barRun{128, effects::quadrantBase1, environmentMap, 0};

// The 26 runs in the order the builder made the faces.
constexpr std::array<AttrRun, 26> attrRuns{
    {hubRun,   panelRun, panelRun, panelRun, panelRun, panelRun, panelRun, hubRun,  braceRun,
     braceRun, braceRun, braceRun, crossRun, axleRun,  postRun,  postRun,  postRun, postRun,
     barRun,   barRun,   barRun,   barRun,   barRun,   barRun,   barRun,   barRun}};
static_assert(followsFaceLayout(attrRuns, meshes::finalFaceRuns));

constexpr meshes::Run cross = meshes::finalCrossVertices;
constexpr meshes::Run firstPanel = meshes::finalFirstPanelVertices;

// The cross as built; each pass turns and slides a fresh copy.
std::array<Vec3, cross.count> crossRest{};

// Every panel takes the first panel's layout, measured in that panel's own plane.
void setPanelMapCoords() {
    for (std::size_t k = 0; k < firstPanel.count; ++k) {
        const MapCoord m = panelMapCoord(render3d::modelVertices[firstPanel.first - 1 + k]);
        for (std::size_t p = 0; p < panelCopies; ++p) {
            Vec3& coords =
                render3d::vertexMapCoords[firstPanel.first - 1 + k + firstPanel.count * p];
            coords.x = m.u;
            coords.y = m.v;
        }
    }
}

// Turns the rest copy about the axle, then slides it down the axle by lift.
void placeCross(std::uint16_t crossAngle, std::int32_t lift) {
    turnPiece(crossRest.data(), cross, static_cast<std::int16_t>(crossAngle));
    Vec3* placed = render3d::modelVertices.data() + (cross.first - 1);
    for (std::size_t i = 0; i < cross.count; ++i) placed[i].z = common::sub32(placed[i].z, lift);
}

// Fades in until position 16; during position 17 picture and music follow the
// row down to nothing; black from position 18.
void stepFinalPalette(const driver::Refresh& now) {
    if (now.position < finalFadeInEnd) video::raiseLevel(video::fadeLevel, now.delta);
    if (now.position == finalFadePosition) {
        video::fadeLevel = finalFadeLevelOfRow(now.row);
        music::setMasterVolume(finalVolumeOfLevel(video::fadeLevel));
    }
    if (now.position == finalEndPosition) video::fadeLevel = video::levelNone;
    // All 256 colours: the last frame is black whatever colour 0 held.
    video::scalePalette(video::workPalette, data::basePalette, video::fadeLevel, video::allColours);
    video::setPalette(video::workPalette);
}

}  // namespace

void setUpFinalObject() {
    buildObject(meshes::buildFinalObject, normalLength, attrRuns);
    setMapCoords(finalMapCoord);
    setPanelMapCoords();
}

void runFinalScene() {
    setUpFinalObject();

    pose = {startAngleX, startAngleY, 0, 0, 0, viewerDistance};
    render3d::depthLimit = nearestDepth;
    Rocking rocking{finalRockMax, finalRock};
    std::uint16_t crossAngle = crossStart;
    std::uint16_t liftPhase = liftStart;
    savePiece(cross, crossRest.data());
    video::renderTarget = video::workBufferA;
    video::fadeLevel = video::levelNone;
    driver::waitFrame();

    for (;;) {
        const driver::Refresh now = driver::waitFrame();
        stepFinalPalette(now);
        crossAngle = render3d::advanceAngle(crossAngle, crossStepPerRefresh * now.delta);
        liftPhase = render3d::advanceAngle(liftPhase, crossStepPerRefresh * now.delta);
        pose.angleX = common::wrapS16(pose.angleX + now.delta);
        pose.angleY = common::wrapS16(pose.angleY + now.delta);
        if (now.position >= finalRockPosition) pose.angleZ = rocking.step(now.delta);

        // The cross is placed afresh from its rest copy for each picture drawn.
        if (driver::drawing) {
            placeCross(crossAngle, crossLift(liftPhase));
            video::clearBuffer(*video::workBufferA, video::screenBytes);
            drawObject(projectionShift);
            video::presentBuffer(*video::workBufferA);
        }

        if (now.position > finalFadePosition) break;
    }

    video::clearVideoMemory();
}

}  // namespace scenes
