// The cost of one pass of each scene, measured on the real scene code from the
// state a real run reaches: the whole demo runs on a thread of its own on a
// machine whose song clock this benchmark holds. It plays to a chosen song
// position, stops the clock there, and then each benchmark iteration lets
// exactly one more pass run (delta 1, the song standing still). The demo
// thread times the pass itself, from leaving one refresh to reaching the next,
// so the hand-off between the two threads is not counted.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "driver/demo.h"
#include "platform/machine.h"
#include "platform/module_player.h"
#include "platform/offline/directory_sink.h"
#include "platform/offline/recorder.h"
#include "video/screen.h"

namespace {

// Song time as order position and row, ordered as the song plays.
struct SongTime {
    int position, row;
    bool reachedBy(const platform::Refresh& i) const {
        return i.position > position || (i.position == position && i.row >= row);
    }
};

class DemoRunner final : public platform::Display, public platform::RefreshClock {
  public:
    DemoRunner() {
        platform::machine = {this, &sound_, this};
        thread_ = std::thread([] { driver::runDemo(); });
    }

    ~DemoRunner() override {
        // Let the demo play on to its end, unmeasured, so its thread ends normally.
        {
            std::lock_guard lock(mutex_);
            target_ = SongTime{1000, 0};
            mode_ = Mode::running;
        }
        changed_.notify_all();
        thread_.join();
    }

    /// Runs the demo until the song reaches t, then holds it there (at once if it is held there
    /// already).
    void holdAt(SongTime t) {
        std::unique_lock lock(mutex_);
        if (mode_ == Mode::held && t.reachedBy(held_)) return;
        target_ = t;
        mode_ = Mode::running;
        changed_.notify_all();
        changed_.wait(lock, [this] { return mode_ == Mode::held; });
    }

    /// Lets exactly one pass of the held scene run; returns how long it took, in seconds.
    double onePass() {
        std::unique_lock lock(mutex_);
        ++passesAllowed_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return passesAllowed_ == 0; });
        return std::chrono::duration<double>(passEnded_ - passStarted_).count();
    }

    int heldScene() const { return held_.scene; }

    // Display: every refresh the demo shows is a point where the benchmark may take over.
    std::string open() override { return ""; }
    int close() override { return 0; }
    void refresh(const video::Block&, const video::Palette&,
                 const platform::Refresh& info) override {
        const auto reached = std::chrono::steady_clock::now();
        std::unique_lock lock(mutex_);
        if (mode_ == Mode::running && target_.reachedBy(info)) {
            mode_ = Mode::held;
            held_ = info;
            changed_.notify_all();
        }
        if (mode_ != Mode::held) return;
        if (passesAllowed_ > 0) {
            passesAllowed_ = 0;  // the pass that was allowed has reached its next wait
            passEnded_ = reached;
            changed_.notify_all();
        }
        changed_.wait(lock, [this] { return mode_ != Mode::held || passesAllowed_ > 0; });
        passStarted_ = std::chrono::steady_clock::now();
    }
    bool takeViewerInput() override { return false; }

    // Clock: virtual time, advancing one refresh per wait only while the song runs.
    void start(void (*onTick)()) override { onTick_ = onTick; }
    void stop() override { onTick_ = nullptr; }
    void awaitTick(const std::atomic<std::uint16_t>&) override {
        if (!sound_.held()) sound_.advance();
        if (onTick_ != nullptr) onTick_();
    }

  private:
    enum class Mode { running, held };

    // The music is rendered as the song clock advances and not at all while it is held.
    class Sound final : public platform::SoundDevice {
      public:
        explicit Sound(DemoRunner& r) : r_(r) {}
        std::string open() override { return ""; }
        void start(platform::ModulePlayer& player) override { player_ = &player; }
        void stop() override { player_ = nullptr; }
        void close() override {}
        std::uint64_t heardFrames() override {
            return platform::refreshEndFrame(ticks_ > 0 ? ticks_ - 1 : 0);
        }
        bool held() {
            std::lock_guard lock(r_.mutex_);
            return r_.mode_ == Mode::held;
        }
        void advance() {
            ++ticks_;
            const std::uint64_t end = platform::refreshEndFrame(ticks_);
            if (player_ != nullptr && end > rendered_) {
                scratch_.resize(static_cast<std::size_t>(end - rendered_) * 2);
                player_->render(scratch_);
            }
            rendered_ = end;
        }

      private:
        DemoRunner& r_;
        platform::ModulePlayer* player_ = nullptr;
        std::uint64_t ticks_ = 0, rendered_ = 0;
        std::vector<std::int16_t> scratch_;
    };

    std::mutex mutex_;
    std::condition_variable changed_;
    Mode mode_ = Mode::running;
    SongTime target_{0, 0};
    platform::Refresh held_{};
    int passesAllowed_ = 0;
    std::chrono::steady_clock::time_point passStarted_{}, passEnded_{};
    Sound sound_{*this};
    void (*onTick_)() = nullptr;
    std::thread thread_;
};

DemoRunner& runner() {
    static DemoRunner instance;
    return instance;
}

constexpr double refreshPeriod =
    static_cast<double>(platform::dotsPerRefresh) / platform::dotClockHz;

