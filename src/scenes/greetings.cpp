// The greetings scene: the large environment-mapped object spinning upright,
// swinging nearer and farther, its inner and outer coils turning against each
// other, with the sixteen greeted names one per four song rows during position 4.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "common/int_rules.h"
#include "data/font.h"
#include "data/palette.h"
#include "driver/frame_clock.h"
#include "meshes/objects.h"
#include "render3d/geometry.h"
#include "render3d/mapped_mesh.h"
#include "render3d/normals.h"
#include "render3d/transform.h"
#include "scenes/object_scene.h"
#include "scenes/object_scene_rules.h"
#include "scenes/pose.h"
#include "scenes/scenes.h"
#include "text/font.h"
#include "video/fade.h"
#include "video/screen.h"

namespace scenes {

namespace {

using render3d::Vec3;

constexpr std::uint16_t normalLength = 64;  // normals span half a 128-texel window
constexpr unsigned projectionShift = 8;
constexpr std::int16_t axisUpright = 768;  // three quarters of a turn stands the z axis up
constexpr std::uint16_t spinStart = 128;
constexpr int coilTurnsPerSpin = 4;  // the coils turn four times as fast as the swing
constexpr int noGreeting = -1;

// Texture windows of the atlas (row * 256 + column of the top-left texel).
constexpr std::uint16_t windowTopLeft = 0;
constexpr std::uint16_t windowTopRight = 128;
constexpr std::uint16_t windowBottomLeft = 32768;

constexpr std::uint8_t planarMap = 1;
constexpr std::uint8_t environmentMap = 0;

// The attribute runs, in the order the builder made the faces.
struct AttrRun {
    std::int16_t count;
    std::uint16_t textureOrigin;
    std::uint8_t mapMode;
    std::uint8_t depthBias;
};
constexpr std::array<AttrRun, 12> attrRuns{{
    {210, windowTopRight, planarMap, 4},         // hub
    {380, windowBottomLeft, environmentMap, 1},  // coil 1
    {380, windowBottomLeft, environmentMap, 1},  // coil 2
    {80, windowTopRight, planarMap, 4},          // cap
    {380, windowBottomLeft, environmentMap, 1},  // coil 3
    {190, windowTopLeft, planarMap, 8},          // first plate
    {190, windowTopLeft, planarMap, 8},          // second plate
    {160, windowBottomLeft, environmentMap, 1},  // four pegs
    {160, windowBottomLeft, environmentMap, 1},
    {160, windowBottomLeft, environmentMap, 1},
    {160, windowBottomLeft, environmentMap, 1},
    {120, windowTopLeft, planarMap, 1},  // rim
}};

// The runs must follow the builder's face layout exactly, run for run.
constexpr bool followsFaceLayout() {
    if (attrRuns.size() != meshes::greetingsFaceRuns.size()) return false;
    for (std::size_t i = 0; i < attrRuns.size(); ++i) {
        if (attrRuns[i].count != meshes::greetingsFaceRuns[i].count) return false;
    }
    return true;
}
static_assert(followsFaceLayout());

// Coils 1 and 3 as built; each pass turns a fresh copy so rounding never accumulates.
std::array<Vec3, meshes::greetCoil1Vertices.count> coilRest1{};
std::array<Vec3, meshes::greetCoil3Vertices.count> coilRest3{};

void saveCoil(const meshes::Run& run, Vec3* rest) {
    std::copy_n(render3d::modelVertices.begin() + (run.first - 1), run.count, rest);
}

}  // namespace

void runGreetingsScene() {
    using driver::frameDelta;
    using driver::songPosition;
    using driver::songRow;
    using render3d::meshFaceCount;
    using render3d::meshVertexCount;

    render3d::meshVertexCount = 0;
    render3d::meshFaceCount = 0;
    meshes::buildGreetingsObject();
    computeObjectNormals(normalLength);
    for (std::size_t n = 0; n < meshVertexCount; ++n) {
        const MapCoord m = greetingsMapCoord(render3d::modelVertices[n]);
        // z of the map coordinates is never read, so it is left as it is.
        render3d::vertexMapCoords[n].x = m.u;
        render3d::vertexMapCoords[n].y = m.v;
    }
    // The title left the screen cleared: this keeps it black until the first pass.
    video::setPalette(data::basePalette);

    render3d::faceAttrTotal = 0;
    for (const AttrRun& run : attrRuns) {
        render3d::assignFaceAttrs(run.textureOrigin, run.count, run.mapMode, run.depthBias);
    }
    saveCoil(meshes::greetCoil1Vertices, coilRest1.data());
    saveCoil(meshes::greetCoil3Vertices, coilRest3.data());

    video::renderTarget = video::workBufferA;
    poseAngleX = axisUpright;
    poseAngleY = 0;
    poseAngleZ = 0;
    poseOffsetX = 0;
    poseOffsetY = 0;
    render3d::depthLimit = 0;

    std::uint16_t spinAngle = spinStart;
    video::fadeLevel = video::levelNone;
    std::uint16_t wobblePhase = 0;
    std::int16_t wobbleAmplitude = 0;
    int lastGreeting = noGreeting;
    std::uint16_t greetingRow = 0;

    driver::waitFrame();
    // The set-up's refreshes are absorbed: the first pass moves by one, however long it took.
    driver::frameDelta = 1;

    for (;;) {
        spinAngle = static_cast<std::uint16_t>((spinAngle + frameDelta) & render3d::angleMask);
        poseAngleY = common::wrapS16(poseAngleY + frameDelta);
        poseOffsetZ = greetingsDistance(spinAngle);

        if (songPosition >= greetingsRockPosition) {
            wobblePhase =
                static_cast<std::uint16_t>((wobblePhase + frameDelta) & render3d::angleMask);
            wobbleAmplitude = stepWobbleAmplitude(wobbleAmplitude, frameDelta, greetingsRockMax);
            poseAngleZ = greetingsRock(wobblePhase, wobbleAmplitude);
        }
        if (songPosition < greetingsFadeInEnd) {
            video::raiseLevel(video::fadeLevel);
            video::scalePalette(video::workPalette, data::basePalette, video::fadeLevel,
                                video::keepColourZero);
        }
        if (songPosition == greetingsLastPosition && songRow >= greetingsFadeOutRow) {
            video::lowerLevel(video::fadeLevel);
            video::scalePalette(video::workPalette, data::basePalette, video::fadeLevel,
                                video::keepColourZero);
        }
        video::setPalette(video::workPalette);

        const auto coilAngle = static_cast<std::int16_t>(coilTurnsPerSpin * spinAngle);
        turnPiece(coilRest1.data(), meshes::greetCoil1Vertices, coilAngle);
        turnPiece(coilRest3.data(), meshes::greetCoil3Vertices,
                  static_cast<std::int16_t>(-coilAngle));

        video::clearBuffer(*video::workBufferA, video::screenBytes);
        render3d::drawMappedMesh(render3d::modelVertices.data(), render3d::meshFaces.data(),
                                 render3d::modelNormals.data(), meshVertexCount, meshFaceCount,
                                 projectionShift, poseAngleX, poseAngleY, poseAngleZ, 0, 0,
                                 poseOffsetZ);
        // faithful: the wait falls between the object and the text, so the song the
        // names follow is a refresh newer than the one the object's fades saw.
        driver::waitFrame();

        if (songPosition == greetingsNamesPosition) {
            const std::uint16_t g = greetingOfRow(songRow);
            if (g != lastGreeting) {
                lastGreeting = g;
                greetingRow = static_cast<std::uint16_t>(randomBelow(greetingRowChoices));
            }
            text::drawText(data::greetingsTable[g],
                           static_cast<std::uint16_t>(greetingRow * video::screenWidth),
                           text::centredFlag);
        }
        video::presentBuffer(*video::workBufferA);

        if ((songPosition == greetingsLastPosition && songRow >= greetingsEndRow) ||
            songPosition > greetingsLastPosition) {
            return;
        }
    }
}

}  // namespace scenes
