// The greetings scene: the large environment-mapped object spinning upright,
// swinging nearer and farther, its inner and outer coils turning against each
// other, with the sixteen greeted names one per four song rows during position 4.
#include <array>
#include <cstdint>

#include "common/int_rules.h"
#include "data/font.h"
#include "data/palette.h"
#include "driver/frame_clock.h"
#include "effects/atlas.h"
#include "meshes/objects.h"
#include "render3d/geometry.h"
#include "scenes/object_scene.h"
#include "scenes/object_scene_rules.h"
#include "scenes/pose.h"
#include "scenes/scene_fade.h"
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

using render3d::environmentMap;
using render3d::planarMap;

// The attribute runs, in the order the builder made the faces.
constexpr std::array<AttrRun, 12> attrRuns{{
    {210, effects::quadrantBase1, planarMap, 4},       // hub
    {380, effects::quadrantBase2, environmentMap, 1},  // coil 1
    {380, effects::quadrantBase2, environmentMap, 1},  // coil 2
    {80, effects::quadrantBase1, planarMap, 4},        // cap
    {380, effects::quadrantBase2, environmentMap, 1},  // coil 3
    {190, effects::quadrantBase0, planarMap, 8},       // first plate
    {190, effects::quadrantBase0, planarMap, 8},       // second plate
    {160, effects::quadrantBase2, environmentMap, 1},  // four pegs
    {160, effects::quadrantBase2, environmentMap, 1},
    {160, effects::quadrantBase2, environmentMap, 1},
    {160, effects::quadrantBase2, environmentMap, 1},
    {120, effects::quadrantBase0, planarMap, 1},  // rim
}};
static_assert(followsFaceLayout(attrRuns, meshes::greetingsFaceRuns));

// Coils 1 and 3 as built; each pass turns a fresh copy so rounding never accumulates.
std::array<Vec3, meshes::greetCoil1Vertices.count> coilRest1{};
std::array<Vec3, meshes::greetCoil3Vertices.count> coilRest3{};

// Fades in before the rocking begins and out from row 31 of the last position.
void stepGreetingsPalette(const driver::Refresh& now) {
    stepSceneFade(now, greetingsFadeInEnd, greetingsLastPosition, greetingsFadeOutRow);
    video::setPalette(video::workPalette);
}

// The name of the song's row during the names position, at a pixel row drawn
// afresh whenever the name changes.
struct NameShown {
    int greeting = noGreeting;
    std::uint16_t row = 0;
};

void drawGreetingName(NameShown& shown, const driver::Refresh& now) {
    if (now.position != greetingsNamesPosition) return;
    const std::uint16_t g = greetingOfRow(now.row);
    if (g != shown.greeting) {
        shown.greeting = g;
        shown.row = static_cast<std::uint16_t>(randomBelow(greetingRowChoices));
    }
    if (!driver::drawing) return;
    text::drawText(data::greetingsTable[g],
                   static_cast<std::uint16_t>(shown.row * video::screenWidth), text::centredFlag);
}

}  // namespace

void setUpGreetingsObject() {
    buildObject(meshes::buildGreetingsObject, normalLength, attrRuns);
    setMapCoords(greetingsMapCoord);
}

void runGreetingsScene() {
    setUpGreetingsObject();
    // The title left the screen cleared: this keeps it black until the first pass.
    video::setPalette(data::basePalette);
    savePiece(meshes::greetCoil1Vertices, coilRest1.data());
    savePiece(meshes::greetCoil3Vertices, coilRest3.data());

    video::renderTarget = video::workBufferA;
    pose = {axisUpright, 0, 0, 0, 0, 0};
    render3d::depthLimit = 0;

    std::uint16_t spinAngle = spinStart;
    video::fadeLevel = video::levelNone;
    Rocking rocking{greetingsRockMax, greetingsRock};
    NameShown name;

    // Each pass moves by the refresh of the wait in the middle of the pass before.
    driver::Refresh now = driver::waitFrame();
    // The set-up's refreshes are absorbed: the first pass moves by one, however long it took.
    now.delta = 1;

    for (;;) {
        spinAngle = render3d::advanceAngle(spinAngle, now.delta);
        pose.angleY = common::wrapS16(pose.angleY + now.delta);
        pose.dz = greetingsDistance(spinAngle);
        if (now.position >= greetingsRockPosition) pose.angleZ = rocking.step(now.delta);
        stepGreetingsPalette(now);

        // The coils are turned afresh from their rest copies for each picture drawn.
        if (driver::drawing) {
            const auto coilAngle = static_cast<std::int16_t>(coilTurnsPerSpin * spinAngle);
            turnPiece(coilRest1.data(), meshes::greetCoil1Vertices, coilAngle);
            turnPiece(coilRest3.data(), meshes::greetCoil3Vertices,
                      static_cast<std::int16_t>(-coilAngle));
            video::clearBuffer(*video::workBufferA, video::screenBytes);
            drawObject(projectionShift);
        }
        // faithful: the wait falls between the object and the text, so the song the
        // names follow is a refresh newer than the one the object's fades saw.
        now = driver::waitFrame();
        drawGreetingName(name, now);
        if (driver::drawing) video::presentBuffer(*video::workBufferA);

        if ((now.position == greetingsLastPosition && now.row >= greetingsEndRow) ||
            now.position > greetingsLastPosition) {
            return;
        }
    }
}

}  // namespace scenes
