// The cost of a seek: from the moment a move to refresh k is asked for to the
// moment refresh k is shown with its picture, palette and music, for the
// worst k of each scene (its last refresh: the longest replay from the
// scene's saved start), and the first seek of a freshly started run to its
// last refresh, ten refreshes after it began (at the title or a later scene). The demo
// runs on a thread of its own on a virtual clock; every seek to k is made
// from another scene, so none carries on from where the run already is. Beside
// them, the cost of saving one scene's start between two passes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "driver/demo.h"
#include "driver/moment.h"
#include "driver/seek.h"
#include "music/music.h"
#include "platform/machine.h"
#include "platform/module_player.h"
#include "support/virtual_sound_clock.h"
#include "video/display_tap.h"

namespace {

using Clock = std::chrono::steady_clock;

class SeekRunner final : public platform::Display {
  public:
    /// Warm: every scene's start saved and the song rendered, the state a viewer's seeks
    /// meet once the run has been everywhere. Fresh: the song rendered (as a live run
    /// renders it ahead within a second) and the run's first `freshRefreshes` played.
    static constexpr std::uint64_t freshRefreshes = 10;
    explicit SeekRunner(bool warm = true, driver::RunSpan span = {}) : fresh_(!warm) {
        saved_ = platform::machine;
        platform::machine = {this, &soundClock_, &soundClock_};
        thread_ = std::thread([span] { driver::runDemo(span); });
        if (warm) {
            seekTo(driver::wholeRunRefreshes - 1);
            return;
        }
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return playedFresh_; });
    }

    ~SeekRunner() override {
        {
            std::lock_guard lock(mutex_);
            finishing_ = true;
        }
        changed_.notify_all();
        thread_.join();
        platform::machine = saved_;
    }

    /// Seconds from asking for refresh k to its being shown.
    double seekTo(std::uint64_t k) {
        std::unique_lock lock(mutex_);
        target_ = k;
        asked_ = true;
        arrived_ = false;
        changed_.notify_all();
        changed_.wait(lock, [this] { return arrived_; });
        return std::chrono::duration<double>(shownAt_ - askedAt_).count();
    }

    // Display: each refresh shown waits here for the next move.
    std::string open() override { return ""; }
    int close() override { return 0; }
    void refresh(const video::Block&, const video::Palette&,
                 const platform::Refresh& info) override {
        const auto now = Clock::now();
        if (fresh_ && !playedFresh_) {
            if (seen_++ == 0) music::songAt(driver::wholeRunRefreshes);
            if (seen_ < freshRefreshes) return;
        }
        std::unique_lock lock(mutex_);
        playedFresh_ = true;
        if (moving_ && info.index == target_) {
            moving_ = false;
            arrived_ = true;
            shownAt_ = now;
        }
        changed_.notify_all();
        changed_.wait(lock, [this] { return asked_ || finishing_; });
    }
    bool takeViewerInput() override {
        std::lock_guard lock(mutex_);
        return finishing_;
    }
    std::optional<platform::Move> moveRequested() override {
        std::lock_guard lock(mutex_);
        if (!asked_) return std::nullopt;
        asked_ = false;
        moving_ = true;
        askedAt_ = Clock::now();
        return platform::Move{platform::Move::Unit::to, static_cast<int>(target_)};
    }

  private:
    testing_support::VirtualSoundClock soundClock_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool asked_ = false, moving_ = false, arrived_ = false, finishing_ = false;
    bool fresh_, playedFresh_ = false;
    std::uint64_t target_ = 0, seen_ = 0;
    Clock::time_point askedAt_{}, shownAt_{};
    platform::Machine saved_;
    std::thread thread_;
};

SeekRunner& runner() {
    static SeekRunner instance;
    return instance;
}

constexpr double refreshPeriod =
    static_cast<double>(platform::dotsPerRefresh) / platform::dotClockHz;

