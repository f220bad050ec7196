// Seeking within one run, backwards and forwards: every refresh shown after a
// move is the full recording's refresh of that number, picture, palette, song
// point, scene and music sample for sample, and so are the ones that follow.
#include "driver/seek.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "driver/demo.h"
#include "driver/moment.h"
#include "music/music.h"
#include "platform/machine.h"
#include "platform/module_player.h"
#include "support/png_files.h"
#include "support/virtual_sound_clock.h"
#include "support/whole_run_files.h"

namespace {

struct Shown {
    std::vector<std::uint8_t> pixels;
    video::Palette palette;
    platform::Refresh info;
    std::vector<std::int16_t> music;  // the samples heard during it
};

// A viewer with a script of refreshes to go to: after each arrival it watches a few
// refreshes play on, then makes the next move; the clock is virtual, one refresh a wait.
class ScriptedViewer final : public platform::Display {
  public:
    static constexpr int watched = 3;  // refreshes shown after each arrival

    explicit ScriptedViewer(std::vector<std::uint64_t> targets) : targets_(std::move(targets)) {}

    std::vector<Shown> shown;
    testing_support::VirtualSoundClock soundClock;  // the run's sound device and clock

    std::string open() override { return ""; }
    int close() override { return 0; }
    void refresh(const video::Block& frame, const video::Palette& palette,
                 const platform::Refresh& info) override {
        if (next_ == 0 || info.index == targets_[next_ - 1]) following_ = watched + 1;
        if (following_ == 0) return;
        --following_;
        shown.push_back({{frame.begin(), frame.begin() + video::screenBytes},
                         palette,
                         info,
                         soundClock.music()});
    }
    bool takeViewerInput() override { return following_ == 0 && next_ == targets_.size(); }
    std::optional<platform::Move> moveRequested() override {
        if (following_ != 0 || next_ >= targets_.size()) return std::nullopt;
        return platform::Move{platform::Move::Unit::to, static_cast<int>(targets_[next_++])};
    }

