// Seeking by replay: the state saved as each scene begins, and a replay of
// the passes from there with drawing off until the last few. A pass costs a
// few microseconds without drawing, so any refresh is reached within one.
#include "driver/seek.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "driver/frame_clock.h"
#include "driver/moment.h"
#include "driver/run_state.h"
#include "music/music.h"
#include "platform/machine.h"
#include "video/screen.h"

namespace driver {

namespace {

struct SavedScene {
    bool valid = false;
    StateSnapshot state;
};
std::array<SavedScene, sceneCount + 1> saved;  // index: scene number
bool exact = true;

// The first refresh of each scene and the run's length, found from the song as far as
// they are asked for: a recording that begins and ends early renders no more of the
// song's tape than it plays.
struct Landmarks {
    std::array<std::uint64_t, sceneCount + 2> starts{};  // index: scene number; 7: the end
    std::size_t found = 1;                               // starts[1..found] are known
};
Landmarks landmarks;

// A song that never gets there (or none loaded) leaves the rest at the search's end.
constexpr std::uint64_t searchEnd = 100000;  // about 24 minutes

// The point at which landmark n (a scene's first refresh, or the end for sceneCount + 1)
// is reached: the scene before it ends on the pass that sees that point.
SongMoment landmarkPoint(std::size_t n) {
    return n <= sceneCount ? sceneTable[n - 1].firstAt : runEndsAt;
}

// Searches on from the last landmark found until landmark `wanted` is found or the
// refreshes before `before` have all been looked at. Only what was found is kept: asked
// before the song is loaded, nothing is found, and nothing may stand for the run.
void searchLandmarks(std::size_t wanted, std::uint64_t before) {
    Landmarks& l = landmarks;
    // The pass that saw the last landmark's point may see the next one's too.
    std::uint64_t k = l.found > 1 ? l.starts[l.found] - 1 : 0;
    for (; l.found < wanted && k < std::min(before, searchEnd); ++k) {
        const music::PlayerInfo at = music::songAt(k);
        const SongMoment point{at.position, at.row};
        // That pass's refresh is the scene's last; the next one is its successor's first.
        while (l.found <= sceneCount && landmarkPoint(l.found + 1) <= point)
            l.starts[++l.found] = k + 1;
    }
}

// Landmark n (1..sceneCount + 1) if the search has found it, else the search's end.
std::uint64_t foundLandmark(std::size_t n) {
    return landmarks.found >= n ? landmarks.starts[n] : searchEnd;
}

// Landmark n (1..sceneCount + 1), found if need be, or the search's end.
std::uint64_t landmark(std::size_t n) {
    searchLandmarks(n, searchEnd);
    return foundLandmark(n);
}

// The landmarks as a display's slider marks them.
void publishLandmarks() {
    platform::RunLandmarks& out = platform::runLandmarks;
    out.refreshes = runRefreshes();
    out.scenes.clear();
    out.cues.clear();
    for (const SceneEntry& s : sceneTable) out.scenes.push_back({sceneStart(s.number), s.name});
    for (const Cue& c : cues) out.cues.push_back({firstRefreshAt(c.at), c.name});
}

}  // namespace

std::uint64_t runRefreshes() {
    return landmark(sceneCount + 1);
}

std::uint64_t sceneStart(int n) {
    return landmark(static_cast<std::size_t>(std::clamp(n, 1, sceneCount + 1)));
}

int sceneAt(std::uint64_t k) {
    // Every scene that begins by refresh k is seen by the passes before it.
    searchLandmarks(sceneCount, k);
    std::size_t n = 1;
    while (n < std::min<std::size_t>(landmarks.found, sceneCount) && landmarks.starts[n + 1] <= k)
        ++n;
    return static_cast<int>(n);
}

std::uint64_t firstRefreshAt(SongMoment point) {
    // The song only moves forward during a run: the first refresh at or past the point.
    std::uint64_t low = 0, high = runRefreshes();
    while (low < high) {
        const std::uint64_t mid = (low + high) / 2;
        const music::PlayerInfo at = music::songAt(mid);
        if (point <= SongMoment{at.position, at.row}) {
            high = mid;
        } else {
            low = mid + 1;
        }
    }
    return low;
}

std::uint64_t rowStep(std::uint64_t k, int rows) {
    const std::uint64_t last = runRefreshes() - 1;
    auto sameRow = [](std::uint64_t a, std::uint64_t b) {
        const music::PlayerInfo x = music::songAt(a), y = music::songAt(b);
        return x.position == y.position && x.row == y.row;
    };
    k = std::min(k, last);
    for (; rows > 0; --rows) {
        const std::uint64_t from = k;
        while (k < last && sameRow(k, from)) ++k;
    }
    // Back: to the start of the row shown, then to the start of each row before it.
    for (; rows < 0; ++rows) {
        if (k > 0) --k;
        while (k > 0 && sameRow(k - 1, k)) --k;
    }
    return k;
}

std::uint64_t moveTarget(const video::Move& move, std::uint64_t k) {
    using Unit = video::Move::Unit;
    const auto back = [&](std::uint64_t by) { return k > by ? k - by : 0; };
    switch (move.unit) {
        case Unit::refresh:
            return move.steps < 0 ? back(static_cast<std::uint64_t>(-move.steps))
                                  : clampToRun(k + static_cast<std::uint64_t>(move.steps));
        case Unit::second: {
            const std::uint64_t by = static_cast<std::uint64_t>(std::abs(move.steps)) *
                                     platform::dotClockHz / platform::dotsPerRefresh;
            return move.steps < 0 ? back(by) : clampToRun(k + by);
        }
        case Unit::row:
            return rowStep(k, move.steps);
        case Unit::scene: {
            int n = sceneAt(k);
            // Back from inside a scene goes to its own start first.
            if (move.steps < 0 && sceneStart(n) < k) ++n;
            n = std::clamp(n + move.steps, 1, sceneCount);
            return sceneStart(n);
        }
        case Unit::start:
            return 0;
        case Unit::to:
            return clampToRun(static_cast<std::uint64_t>(std::max(move.steps, 0)));
        case Unit::catchUp:
            // Not clamped: past the run's end, the replay reaches the end and the run is over.
            return static_cast<std::uint64_t>(std::max(move.steps, 0));
    }
    return k;
}

std::uint64_t clampToRun(std::uint64_t k) {
    // A run that has not ended by refresh k holds it.
    searchLandmarks(sceneCount + 1, k + 1);
    return std::min(k, foundLandmark(sceneCount + 1) - 1);
}

bool runIsExact() {
    return exact;
}

void markExact(bool isExact) {
    exact = isExact;
}

namespace {

// The scene whose saved start a seek to target replays from: the one shown
// passesDrawnBeforeSeek refreshes before it, or an earlier one if that has no state yet.
int replayScene(std::uint64_t target) {
    int n = sceneAt(target >= passesDrawnBeforeSeek ? target - passesDrawnBeforeSeek : 0);
    while (n > 1 && !saved[static_cast<std::size_t>(n)].valid) --n;
    return n;
}

}  // namespace

bool continuesTo(std::uint64_t target, std::uint64_t now) {
    if (!exact || target <= now) return false;
    return now + 1 >= sceneStart(replayScene(target));
}

namespace {

// The state as it stands saved as scene n's start, whose first refresh is `first`, unless
// it has one.
void saveSceneStart(int n, std::uint64_t first) {
    SavedScene& s = saved[static_cast<std::size_t>(n)];
    if (s.valid) return;
    saveRunState(s.state);
    s.state.refresh = first;
    s.valid = true;
}

// The run's own state while a scene start is prepared; kept, so its storage is made once.
StateSnapshot runAside;

}  // namespace

void sceneBegins(int n) {
    // The previous scene's last refresh is the one just returned; the first scene
    // begins before any.
    if (exact) saveSceneStart(n, n == 1 ? 0 : lastRefresh().index + 1);
}

bool prepareSceneStart() {
    int n = 2;
    while (n <= sceneCount && saved[static_cast<std::size_t>(n)].valid) ++n;
    if (n > sceneCount) return false;
    // Only from the song's tape as it stands: rendering it here would stall the run.
    if (!music::songRenderedTo(wholeRunRefreshes)) return true;
    const SavedScene& before = saved[static_cast<std::size_t>(n - 1)];
    if (!before.valid) return true;
    // The scene playing may be the one replayed, or keep an object the replay builds
    // over: its geometry is put back with the rest. Its rest copies of moving parts are
    // made again as they were by its set-up, and renderTarget is set by every scene.
    saveRunState(runAside, StateExtent::runAndScene);
    video::Block* const target = video::renderTarget;
    restoreRunState(before.state);
    const std::uint64_t last = replayScenesUnseen(n - 1, n - 1, before.state.refresh);
    saveSceneStart(n, last + 1);
    restoreRunState(runAside);
    video::renderTarget = target;
    return n < sceneCount;
}

bool leavesTimeToPrepare(std::chrono::steady_clock::duration passTook) {
    // The longest scene to replay, the second tunnel with its tables, takes about 2.3 ms
    // natively (SaveSceneStart/5): well inside the three quarters of a refresh (10.7 ms)
    // then left.
    constexpr std::chrono::duration<double> quarterRefresh(1.0 / 4 * platform::dotsPerRefresh /
                                                           platform::dotClockHz);
    return passTook < quarterRefresh;
}

const StateSnapshot* savedSceneStart(int n) {
    const SavedScene& s = saved[static_cast<std::size_t>(std::clamp(n, 1, sceneCount))];
    return s.valid ? &s.state : nullptr;
}

int restoreForSeek(std::uint64_t target) {
    const int n = replayScene(target);
    const SavedScene& s = saved[static_cast<std::size_t>(n)];
    restoreRunState(s.state);
    beginReplay(s.state.refresh, target);
    exact = true;
    return n;
}

void offerLandmarks() {
    platform::runLandmarks.find = publishLandmarks;
    platform::spareTimeWork = prepareSceneStart;
}

void forgetSceneStates() {
    for (SavedScene& s : saved) s.valid = false;
    exact = true;
}

}  // namespace driver