// Every pass timed so far, in seconds, by scene number (1..6).
std::array<std::vector<double>, 7> passSeconds;

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    const auto middle = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
    std::nth_element(v.begin(), middle, v.end());
    return *middle;
}

// One benchmark per scene, at a song time where that scene does all its work.
void ScenePass(benchmark::State& state, int scene, SongTime at) {
    DemoRunner& demo = runner();
    demo.holdAt(at);
    if (demo.heldScene() != scene) {
        state.SkipWithError("the demo is past this scene; run the scene benchmarks in order");
        return;
    }
    double total = 0;
    for (auto _ : state) {
        const double pass = demo.onePass();
        state.SetIterationTime(pass);
        total += pass;
        passSeconds[static_cast<std::size_t>(scene)].push_back(pass);
    }
    // The mean pass's share of one refresh period, in percent (a plain number, no unit).
    state.counters["pct_of_refresh"] =
        100.0 * total / static_cast<double>(state.iterations()) / refreshPeriod;
}

// Runs the whole sequence through a recorder into sink; returns the refreshes recorded.
std::uint64_t recordWholeRun(std::unique_ptr<platform::FrameSink> sink) {
    platform::Recorder recorder(std::move(sink), 0, false);
    const platform::Machine saved = platform::machine;
    platform::machine = {&recorder.display(), &recorder.sound(), &recorder.clock()};
    driver::runDemo();
    platform::machine = saved;
    video::releaseBlock(video::workBufferB);
    video::workBufferB = nullptr;
    return recorder.frames();
}

// Runs the whole sequence into a fresh sink per iteration, timing each run, and
// reports refreshes per second and the multiple of real time as plain numbers.
template <typename MakeSink>
void timeWholeRuns(benchmark::State& state, MakeSink makeSink) {
    std::uint64_t frames = 0;
    double seconds = 0;
    for (auto _ : state) {
        auto sink = makeSink();
        const auto start = std::chrono::steady_clock::now();
        frames += recordWholeRun(std::move(sink));
        const double run =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(run);
        seconds += run;
    }
    state.counters["frames_per_second"] = static_cast<double>(frames) / seconds;
    state.counters["times_real_time"] = static_cast<double>(frames) * refreshPeriod / seconds;
}

// A sink that keeps nothing: what is left is the demo's own work and its music.
class DiscardingSink final : public platform::FrameSink {
  public:
    std::string begin() override { return ""; }
    void frame(std::uint64_t, const video::Block& frame, const video::Palette&,
               const platform::Refresh&) override {
        benchmark::DoNotOptimize(frame.data());
    }
    void audio(std::span<const std::int16_t> samples) override {
        benchmark::DoNotOptimize(samples.data());
    }
    void finish(bool) override {}
    std::string error() const override { return ""; }
};

}  // namespace

// The offline recorder over the whole sequence, writing its files as a user's run
// does: how many refreshes it makes per second, and how much faster than real time.
// The argument is the number of writer threads (0: as many as a user's run takes).
// Registered first, so it never runs while the scene benchmarks hold the demo.
void WholeRecordedRun(benchmark::State& state) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "vorla-bench-record";
    const auto writers = static_cast<unsigned>(state.range(0));
    timeWholeRuns(state, [&] {
        std::filesystem::remove_all(dir);
        return writers == 0 ? platform::makeDirectorySink(dir.string())
                            : platform::makeDirectorySink(dir.string(), writers);
    });
    std::filesystem::remove_all(dir);
}
BENCHMARK(WholeRecordedRun)
    ->ArgName("writers")
    ->Arg(0)
    ->Arg(2)
    ->Arg(4)
    ->Arg(1)
    ->Unit(benchmark::kSecond)
    ->UseManualTime()
    ->Iterations(1);

// The same run with its frames and music thrown away: the bound that the demo's
// own thread, drawing the scenes and rendering the music, sets on the recorder.
void WholeRunWithoutFiles(benchmark::State& state) {
    timeWholeRuns(state, [] { return std::make_unique<DiscardingSink>(); });
}
BENCHMARK(WholeRunWithoutFiles)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

// The passes run on the demo's thread, which times each one itself.
BENCHMARK_CAPTURE(ScenePass, title_with_credits, 1, SongTime{1, 40})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(ScenePass, greetings_with_names, 2, SongTime{4, 20})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(ScenePass, first_tunnel, 3, SongTime{6, 32})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(ScenePass, twin_objects, 4, SongTime{9, 32})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(ScenePass, second_tunnel, 5, SongTime{13, 20})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(ScenePass, final_rocking, 6, SongTime{16, 32})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// Each object scene's median pass as a multiple of the first tunnel's, from
// the passes timed above in this process: a figure that a busy or a faster
// machine moves far less than the passes' own times, since both scenes pay it.
void ScenePassPerFirstTunnel(benchmark::State& state) {
    const double tunnel = median(passSeconds[3]);
    for (auto _ : state) state.SetIterationTime(tunnel);
    if (tunnel <= 0) {
        state.SkipWithError("run the scene pass benchmarks first");
        return;
    }
    state.counters["greetings"] = median(passSeconds[2]) / tunnel;
    state.counters["twin"] = median(passSeconds[4]) / tunnel;
    state.counters["final"] = median(passSeconds[6]) / tunnel;
}
BENCHMARK(ScenePassPerFirstTunnel)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