  private:
    std::vector<std::uint64_t> targets_;
    std::size_t next_ = 0;
    int following_ = 0;
};

using testing_support::wholeRunTimeline;

// Each scene's first refresh in the recorded run, in the order they play: the refreshes
// at which the scene named at the end of the timeline's line changes, after refresh 0.
std::vector<std::uint64_t> sceneStartsIn(const std::vector<std::string>& timeline) {
    std::vector<std::uint64_t> starts = {0};
    for (std::uint64_t k = 1; k < timeline.size(); ++k)
        if (timeline[k].back() != timeline[k - 1].back()) starts.push_back(k);
    return starts;
}

// Every refresh shown is the full recording's refresh of its number: picture, palette,
// song point, scene and the music heard during it, sample for sample.
void expectWholeRunRefreshes(const std::vector<Shown>& shown,
                             const std::vector<std::string>& timeline) {
    const std::vector<std::int16_t> music = testing_support::wholeRunMusic();
    for (const Shown& s : shown) {
        EXPECT_EQ(testing_support::differenceFromWholeRun(s.info, s.pixels, s.palette, s.music,
                                                          timeline, music),
                  "")
            << "refresh " << s.info.index;
    }
}

TEST(Seek, EveryRefreshShownAfterAMoveIsTheFullRecordingsPictureSongPointAndMusic) {
    const std::vector<std::string> timeline = wholeRunTimeline();
    ASSERT_GT(timeline.size(), 6000u) << "no recorded run in " << VORLA_WHOLE_RUN_DIR;
    const auto firstOf = [&](auto match) {
        return static_cast<std::uint64_t>(std::find_if(timeline.begin(), timeline.end(), match) -
                                          timeline.begin());
    };
    const auto at = [&](int position, int row) {
        const std::string p = std::to_string(position) + "," + std::to_string(row) + ",";
        return firstOf([&](const std::string& l) { return l.rfind(p, 0) == 0; });
    };
    const std::vector<std::uint64_t> sceneStarts = sceneStartsIn(timeline);
    ASSERT_EQ(sceneStarts.size(), 6u);
    const std::uint64_t last = timeline.size() - 1;
    // Back and forth across the run: scenes' first and last refreshes and the ones just
    // after a change, the cues (credits, names, flashes, fades), the greetings scene
    // whose wait falls mid-pass, and short hops forward within a scene.
    const std::vector<std::uint64_t> targets = {
        sceneStarts[5] - 1,
        last - 3,
        sceneStarts[0] + 40,
        at(1, 14),
        at(4, 8),
        at(4, 9),
        sceneStarts[1],
        sceneStarts[1] + 2,
        at(13, 0),
        sceneStarts[2] - 1,
        sceneStarts[2] + 1,
        at(7, 0),
        at(7, 0) + 30,
        at(11, 41),
        sceneStarts[4] - 2,
        sceneStarts[4] + 1,
        at(17, 32),
        sceneStarts[5] + 1,
        at(1, 48),
        sceneStarts[3],
        at(5, 59),
        0,
    };
    ScriptedViewer viewer(targets);
    const platform::Machine saved = platform::machine;
    platform::machine = {&viewer, &viewer.soundClock, &viewer.soundClock};
    EXPECT_EQ(driver::runDemo(), 0);
    platform::machine = saved;

    expectWholeRunRefreshes(viewer.shown, timeline);
    std::size_t arrivals = 0;
    for (const Shown& s : viewer.shown) {
        if (std::find(targets.begin(), targets.end(), s.info.index) != targets.end()) ++arrivals;
    }
    EXPECT_GE(arrivals, targets.size()) << "every move arrived where it was asked to";
}

// A viewer who lets the run play a few refreshes, with the song's tape already rendered
// (as a live run renders it ahead) unless told otherwise, keeping each, then goes to each
// target in turn, keeping the refresh it arrives at.
class LateViewer final : public platform::Display {
  public:
    explicit LateViewer(std::vector<std::uint64_t> targets, std::uint64_t played = 10,
                        bool tapeAhead = true)
        : targets_(std::move(targets)), played_(played), tapeAhead_(tapeAhead) {}

    std::vector<Shown> played, shown;  // the refreshes before the first move, the arrivals
    testing_support::VirtualSoundClock soundClock;
    bool savedBeforeFirstMove = false;  // the last scene's start, as the first move is made

    std::string open() override { return ""; }
    int close() override { return 0; }
    void refresh(const video::Block& frame, const video::Palette& palette,
                 const platform::Refresh& info) override {
        if (seen_++ == 0 && tapeAhead_) music::songAt(driver::wholeRunRefreshes);
        arrived_ = next_ > 0 && info.index == targets_[next_ - 1];
        if (arrived_ || next_ == 0) {
            (next_ == 0 ? played : shown)
                .push_back({{frame.begin(), frame.begin() + video::screenBytes},
                            palette,
                            info,
                            soundClock.music()});
        }
    }
    bool takeViewerInput() override { return arrived_ && next_ == targets_.size(); }
    std::optional<platform::Move> moveRequested() override {
        if (seen_ < played_ || next_ >= targets_.size() || (next_ > 0 && !arrived_))
            return std::nullopt;
        if (next_ == 0) savedBeforeFirstMove = driver::savedSceneStart(6) != nullptr;
        arrived_ = false;
        return platform::Move{platform::Move::Unit::to, static_cast<int>(targets_[next_++])};
    }

