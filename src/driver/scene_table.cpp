// The one list of the scenes.
#include "driver/scene_table.h"

#include "driver/frame_clock.h"
#include "driver/seek.h"
#include "render3d/geometry.h"
#include "scenes/lookup_scene_rules.h"
#include "scenes/object_scene_rules.h"
#include "scenes/scenes.h"

namespace driver {

const std::array<SceneEntry, sceneCount> sceneTable = {{
    {1, "title", scenes::runTitleScene, {0, 0}},
    {2, "greetings", scenes::runGreetingsScene, {2, 0}},
    {3, "first tunnel", scenes::runFirstTunnelScene, {5, 60}},
    {4, "twin objects", scenes::runTwinObjectScene, {8, 0}},
    {5, "second tunnel", scenes::runSecondTunnelScene, {12, 0}},
    {6, "final", scenes::runFinalScene, {14, 0}},
}};

// Points come from the scenes' own timing constants, so a retimed fade moves its mark too. Row 32
// is half of a 64-row position.
const std::array<Cue, 14> cues = {{
    {{scenes::titleCreditPosition, 0}, "credits"},
    {{scenes::titleCreditPosition, scenes::titleFadeRow}, "title fades out"},
    {{scenes::greetingsNamesPosition, 0}, "greetings"},
    {{scenes::greetingsLastPosition, scenes::greetingsFadeOutRow}, "greetings fade out"},
    {{scenes::firstTunnelFlashPosition, 0}, "flash"},
    {{scenes::firstTunnelFlashPosition, scenes::tunnelFadeOutRow}, "tunnel fades out"},
    {{scenes::twinFadeInEnd, 0}, "full light"},
    {{scenes::twinLastPosition, scenes::twinFadeOutRow}, "twins fade out"},
    {{scenes::secondTunnelFlashPosition, 0}, "flash"},
    {{scenes::secondTunnelFlashPosition, scenes::tunnelFadeOutRow}, "tunnel fades out"},
    {{scenes::finalRockPosition, 0}, "rocking"},
    {{scenes::finalFadePosition, 0}, "picture and music fade"},
    {{scenes::finalFadePosition, 32}, "half way"},
    {{scenes::finalEndPosition, 0}, "the end"},
}};

const SceneEntry& scene(int n) {
    // n is not checked; it must be 1..6, as 0 would wrap to a huge index.
    return sceneTable[static_cast<std::size_t>(n - 1)];
}

void playScene(int n) {
    // Made again when a seek begins the greetings anew, it is the same: no scene reads
    // what another left in the buffers.
    if (n == 2) render3d::initGeometry();
    enterScene(n);
    // Must precede run: it saves the state a later seek restores, before the scene changes it.
    sceneBegins(n);
    scene(n).run();
}

}  // namespace driver
