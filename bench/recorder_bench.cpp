// The recorder's per-frame costs: encoding one refresh as an indexed PNG in
// memory, and writing that file to disk, on a full-screen textured picture
// (the hardest kind of frame to compress).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "data/palette.h"
#include "effects/atlas.h"
#include "effects/lookup_renderers.h"
#include "effects/polar_tables.h"
#include "platform/offline/png_file.h"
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

}  // namespace
