// Per-frame cost of the three lookup renderers, beside a plain copy of one
// 64,000-byte picture as the floor any full-screen pass stands on.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include "effects/atlas.h"
#include "effects/lookup_renderers.h"
#include "effects/polar_tables.h"
#include "support/work_blocks.h"
#include "video/screen.h"

namespace {

// The blocks the renderers read, built once with real content: the atlas and the
// second tunnel's tables (any table pair costs the same per pixel).
struct Blocks {
    testing_blocks::ScopedWorkBlocks blocks;
    Blocks() {
        effects::buildTextureAtlas();
        effects::buildSecondTunnelTables();
        for (std::size_t i = 0; i < effects::twistEntries; ++i) {
            effects::twistTable[i] = static_cast<std::uint8_t>(i * 6);
        }
    }
};

Blocks& blocks() {
    static Blocks instance;
    return instance;
}

// A scroll that changes every frame, as the scenes' does.
std::uint16_t nextScroll(std::uint16_t& scroll) {
    return scroll = static_cast<std::uint16_t>(scroll + 0x0103);
}

void CopyPictureBaseline(benchmark::State& state) {
    Blocks& b = blocks();
    for (auto _ : state) {
        std::memcpy(video::videoMemory.data(), b.blocks.target().data(), video::screenBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * video::screenBytes));
}
BENCHMARK(CopyPictureBaseline);

void DrawTwistedTunnel(benchmark::State& state) {
    blocks();
    for (auto _ : state) {
        effects::drawTwistedTunnel();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * video::screenBytes));
}
BENCHMARK(DrawTwistedTunnel);

void DrawLookupToScreen(benchmark::State& state) {
    blocks();
    std::uint16_t scroll = 0;
    for (auto _ : state) {
        effects::drawLookupToScreen(effects::quadrantBase0, nextScroll(scroll));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * video::screenBytes));
}
BENCHMARK(DrawLookupToScreen);

void DrawLookupToTarget(benchmark::State& state) {
    blocks();
    std::uint16_t scroll = 0;
    for (auto _ : state) {
        effects::drawLookupToTarget(effects::quadrantBase2, nextScroll(scroll));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * video::screenBytes));
}
BENCHMARK(DrawLookupToTarget);

}  // namespace
