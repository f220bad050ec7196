// The frame clock: the refresh counter shared with the timer, the wait that
// every scene pass begins with, and the replay through which a seek reaches
// any refresh of a whole run.
#include "driver/frame_clock.h"

#include <algorithm>
#include <chrono>
#include <limits>

#include "driver/frame_stats.h"
#include "driver/moment.h"
#include "driver/scene_table.h"
#include "driver/seek.h"
#include "effects/lookup_tap.h"
#include "music/music.h"
#include "render3d/mesh_tap.h"
#include "video/display_tap.h"
#include "video/screen.h"

namespace driver {

std::atomic<std::uint16_t> tickCount{0};
bool drawing = true;

namespace {

// The refresh the latest wait returned; every wait rewrites all of it but the scene.
Refresh latest{0, 0, 0, 0, 0};

// A seek under way: the passes replay on the whole run's clock, one refresh
// per wait, until the target, where the machine's services take over again.
struct Replay {
    bool active = false;
    std::uint64_t next = 0;    // the refresh the next wait returns
    std::uint64_t target = 0;  // the refresh shown when it ends
    bool runStart = false;     // the run's own, to where it begins: the host may run meanwhile
};
Replay replay;
// The replay under way catches the run up with the music heard: the music plays on and
// the clock goes on ticking, where a seek starts both again at its target.
bool catchingUp = false;
bool seekAsked = false;
std::uint64_t seekTarget = 0;
std::uint64_t endBefore = 0;  // 0: the run goes to its end
bool shownAny = false;        // a refresh has been shown since the run began

std::chrono::steady_clock::time_point passBegan{};  // as the latest refresh was taken

// True when the pass now ending has left most of its refresh idle and the next has not come.
bool passLeftRefreshIdle() {
    return tickCount.load() == 0 &&
           leavesTimeToPrepare(std::chrono::steady_clock::now() - passBegan);
}

// The inspector's taps, set aside while scenes replay unseen (what they would see is
// not the run's) and put back after.
struct TapsAside {
    video::DisplayTap* display = video::displayTap;
    render3d::MeshTap* mesh = render3d::meshTap;
    effects::LookupTap* lookup = effects::lookupTap;
    explicit TapsAside(video::DisplayTap* told) {
        video::displayTap = told;
        render3d::meshTap = nullptr;
        effects::lookupTap = nullptr;
    }
    ~TapsAside() {
        video::displayTap = display;
        render3d::meshTap = mesh;
        effects::lookupTap = lookup;
    }
    TapsAside(const TapsAside&) = delete;
    TapsAside& operator=(const TapsAside&) = delete;
};

// One refresh of the whole run's clock, without waiting or showing anything.
// Returns true once the target is reached.
bool replayStep() {
    latest.index = replay.next++;
    latest.delta = 1;
    const music::PlayerInfo info = music::songAt(latest.index);
    latest.position = info.position;
    latest.row = info.row;
    if (video::displayTap != nullptr) video::displayTap->refreshReplayed(latest);
    drawing = latest.index + passesDrawnBeforeSeek >= replay.target;
    if (latest.index < replay.target) return false;
    replay.active = false;
    drawing = true;
    // Caught up, the wait goes on to the tick of this refresh, which the clock gives next.
    if (catchingUp) return true;
    // The sound and the tick pick up at the first sample of this refresh.
    tickCount.store(0);
    music::resumePlaybackAt(latest.index);
    return true;
}

// A run begun far past its start replays every pass before it unseen first, which on
// the page takes the better part of a second: its host gets the thread back this often.
constexpr auto hostSlice = std::chrono::milliseconds(16);
std::chrono::steady_clock::time_point hostHadThread;

void letHostRunNowAndThen() {
    const auto now = std::chrono::steady_clock::now();
    if (now - hostHadThread < hostSlice) return;
    music::letHostRun();
    hostHadThread = std::chrono::steady_clock::now();
}

// A seek asked for at the refresh just shown: carried on from here when the run is
// exactly a whole run's and the target lies ahead in reach, else begun again from a
// scene's start by unwinding to runDemo. A catch-up leaves the music playing. A
// viewer's seek while a survey of the whole run is wanted begins again from a
// scene's start, where the survey is made.
void beginSeek(std::uint64_t target, bool catchUp = false) {
    catchingUp = catchUp;
    if (!catchUp) music::holdPlayback();
    if (continuesTo(target, latest.index) && (catchUp || !video::levelSurvey.wanted)) {
        replay = {true, latest.index + 1, target};
        drawing = latest.index + passesDrawnBeforeSeek >= target;
        return;
    }
    seekTarget = target;
    throw RunUnwind{RunUnwind::Why::seek};
}

// A move the viewer (or a clock that fell behind) asked for at the refresh just shown.
void beginMove(const video::Move& move) {
    beginSeek(moveTarget(move, latest.index), move.unit == video::Move::Unit::catchUp);
}

}  // namespace

void onRetrace() {
    tickCount.fetch_add(1);
}

void requestSeek(std::uint64_t k) {
    seekAsked = true;
    seekTarget = k;
}

void endRunBefore(std::uint64_t k) {
    endBefore = k;
}

void beginReplay(std::uint64_t from, std::uint64_t target, bool runStart) {
    replay = {true, from, target, runStart};
    drawing = from + passesDrawnBeforeSeek >= target;
    seekAsked = false;
}

std::uint64_t pendingSeek() {
    return seekTarget;
}

std::uint64_t replayScenesUnseen(int first, int last, std::uint64_t from, video::DisplayTap* told) {
    const Refresh shown = latest;
    const Replay underWay = replay;
    const bool drew = drawing;
    const TapsAside aside(told);
    const auto putBack = [&] {
        latest = shown;
        replay = underWay;
        drawing = drew;
    };
    // A replay without a target: every wait returns the next refresh until the last scene ends.
    replay = {true, from, std::numeric_limits<std::uint64_t>::max()};
    drawing = false;
    try {
        for (int n = first; n <= last; ++n) playScene(n);
    } catch (...) {
        putBack();
        throw;
    }
    const std::uint64_t end = latest.index;
    putBack();
    return end;
}

void enterScene(int n) {
    latest.scene = n;
}

const Refresh& lastRefresh() {
    return latest;
}

void resetClock() {
    latest = {0, 0, 0, 0, 0};
    tickCount.store(0);
    drawing = true;
    replay = {};
    catchingUp = false;
    seekAsked = false;
    seekTarget = 0;
    shownAny = false;
    markExact(true);
}

void renderSongLettingHostRun() {
    constexpr std::uint64_t slice = 16;
    for (std::uint64_t k = 0; k < wholeRunRefreshes; k += slice) {
        (void)music::songAt(std::min(k + slice, wholeRunRefreshes));
        letHostRunNowAndThen();
    }
}

Refresh waitFrame() {
    if (replay.active && !replayStep()) {
        if (replay.runStart) letHostRunNowAndThen();
        return latest;
    }
    statsPassEnded(latest.scene);
    if (shownAny && endBefore != 0 && latest.index + 1 >= endBefore)
        throw RunUnwind{RunUnwind::Why::stop};
    if (seekAsked) {
        seekAsked = false;
        beginSeek(seekTarget);
        if (replay.active && !replayStep()) return latest;
    }
    // What the pass drew is complete: a window shows it now, as the original's
    // display memory did, not one refresh later.
    video::showPassEnd();
    // Where a pass leaves most of its refresh idle, the wait saves one later scene's start
    // (a replay of one scene unseen), so the first seek far ahead finds them all, wherever
    // the run began.
    if (shownAny && !catchingUp && passLeftRefreshIdle()) prepareSceneStart();
    // Blocks on the tick rather than spinning: the refreshes still accumulate
    // while a scene does set-up work, and show up as one large delta.
    while (tickCount.load() == 0) {
        music::awaitRetrace(tickCount);
        // A page paused by its audio output ticks no refresh, but may still be moved.
        if (tickCount.load() != 0) break;
        if (const auto move = video::moveRequested()) {
            beginMove(*move);
            if (replay.active && !replayStep()) return latest;
        }
    }
    latest.delta = tickCount.exchange(0);
    passBegan = std::chrono::steady_clock::now();
    const music::PlayerInfo info = music::getPlayerInfo();
    latest.index = info.refresh;
    latest.position = info.position;
    latest.row = info.row;
    if (latest.delta != 1) markExact(false);
    shownAny = true;

    video::showRefresh(latest);
    if (video::takeViewerInput()) throw RunUnwind{RunUnwind::Why::stop};
    statsFrameShown(latest);
    if (const auto move = video::moveRequested()) beginMove(*move);
    return latest;
}

}  // namespace driver
