// What a video export does per frame in its own threads instead of in ffmpeg:
// the squares made and the colours converted into the planes the encoder takes,
// at the default 1280x800. Its cost beside the encoder's (tens of milliseconds a
// frame) is what the export spends outside ffmpeg.
#include <benchmark/benchmark.h>

#include <vector>

#include "data/palette.h"
#include "platform/offline/video_sink_planes.h"

namespace {

void ExpandVideoPlanes(benchmark::State& state) {
    const auto layout = static_cast<platform::PlaneLayout>(state.range(0));
    const int scale = static_cast<int>(state.range(1));
    // The expansion is table lookups: any picture costs the same.
    video::Block frame{};
    for (std::size_t i = 0; i < video::screenBytes; ++i)
        frame[i] =
            static_cast<std::uint8_t>(i % video::screenWidth * 5 + i / video::screenWidth * 11);
    std::vector<std::uint8_t> planes(
        platform::planeBytes(layout, video::screenWidth * scale, video::screenHeight * scale));
    for (auto _ : state) {
        platform::expandPlanes(frame, data::basePalette, scale, layout, planes.data());
        benchmark::DoNotOptimize(planes.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * planes.size()));
}
BENCHMARK(ExpandVideoPlanes)
    ->ArgNames({"layout", "scale"})  // layout 0: gbrp (.mkv), 1: yuv420p (.mp4)
    ->Args({static_cast<int>(platform::PlaneLayout::gbrp), 4})
    ->Args({static_cast<int>(platform::PlaneLayout::yuv420p), 4})
    ->Args({static_cast<int>(platform::PlaneLayout::yuv420p), 3})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
