// The final scene: the box seen from inside, tumbling about two axes, the cross
// spinning about the axle and sliding along it, rocking from position 16, and
// picture and music fading out together row by row during position 17.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "common/int_rules.h"
#include "data/palette.h"
#include "driver/frame_clock.h"
#include "meshes/objects.h"
#include "music/music.h"
#include "render3d/geometry.h"
#include "render3d/mapped_mesh.h"
#include "render3d/normals.h"
#include "render3d/transform.h"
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

constexpr std::uint16_t windowTopLeft = 0;
constexpr std::uint16_t windowTopRight = 128;
constexpr std::uint8_t planarMap = 1;
constexpr std::uint8_t environmentMap = 0;
constexpr std::uint8_t behindAll = 8;  // the walls sort behind anything at their depth

struct AttrRun {
    std::int16_t count;
    std::uint16_t textureOrigin;
    std::uint8_t mapMode;
    std::uint8_t depthBias;
};
constexpr AttrRun hubRun{170, windowTopRight, planarMap, 0};
constexpr AttrRun panelRun{32, windowTopLeft, planarMap, behindAll};
constexpr AttrRun braceRun{72, windowTopRight, environmentMap, 0};
constexpr AttrRun crossRun{360, windowTopRight, planarMap, 0};
constexpr AttrRun axleRun{400, windowTopRight, environmentMap, 0};
constexpr AttrRun postRun{280, windowTopRight, environmentMap, 0};
constexpr AttrRun barRun{128, windowTopRight, environmentMap, 0};

// The 26 runs in the order the builder made the faces.
constexpr std::array<AttrRun, 26> attrRuns{
    {hubRun,   panelRun, panelRun, panelRun, panelRun, panelRun, panelRun, hubRun,  braceRun,
     braceRun, braceRun, braceRun, crossRun, axleRun,  postRun,  postRun,  postRun, postRun,
     barRun,   barRun,   barRun,   barRun,   barRun,   barRun,   barRun,   barRun}};

// The runs must follow the builder's face layout exactly, run for run.
constexpr bool followsFaceLayout() {
    if (attrRuns.size() != meshes::finalFaceRuns.size()) return false;
    for (std::size_t i = 0; i < attrRuns.size(); ++i) {
        if (attrRuns[i].count != meshes::finalFaceRuns[i].count) return false;
    }
    return true;
}
static_assert(followsFaceLayout());

constexpr meshes::Run cross = meshes::finalCrossVertices;
constexpr meshes::Run firstPanel = meshes::finalFirstPanelVertices;

// The cross as built; each pass turns and slides a fresh copy.
std::array<Vec3, cross.count> crossRest{};

void setMapCoords() {
    for (std::size_t n = 0; n < render3d::meshVertexCount; ++n) {
        const MapCoord m = finalMapCoord(render3d::modelVertices[n]);
        render3d::vertexMapCoords[n].x = m.u;
        render3d::vertexMapCoords[n].y = m.v;
    }
    // Every panel takes the first panel's layout, measured in that panel's own plane.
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

}  // namespace

void runFinalScene() {
    using driver::frameDelta;
    using driver::songPosition;
    using driver::songRow;
    using render3d::meshFaceCount;
    using render3d::meshVertexCount;

    render3d::meshVertexCount = 0;
    render3d::meshFaceCount = 0;
    meshes::buildFinalObject();
    computeObjectNormals(normalLength);
    setMapCoords();
    render3d::faceAttrTotal = 0;
    for (const AttrRun& run : attrRuns) {
        render3d::assignFaceAttrs(run.textureOrigin, run.count, run.mapMode, run.depthBias);
    }

    poseAngleX = startAngleX;
    poseAngleY = startAngleY;
    poseAngleZ = 0;
    poseOffsetX = 0;
    poseOffsetY = 0;
    poseOffsetZ = viewerDistance;
    render3d::depthLimit = nearestDepth;
    std::uint16_t wobblePhase = 0;
    std::int16_t wobbleAmplitude = 0;
    std::uint16_t crossAngle = crossStart;
    std::uint16_t liftPhase = liftStart;
    std::copy_n(render3d::modelVertices.begin() + (cross.first - 1), cross.count,
                crossRest.begin());
    video::renderTarget = video::workBufferA;
    video::fadeLevel = video::levelNone;
    driver::waitFrame();

    for (;;) {
        driver::waitFrame();
        if (songPosition < finalFadeInEnd) video::raiseLevel(video::fadeLevel);
        if (songPosition == finalFadePosition) {
            video::fadeLevel = finalFadeLevelOfRow(songRow);
            music::setMasterVolume(finalVolumeOfLevel(video::fadeLevel));
        }
        if (songPosition == finalEndPosition) video::fadeLevel = video::levelNone;
        // All 256 colours: the last frame is black whatever colour 0 held.
        video::scalePalette(video::workPalette, data::basePalette, video::fadeLevel,
                            video::allColours);
        video::setPalette(video::workPalette);

        crossAngle = static_cast<std::uint16_t>((crossAngle + crossStepPerRefresh * frameDelta) &
                                                render3d::angleMask);
        liftPhase = static_cast<std::uint16_t>((liftPhase + crossStepPerRefresh * frameDelta) &
                                               render3d::angleMask);
        poseAngleX = common::wrapS16(poseAngleX + frameDelta);
        poseAngleY = common::wrapS16(poseAngleY + frameDelta);
        if (songPosition >= finalRockPosition) {
            wobblePhase =
                static_cast<std::uint16_t>((wobblePhase + frameDelta) & render3d::angleMask);
            wobbleAmplitude = stepWobbleAmplitude(wobbleAmplitude, frameDelta, finalRockMax);
            poseAngleZ = finalRock(wobblePhase, wobbleAmplitude);
        }

        video::clearBuffer(*video::workBufferA, video::screenBytes);
        placeCross(crossAngle, crossLift(liftPhase));
        render3d::drawMappedMesh(render3d::modelVertices.data(), render3d::meshFaces.data(),
                                 render3d::modelNormals.data(), meshVertexCount, meshFaceCount,
                                 projectionShift, poseAngleX, poseAngleY, poseAngleZ, 0, 0,
                                 poseOffsetZ);
        video::presentBuffer(*video::workBufferA);

        if (songPosition > finalFadePosition) break;
    }

    video::clearVideoMemory();
}

}  // namespace scenes
