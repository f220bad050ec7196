// The recorder's per-frame costs: encoding one refresh as an indexed PNG in
// memory, and writing that file to disk, on a full-screen textured picture
// (the hardest kind of frame to compress); and the whole run recorded as
// --record records it, in segments, beside the demo alone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/palette.h"
#include "driver/demo.h"
#include "driver/moment.h"
#include "driver/recording_costs.h"
#include "effects/atlas.h"
#include "effects/lookup_renderers.h"
#include "effects/polar_tables.h"
#include "platform/offline/directory_sink.h"
#include "platform/offline/png_file.h"
#include "platform/offline/recorder.h"
#include "platform/offline/recorder_segments.h"
#include "platform/offline/run_spans.h"
#include "platform/output_file.h"
#include "support/work_blocks.h"
#include "video/screen.h"

namespace {

// The title warp drawn once into a block of its own.
struct WarpFrame {
    testing_blocks::ScopedWorkBlocks blocks;
    video::Block& picture = blocks.target();
    WarpFrame() {
        effects::buildTextureAtlas();
        effects::buildTitleWarpTables();
        effects::drawLookupToTarget(effects::quadrantBase2, 0);
    }
};

void EncodeIndexedPng(benchmark::State& state) {
    WarpFrame frame;
    platform::IndexedPngEncoder encoder(1);
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto file = encoder.encode(frame.picture, data::basePalette);
        bytes = file.size();
        benchmark::DoNotOptimize(file.data());
    }
    state.counters["file_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(EncodeIndexedPng)->Unit(benchmark::kMicrosecond);

// Encoding and writing under a temporary name, then the rename, as the recorder does.
void WriteIndexedPngFile(benchmark::State& state) {
    WarpFrame frame;
    platform::IndexedPngEncoder encoder(1);
    const auto dir = std::filesystem::temp_directory_path() / "vorla-bench-png";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "frame.png").string();
    for (auto _ : state) {
        const auto file = encoder.encode(frame.picture, data::basePalette);
        benchmark::DoNotOptimize(platform::writeWholeFile(path, file));
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(WriteIndexedPngFile)->Unit(benchmark::kMicrosecond);

// The same picture as a recording writes its own: each a new file, made unnamed in the
// folder and linked under its name once whole.
void WriteNewIndexedPngFile(benchmark::State& state) {
    WarpFrame frame;
    platform::IndexedPngEncoder encoder(1);
    const auto dir = std::filesystem::temp_directory_path() / "vorla-bench-new-png";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::uint64_t n = 0;
    for (auto _ : state) {
        const auto file = encoder.encode(frame.picture, data::basePalette);
        benchmark::DoNotOptimize(
            platform::writeNewFile((dir / (std::to_string(n++) + ".png")).string(), file));
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(WriteNewIndexedPngFile)->Unit(benchmark::kMicrosecond);

constexpr double refreshPeriod =
    static_cast<double>(platform::dotsPerRefresh) / platform::dotClockHz;

// The demo's run over span on machine, as the program's own recording makes it.
int runSpan(const platform::Machine& machine, const platform::Span& span) {
    const platform::Machine saved = platform::machine;
    platform::machine = machine;
    const int code = driver::runDemo({span.from, 1, span.until, false});
    platform::machine = saved;
    return code;
}

// The multiple of real time of the latest whole runs below, for the ratio.
double demoAloneTimes = 0, segmentedTimes = 0;

// Times the whole run made by record() (which returns the refreshes recorded) once per
// iteration, and reports its multiple of real time.
template <typename Record>
double timeWholeRuns(benchmark::State& state, Record record) {
    std::uint64_t frames = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        frames += record();
        const double run =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(run);
        seconds += run;
    }
    const double times = static_cast<double>(frames) * refreshPeriod / seconds;
    state.counters["times_real_time"] = times;
    return times;
}

// The demo and its music over the whole run, in this process, with nothing kept: the
// bound one process sets.
void WholeRunDemoAlone(benchmark::State& state) {
    demoAloneTimes = timeWholeRuns(state, [] {
        platform::Recorder recorder(std::make_unique<platform::DiscardingSink>(), 0, false);
        runSpan({&recorder.display(), &recorder.sound(), &recorder.clock()}, {});
        return recorder.frames();
    });
}
BENCHMARK(WholeRunDemoAlone)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

// The whole run recorded into files as --record records it: in as many segments as the
// argument, each in a process of its own (0: as the program decides, one per core from
// three on, else one process with its writers). Registered before the scene benchmarks, whose
// demo runs on a thread: the segments are copies of this process, made while it runs one thread.
void WholeRunInSegments(benchmark::State& state) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / "vorla-bench-segments";
    const auto asked = static_cast<unsigned>(state.range(0));
    // Cut by cost, as --record cuts them.
    std::vector<platform::RefreshCost> stretches;
    for (const driver::SceneRecordingCost& c : driver::sceneRecordingCosts())
        stretches.push_back({c.firstRefresh, c.msPerRefresh});
    const unsigned cores = platform::spanCores();
    const unsigned parts = asked != 0                                   ? asked
                           : cores >= platform::minimumCoresForSegments ? cores
                                                                        : 1;
    const auto spans =
        platform::splitSpan(0, driver::wholeRunRefreshes, 0, parts, platform::minimumSegment,
                            {stretches, driver::msPerRefreshBeforeSegmentEnd});
    state.counters["segments"] = static_cast<double>(spans.size());
    const double times = timeWholeRuns(state, [&] {
        std::filesystem::remove_all(dir);
        if (spans.size() == 1) {
            // Fewer than three cores: one process with its writers, as --record does then.
            platform::Recorder recorder(platform::makeDirectorySink(dir.string()), 0, false);
            runSpan({&recorder.display(), &recorder.sound(), &recorder.clock()}, {});
            return recorder.frames();
        }
        if (!platform::prepareOutputDirectory(dir.string()).empty()) return std::uint64_t{0};
        const int code = platform::recordInSegments(
            dir.string(), spans, driver::wholeRunRefreshes, false, runSpan,
            [](const platform::Span& span) { driver::prepareSongBeforeRun(span.from); });
        return code == 0 ? driver::wholeRunRefreshes : 0;
    });
    if (asked == 0) segmentedTimes = times;
    std::filesystem::remove_all(dir);
}
BENCHMARK(WholeRunInSegments)
    ->ArgName("segments")
    ->Arg(0)
    ->Arg(2)
    ->Arg(15)
    ->Unit(benchmark::kSecond)
    ->UseManualTime()
    ->Iterations(1);

// The recording as --record makes it (segments:0) ÷ the demo alone, both measured above
// in this process: a figure that a busy machine moves less than either, since both pay
// for it.
void SegmentedRunPerDemoAlone(benchmark::State& state) {
    const double ratio = demoAloneTimes > 0 ? segmentedTimes / demoAloneTimes : 0;
    for (auto _ : state) state.SetIterationTime(ratio);
    state.counters["ratio"] = ratio;
}
BENCHMARK(SegmentedRunPerDemoAlone)->UseManualTime()->Iterations(1);

}  // namespace
