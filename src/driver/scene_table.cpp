// The one list of the scenes.
#include "driver/scene_table.h"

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

const SceneEntry& scene(int n) {
    return sceneTable[static_cast<std::size_t>(n - 1)];
}

}  // namespace driver
