// Set-up, the scene sequence and shutdown, in their fixed order: each step is
// the place where one subsystem attaches.
#include "driver/demo.h"

#include "data/song.h"
#include "driver/frame_clock.h"
#include "driver/frame_stats.h"
#include "effects/atlas.h"
#include "effects/polar_tables.h"
#include "platform/offline/fast_forward.h"
#include "render3d/geometry.h"
#include "scenes/scenes.h"
#include "video/screen.h"

namespace driver {

std::uint16_t retraceSync = 0;
music::ModuleHandle moduleHandle = 0;
int startScene = 1;

namespace {
constexpr int setupVolume = 48;  // three quarters of the full 64
constexpr int songChannels = 8;
constexpr int centrePanning = 0;
}  // namespace

void setupDemo() {
    video::workPalette.fill(0);
    video::auxPalette.fill(0);
    video::workBufferA = video::allocateBlock();
    video::atlasBuffer = video::allocateBlock();
    video::workBufferB = video::allocateBlock();
    effects::buildTextureAtlas();
    effects::buildTitleWarpTables();
    video::openDisplay();
    retraceSync = music::measureRetraceSync();
    // The player loads from memory, so the song never touches the file system.
    music::initMusic();
    moduleHandle = music::loadModule(data::songData);
    music::playModule(moduleHandle);
    music::setMasterVolume(setupVolume);
    for (int channel = 0; channel < songChannels; ++channel) {
        music::setChannelPanning(channel, centrePanning);
    }
    music::startRetraceTimer(retraceSync, onRetrace);
}

void shutdownDemo() {
    music::stopServices();
    video::releaseBlock(video::workBufferA);
    video::releaseBlock(video::atlasBuffer);
    video::workBufferA = nullptr;
    video::atlasBuffer = nullptr;
}

int runDemo(int firstScene, platform::FastForward* fastForward) {
    startScene = firstScene;
    // Before each scene: the scene being seen from takes over the real services
    // here, before its own set-up, just as it would follow its predecessor.
    auto begin = [&](int scene) {
        currentScene = scene;
        if (scene == firstScene && fastForward != nullptr) fastForward->handOver();
    };
    setupDemo();
    begin(1);
    scenes::runTitleScene();
    render3d::initGeometry();
    begin(2);
    scenes::runGreetingsScene();
    begin(3);
    scenes::runFirstTunnelScene();
    begin(4);
    scenes::runTwinObjectScene();
    begin(5);
    scenes::runSecondTunnelScene();
    begin(6);
    scenes::runFinalScene();
    render3d::freeGeometry();
    shutdownDemo();
    printFrameStats(stderr, firstScene);
    return video::displayExitCode();
}

}  // namespace driver