// Registered first: its runs come and go before the warm runner of the cases below starts.
// Argument: the scene the run is started at (--start N).
void FirstSeekToEndFromFreshStart(benchmark::State& state) {
    const std::uint64_t last = driver::wholeRunRefreshes - 1;
    const int startScene = static_cast<int>(state.range(0));
    double total = 0, longest = 0;
    for (auto _ : state) {
        SeekRunner fresh(false, {.fromScene = startScene});
        const double seek = fresh.seekTo(last);
        state.SetIterationTime(seek);
        total += seek;
        longest = std::max(longest, seek);
    }
    state.counters["pct_of_refresh"] =
        100.0 * total / static_cast<double>(state.iterations()) / refreshPeriod;
    state.counters["worst_pct"] = 100.0 * longest / refreshPeriod;
}
// Each run renders the song's tape first (about 0.1 s): a fixed number of them.
BENCHMARK(FirstSeekToEndFromFreshStart)
    ->Arg(1)
    ->Arg(3)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A run begun at scene N that saves scene N+1's start at its second refresh, timed, and
// ends: the first refresh renders the song's tape, which makes its pass too long for a
// start to be saved after it, so the second is the first to save one.
class SceneStartTimer final : public platform::Display {
  public:
    testing_support::VirtualSoundClock soundClock;  // the run's sound device and clock
    double seconds = 0;

    std::string open() override { return ""; }
    int close() override { return 0; }
    void refresh(const video::Block&, const video::Palette&, const platform::Refresh&) override {
        if (seen_++ == 0) {
            music::songAt(driver::wholeRunRefreshes);
            return;
        }
        if (done_) return;
        const auto begin = Clock::now();
        driver::prepareSceneStart();
        seconds = std::chrono::duration<double>(Clock::now() - begin).count();
        done_ = true;
    }
    bool takeViewerInput() override { return done_; }

  private:
    std::uint64_t seen_ = 0;
    bool done_ = false;
};

// Saving the start of the scene after scene N between two passes: scene N replayed
// unseen with its set-up, and the run's own state set aside and put back.
void SaveSceneStart(benchmark::State& state) {
    const int scene = static_cast<int>(state.range(0));
    double longest = 0;
    for (auto _ : state) {
        SceneStartTimer timer;
        const platform::Machine saved = platform::machine;
        platform::machine = {&timer, &timer.soundClock, &timer.soundClock};
        driver::runDemo({.fromScene = scene});
        platform::machine = saved;
        state.SetIterationTime(timer.seconds);
        longest = std::max(longest, timer.seconds);
    }
    state.counters["worst_pct"] = 100.0 * longest / refreshPeriod;
}
BENCHMARK(SaveSceneStart)
    ->DenseRange(1, 5)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Every scene's start saved outside a run: the song's tape and one run replayed unseen.
void PrepareSceneStartsBeforeRun(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(driver::prepareSceneStartsBeforeRun());
}
BENCHMARK(PrepareSceneStartsBeforeRun)->Iterations(5)->Unit(benchmark::kMillisecond);

void WorstSeekInScene(benchmark::State& state) {
    SeekRunner& demo = runner();
    const int scene = static_cast<int>(state.range(0));
    const std::uint64_t worst = driver::sceneStart(scene + 1) - 1;
    const std::uint64_t away = driver::sceneStart(scene == 1 ? 2 : 1);
    double total = 0, longest = 0;
    for (auto _ : state) {
        demo.seekTo(away);
        const double seek = demo.seekTo(worst);
        state.SetIterationTime(seek);
        total += seek;
        longest = std::max(longest, seek);
    }
    state.counters["refresh"] = static_cast<double>(worst);
    // The mean and the longest seek's share of one refresh period, in percent.
    state.counters["pct_of_refresh"] =
        100.0 * total / static_cast<double>(state.iterations()) / refreshPeriod;
    state.counters["worst_pct"] = 100.0 * longest / refreshPeriod;
}
BENCHMARK(WorstSeekInScene)->DenseRange(1, 6)->UseManualTime()->Unit(benchmark::kMillisecond);

// The inspector's first opening: the seek it asks for replays the whole run with
// drawing off for the curve of its fade and flash, then lands on the refresh shown.
void SeekWithLevelSurvey(benchmark::State& state) {
    SeekRunner& demo = runner();
    const std::uint64_t target = driver::sceneStart(4) + 200;
    const std::uint64_t away = driver::sceneStart(2);
    for (auto _ : state) {
        demo.seekTo(away);
        video::levelSurvey.levels.clear();
        video::levelSurvey.wanted = true;
        state.SetIterationTime(demo.seekTo(target));
    }
    state.counters["refreshes"] = static_cast<double>(video::levelSurvey.levels.size());
}
BENCHMARK(SeekWithLevelSurvey)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
