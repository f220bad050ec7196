// Set-up, the scene sequence and shutdown, in their fixed order: each step is
// the place where one subsystem attaches.
#include "driver/demo.h"

#include <cstdio>
#include <string>

#include "data/song.h"
#include "driver/frame_clock.h"
#include "driver/frame_stats.h"
#include "driver/level_survey.h"
#include "driver/run_state.h"
#include "driver/scene_table.h"
#include "driver/seek.h"
#include "driver/services.h"
#include "effects/atlas.h"
#include "effects/polar_tables.h"
#include "render3d/geometry.h"
#include "scenes/object_scene_rules.h"
#include "video/screen.h"

namespace driver {

std::uint16_t retraceSync = 0;
music::ModuleHandle moduleHandle = 0;

namespace {
constexpr int setupVolume = 48;  // three quarters of the full 64
constexpr int songChannels = 8;
constexpr int centrePanning = 0;
// The song is rendered ahead to a little past the run's end (2 s), so a live device
// that reads ahead as the run ends never waits for it.
constexpr std::uint64_t renderedPastEnd = 140;
// The refresh a whole run ends on, as the song is timed (18 positions of 64 rows of
// 80 ms at 70.0863 Hz); the song itself says so exactly once it is rendered.
constexpr std::uint64_t expectedRunRefreshes = 6461;
// A service that could not be opened, as every other failure of the run.
constexpr int serviceFailureExitCode = 1;
// A work block that could not be allocated: the runtime's heap overflow error.
constexpr int outOfMemoryExitCode = 203;

// The state as the process began, put back before every run.
StateSnapshot processStart;
bool processStartSaved = false;

// The music's volume per refresh: the final scene's fade of position 17.
int songVolume(std::uint16_t position, std::uint16_t row) {
    return scenes::finalMusicVolume(position, row);
}

// The scenes in order from the first until the run ends or a seek asks to begin again
// from a scene's start.
void playScenes() {
    int first = 1;
    for (;;) {
        try {
            for (int n = first; n <= sceneCount; ++n) playScene(n);
            return;
        } catch (const RunUnwind& unwind) {
            if (unwind.why == RunUnwind::Why::stop) return;
            surveyLevelsIfWanted();
            first = restoreForSeek(pendingSeek());
        }
    }
}
}  // namespace

namespace {

// What the scenes share from set-up on: the palettes cleared, the three work blocks, the
// atlas and the title's tables.
void setupSceneData() {
    video::workPalette.fill(0);
    video::auxPalette.fill(0);
    video::workBufferA = video::allocateBlock();
    video::atlasBuffer = video::allocateBlock();
    video::workBufferB = video::allocateBlock();
    effects::buildTextureAtlas();
    effects::buildTitleWarpTables();
}

// Set by prepareSongBeforeRun: the song is loaded and started, part of its tape rendered.
bool songPrepared = false;

// The embedded song loaded and started at the set-up volume with every channel centred;
// or the one prepared so, taken as it stands.
void startSong() {
    if (songPrepared) {
        songPrepared = false;
        return;
    }
    // The player loads from memory, so the song never touches the file system.
    moduleHandle = music::loadModule(data::songData);
    music::setVolumeSchedule(songVolume);
    music::playModule(moduleHandle);
    music::setMasterVolume(setupVolume);
    for (int channel = 0; channel < songChannels; ++channel) {
        music::setChannelPanning(channel, centrePanning);
    }
}

void releaseBlocks() {
    for (video::Block** block : {&video::workBufferA, &video::atlasBuffer, &video::workBufferB}) {
        video::releaseBlock(*block);
        *block = nullptr;
    }
}

// Every mutable piece of the demo's state put back as the process began, the clock
// with it.
void putBackProcessStart() {
    if (!processStartSaved) saveRunState(processStart);
    processStartSaved = true;
    restoreRunState(processStart);
    resetClock();
}

// Set by prepareSceneStartsBeforeRun: the next run keeps the starts it saved.
bool startsPreparedAhead = false;

}  // namespace

void setupDemo(bool holdPlayback, bool renderAhead) {
    setupSceneData();
    openDisplay();
    retraceSync = music::measureRetraceSync();
    music::initMusic();
    startSong();
    if (renderAhead) music::renderAhead(expectedRunRefreshes + renderedPastEnd);
    if (holdPlayback) music::holdPlayback();
    music::startRetraceTimer(retraceSync, onRetrace);
}

bool prepareSceneStartsBeforeRun() {
    putBackProcessStart();
    forgetSceneStates();
    bool saved = false;
    try {
        setupSceneData();
        startSong();
        // Every scene's start as a whole run reaches it, saved as it begins; the song's
        // tape is rendered on the way.
        replayScenesUnseen(1, sceneCount, 0);
        saved = savedSceneStart(sceneCount) != nullptr;
    } catch (const music::KitError&) {
    } catch (const video::BlockAllocationFailure&) {
    }
    if (!saved) forgetSceneStates();
    music::stopModule(moduleHandle);
    music::freeModule(moduleHandle);
    music::closeMusic();
    releaseBlocks();
    putBackProcessStart();
    startsPreparedAhead = saved;
    return saved;
}

bool prepareSongBeforeRun(std::uint64_t refresh) {
    try {
        if (!songPrepared) startSong();
        songPrepared = true;
        (void)music::songAt(refresh);
    } catch (const music::KitError&) {
        // The run loads it again, and fails as it would have.
        songPrepared = false;
        music::freeModule(moduleHandle);
    }
    return songPrepared;
}

int shutdownDemo() {
    const int exitCode = stopServices();
    video::releaseBlock(video::workBufferA);
    video::releaseBlock(video::atlasBuffer);
    video::workBufferA = nullptr;
    video::atlasBuffer = nullptr;
    return exitCode;
}

int runDemo(const RunSpan& span) {
    putBackProcessStart();
    if (!startsPreparedAhead) forgetSceneStates();
    startsPreparedAhead = false;
    offerLandmarks();
    endRunBefore(span.until);

    const bool later = span.from > 0 || span.fromScene > 1;
    // A service that fails to open or a block that cannot be allocated ends the run
    // here, not the process: what was opened is closed below and the failure's line
    // and code are the run's.
    std::string failure;
    int failureCode = serviceFailureExitCode;
    int firstShown = 1;
    try {
        setupDemo(later, span.renderAhead);
        const std::uint64_t from = span.fromScene > 1 ? sceneStart(span.fromScene) : span.from;
        // Begun later: the passes before it replay with drawing off, unseen and unheard.
        if (later) {
            // A viewer's run renders the whole tape first, where its seeks find the scenes'
            // starts; a recording renders only as far as it plays.
            if (span.renderAhead) renderSongLettingHostRun();
            beginReplay(0, clampToRun(from), true);
        }
        firstShown = later ? sceneAt(from) : 1;
        playScenes();
    } catch (const music::KitError& error) {
        failure = "MIDAS Error: " + error.message;
    } catch (const DisplayFailure& error) {
        failure = error.reason;
    } catch (const video::BlockAllocationFailure&) {
        failure = "Runtime error 203 at allocateBlock";
        failureCode = outOfMemoryExitCode;
    }
    render3d::freeGeometry();
    const int displayCode = shutdownDemo();
    // The process would return it at exit; a run that may be followed by another does.
    video::releaseBlock(video::workBufferB);
    video::workBufferB = nullptr;
    if (!failure.empty()) {
        std::fprintf(stderr, "vorla: %s\n", failure.c_str());
        return failureCode;
    }
    printFrameStats(stderr, firstShown);
    return displayCode;
}

}  // namespace driver