  private:
    std::vector<std::uint64_t> targets_;
    std::uint64_t played_;
    bool tapeAhead_;
    std::size_t next_ = 0;
    std::uint64_t seen_ = 0;
    bool arrived_ = false;
};

// Each later scene's last and first refresh, the last scene first, so that every seek
// starts from a saved start, none from one a seek played through.
std::vector<std::uint64_t> sceneEdgesBackwards(const std::vector<std::string>& timeline) {
    std::vector<std::uint64_t> targets;
    for (std::uint64_t k = timeline.size() - 1; k > 0; --k) {
        const char scene = timeline[k].back(), before = timeline[k - 1].back();
        if (k + 1 == timeline.size()) targets.push_back(k);
        if (scene == before) continue;
        targets.push_back(k);
        if (before != '1') targets.push_back(k - 1);
    }
    return targets;
}

// Every later scene's start is saved, at its scene's first refresh of a whole run.
void expectSceneStartsSaved(const std::vector<std::string>& timeline) {
    for (int n = 2; n <= 6; ++n) {
        const driver::StateSnapshot* s = driver::savedSceneStart(n);
        ASSERT_NE(s, nullptr) << "scene " << n << " unsaved";
        ASSERT_LT(s->refresh, timeline.size());
        EXPECT_EQ(timeline[s->refresh].back(), static_cast<char>('0' + n)) << "scene " << n;
        EXPECT_NE(timeline[s->refresh - 1].back(), static_cast<char>('0' + n)) << "scene " << n;
    }
}

// Wherever a run begins, the scene it plays saves the later scenes' starts in its waits
// once the song's tape is whole, the refreshes it shows meanwhile staying the recording's:
// in the title; in the greetings and the twin objects, which replay their own scene,
// building their object over the one they show and turn; and in a tunnel.
TEST(Seek, SceneStartsSavedWhileTheRunPlaysLetTheFirstSeeksFarAheadReachTheRecordedFrames) {
    const std::vector<std::string> timeline = wholeRunTimeline();
    ASSERT_GT(timeline.size(), 6000u) << "no recorded run in " << VORLA_WHOLE_RUN_DIR;
    const std::vector<std::uint64_t> targets = sceneEdgesBackwards(timeline);
    const std::vector<std::uint64_t> starts = sceneStartsIn(timeline);
    ASSERT_EQ(starts.size(), 6u);
    struct Case {
        const char* name;
        driver::RunSpan span;
    };
    const Case cases[] = {
        {"from the start", {}},
        {"--at in the greetings", {.from = starts[1] + 500}},
        {"--start 3", {.fromScene = 3}},
        {"--at in the twin objects", {.from = starts[3] + 700}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const platform::Machine saved = platform::machine;
        LateViewer viewer(targets, 20);
        platform::machine = {&viewer, &viewer.soundClock, &viewer.soundClock};
        EXPECT_EQ(driver::runDemo(c.span), 0);
        platform::machine = saved;
        ASSERT_EQ(viewer.shown.size(), targets.size());
        expectWholeRunRefreshes(viewer.played, timeline);
        expectWholeRunRefreshes(viewer.shown, timeline);
        // Saved as the run played, not as the seeks passed: each one's refresh is its
        // scene's first, and every seek above started from one.
        EXPECT_TRUE(viewer.savedBeforeFirstMove);
        expectSceneStartsSaved(timeline);
    }
}

// A device that falls behind: at each stall the music heard runs on while no pass runs,
// and the clock asks the run to catch up to the refresh heard, as the page's clock does.
struct Stall {
    std::uint64_t at;     // the refresh shown last before it
    std::uint64_t until;  // the refresh heard when the run is asked to catch up
};

class LaggingSoundClock final : public platform::SoundDevice, public platform::RefreshClock {
  public:
    explicit LaggingSoundClock(std::vector<Stall> stalls) : stalls_(std::move(stalls)) {}

    int soundStarts = 0, clockStarts = 0;
    std::optional<platform::Move> asked;  // the catch-up, for the display to hand on

    std::string open() override { return ""; }
    void close() override {}
    void start(platform::ModulePlayer& player) override {
        player_ = &player;
        ++soundStarts;
    }
    void stop() override { player_ = nullptr; }
    std::uint64_t heardFrames() override { return platform::refreshEndFrame(next_ - 1); }
    void start(void (*onTick)()) override {
        onTick_ = onTick;
        ++clockStarts;
        next_ = platform::refreshesEndedBy(player_ != nullptr ? player_->renderedFrames() : 0);
    }
    void awaitTick(const std::atomic<std::uint16_t>&) override {
        if (stall_ < stalls_.size() && next_ == stalls_[stall_].at + 1) {
            // Heard meanwhile, unseen: the refreshes up to the one the run catches up to.
            playUpTo(stalls_[stall_].until);
            asked = platform::Move{platform::Move::Unit::catchUp,
                                   static_cast<int>(stalls_[stall_++].until)};
            return;
        }
        playUpTo(next_ + 1);
        onTick_();
    }
    /// The stereo samples of the refresh the clock reached last (16-bit, interleaved).
    const std::vector<std::int16_t>& music() const { return music_; }

  private:
    // Reads the music of refreshes next_ .. k - 1 from the player, keeping the last.
    void playUpTo(std::uint64_t k) {
        for (; next_ < k; ++next_) {
            const std::uint64_t frames =
                platform::refreshEndFrame(next_ + 1) - platform::refreshEndFrame(next_);
            music_.assign(static_cast<std::size_t>(frames) * 2, 0);
            if (player_ != nullptr) player_->render(music_);
        }
    }
    std::vector<Stall> stalls_;
    std::size_t stall_ = 0;
    std::uint64_t next_ = 0;  // the refresh the clock ticks next
    platform::ModulePlayer* player_ = nullptr;
    std::vector<std::int16_t> music_;
    void (*onTick_)() = nullptr;
};

class LaggingViewer final : public platform::Display {
  public:
    LaggingViewer(std::vector<Stall> stalls, std::uint64_t last)
        : soundClock(std::move(stalls)), last_(last) {}

    std::vector<Shown> shown;
    LaggingSoundClock soundClock;  // the run's sound device and clock

    std::string open() override { return ""; }
    int close() override { return 0; }
    void refresh(const video::Block& frame, const video::Palette& palette,
                 const platform::Refresh& info) override {
        shown.push_back({{frame.begin(), frame.begin() + video::screenBytes},
                         palette,
                         info,
                         soundClock.music()});
    }
    bool takeViewerInput() override { return !shown.empty() && shown.back().info.index >= last_; }
    std::optional<platform::Move> moveRequested() override {
        const std::optional<platform::Move> move = soundClock.asked;
        soundClock.asked.reset();
        return move;
    }

  private:
    std::uint64_t last_;
};

TEST(Seek, ARunThatFellBehindCatchesUpToTheRefreshHeardWithItsPictureWhileTheMusicPlaysOn) {
    const std::vector<std::string> timeline = wholeRunTimeline();
    ASSERT_GT(timeline.size(), 6000u) << "no recorded run in " << VORLA_WHOLE_RUN_DIR;
    // Short and long, within a scene, into the greetings scene (whose wait falls mid-pass)
    // and across two scene changes.
    const std::vector<Stall> stalls = {{100, 120}, {600, 760}, {1900, 1917}, {2150, 3000}};
    LaggingViewer viewer(stalls, 3010);
    const platform::Machine saved = platform::machine;
    platform::machine = {&viewer, &viewer.soundClock, &viewer.soundClock};
    EXPECT_EQ(driver::runDemo(), 0);
    platform::machine = saved;

    expectWholeRunRefreshes(viewer.shown, timeline);
    // The music was never stopped or moved, and the clock not started again.
    EXPECT_EQ(viewer.soundClock.soundStarts, 1);
    EXPECT_EQ(viewer.soundClock.clockStarts, 1);
    for (const Stall& stall : stalls) {
        const auto after = std::find_if(viewer.shown.begin(), viewer.shown.end(),
                                        [&](const Shown& s) { return s.info.index > stall.at; });
        ASSERT_NE(after, viewer.shown.end());
        EXPECT_EQ(after->info.index, stall.until) << "the refresh shown after " << stall.at;
        EXPECT_EQ(after->info.delta, 1) << "the refresh shown after " << stall.at;
    }
}

}  // namespace

namespace {

// Every refresh of a run folded into one number (FNV-1a over picture, palette, song
// point, scene and music); the viewer asks to stop once refresh `last` is shown.
class HashingViewer final : public platform::Display {
  public:
    explicit HashingViewer(std::uint64_t last) : last_(last) {}
    std::uint64_t hash = 1469598103934665603ull;
    std::uint64_t shown = 0;
    testing_support::VirtualSoundClock soundClock;  // the run's sound device and clock

    std::function<void()> onOpen, onRefresh;  // what a display asks of the run, if anything

    std::string open() override {
        if (onOpen) onOpen();
        return "";
    }
    int close() override { return 0; }
    void refresh(const video::Block& frame, const video::Palette& palette,
                 const platform::Refresh& info) override {
        if (onRefresh) onRefresh();
        fold(frame.data(), video::screenBytes);
        fold(palette.data(), palette.size());
        const std::uint64_t point[] = {info.index, info.position, info.row,
                                       static_cast<std::uint64_t>(info.scene)};
        fold(point, sizeof point);
        fold(soundClock.music().data(), soundClock.music().size() * sizeof(std::int16_t));
        ++shown;
        stop_ = info.index >= last_;
    }
    bool takeViewerInput() override { return stop_; }

  private:
    void fold(const void* data, std::size_t bytes) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        for (std::size_t i = 0; i < bytes; ++i) hash = (hash ^ p[i]) * 1099511628211ull;
    }
    std::uint64_t last_;
    bool stop_ = false;
};

std::pair<std::uint64_t, std::uint64_t> runUntil(std::uint64_t last,
                                                 std::function<void()> onOpen = {},
                                                 std::function<void()> onRefresh = {}) {
    HashingViewer viewer(last);
    viewer.onOpen = std::move(onOpen);
    viewer.onRefresh = std::move(onRefresh);
    const platform::Machine saved = platform::machine;
    platform::machine = {&viewer, &viewer.soundClock, &viewer.soundClock};
    EXPECT_EQ(driver::runDemo(), 0);
    platform::machine = saved;
    return {viewer.hash, viewer.shown};
}

// Through the title, the greetings and into the first tunnel: every scene kind of
// state (tables, an object, the names' random rows, the palettes) has been changed.
TEST(SecondRun, RecordsByteIdenticalToTheFirstInTheSameProcessEvenAfterAStoppedOne) {
    const auto first = runUntil(2200);
    runUntil(900);  // stopped in the greetings scene
    const auto again = runUntil(2200);
    EXPECT_EQ(first.second, 2201u);
    EXPECT_EQ(again.second, first.second);
    EXPECT_EQ(again.first, first.first);
}

// Scene starts prepared outside a run, before it begins: the run has them from its first
// refresh, before its tape is rendered, and is in every other way a fresh run.
TEST(Seek, SceneStartsPreparedBeforeARunAreItsOwnFromItsFirstRefreshAndChangeNothingElse) {
    const std::vector<std::string> timeline = wholeRunTimeline();
    ASSERT_GT(timeline.size(), 6000u) << "no recorded run in " << VORLA_WHOLE_RUN_DIR;
    const auto unprepared = runUntil(2200);
    ASSERT_TRUE(driver::prepareSceneStartsBeforeRun());
    expectSceneStartsSaved(timeline);
    EXPECT_EQ(runUntil(2200), unprepared);

    ASSERT_TRUE(driver::prepareSceneStartsBeforeRun());
    const std::vector<std::uint64_t> targets = sceneEdgesBackwards(timeline);
    LateViewer viewer(targets, 1, false);
    const platform::Machine saved = platform::machine;
    platform::machine = {&viewer, &viewer.soundClock, &viewer.soundClock};
    EXPECT_EQ(driver::runDemo(), 0);
    platform::machine = saved;
    EXPECT_TRUE(viewer.savedBeforeFirstMove);
    ASSERT_EQ(viewer.shown.size(), targets.size());
    expectWholeRunRefreshes(viewer.shown, timeline);
}

// A page asks for its slider's marks when it likes, even while its display opens and
// the song is not loaded yet: the marks it gets once the song plays are the run's.
TEST(Seek, LandmarksAskedForBeforeTheSongIsLoadedAreTheRunsOnceItPlays) {
    const std::vector<std::string> timeline = wholeRunTimeline();
    ASSERT_GT(timeline.size(), 6000u) << "no recorded run in " << VORLA_WHOLE_RUN_DIR;
    const auto secondScene = static_cast<std::uint64_t>(
        std::find_if(timeline.begin(), timeline.end(),
                     [](const std::string& l) { return l.back() == '2'; }) -
        timeline.begin());
    std::uint64_t refreshes = 0, greetingsStart = 0;
    runUntil(
        3, [] { driver::runRefreshes(); },
        [&] {
            refreshes = driver::runRefreshes();
            greetingsStart = driver::sceneStart(2);
        });
    EXPECT_EQ(refreshes, timeline.size());
    EXPECT_EQ(greetingsStart, secondScene);
}

// A run begun later asks where it is as it goes: the scene at a refresh and whether the
// run holds it. Asked piecemeal, the answers are the whole run's at every scene's edge,
// and those for the run so far render no more of the song than it has played.
TEST(Seek, LandmarksFoundPiecemealAreTheWholeRunsAndRenderOnlyTheSongAskedFor) {
    const std::vector<std::string> timeline = wholeRunTimeline();
    ASSERT_GT(timeline.size(), 6000u) << "no recorded run in " << VORLA_WHOLE_RUN_DIR;
    const std::uint64_t end = timeline.size();
    const std::vector<std::uint64_t> starts = sceneStartsIn(timeline);  // [n - 1]: scene n's
    ASSERT_EQ(starts.size(), 6u);
    const std::uint64_t last = starts[2] + 10;  // the run stops in the first tunnel

    const auto sceneOf = [&](std::uint64_t k) { return timeline[k].back() - '0'; };
    std::uint64_t shown = 0;
    bool renderedAhead = true;
    std::vector<std::string> wrong;
    const auto expect = [&](const char* what, std::uint64_t k, std::uint64_t got,
                            std::uint64_t want) {
        if (got != want)
            wrong.push_back(std::string(what) + "(" + std::to_string(k) + ") is " +
                            std::to_string(got) + ", not " + std::to_string(want));
    };
    runUntil(last, {}, [&] {
        if (shown++ != last) return;
        // The run so far: its scenes' edges, and the refresh it is at.
        for (std::uint64_t s : {starts[1], starts[2]}) {
            for (std::uint64_t k : {s - 1, s, s + 1})
                expect("sceneAt", k, driver::sceneAt(k), sceneOf(k));
        }
        expect("clampToRun", last, driver::clampToRun(last), last);
        expect("sceneStart", 3, driver::sceneStart(3), starts[2]);
        renderedAhead = music::songRenderedTo(starts[3]);
        // Then the rest of the run, its end and past it.
        for (std::uint64_t s : {starts[3], starts[4], starts[5]}) {
            for (std::uint64_t k : {s - 1, s, s + 1})
                expect("sceneAt", k, driver::sceneAt(k), sceneOf(k));
        }
        for (std::uint64_t k : {end - 2, end - 1, end, end + 100})
            expect("clampToRun", k, driver::clampToRun(k), std::min(k, end - 1));
        expect("runRefreshes", 0, driver::runRefreshes(), end);
        for (int n = 1; n <= 6; ++n) expect("sceneStart", n, driver::sceneStart(n), starts[n - 1]);
        expect("sceneStart", 7, driver::sceneStart(7), end);
    });
    EXPECT_EQ(shown, last + 1);
    EXPECT_FALSE(renderedAhead) << "the song was rendered to the fourth scene at refresh " << last;
    EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);
}

}  // namespace
