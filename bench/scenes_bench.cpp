// Per-pass cost of the title warp and the two tunnels (everything a pass does but
// wait for the refresh), against the 14.3 ms one refresh of the 70 Hz mode allows.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

#include "data/palette.h"
#include "driver/frame_clock.h"
#include "effects/atlas.h"
#include "effects/lookup_renderers.h"
#include "effects/polar_tables.h"
#include "render3d/geometry.h"
#include "scenes/lookup_scene_rules.h"
#include "support/work_blocks.h"
#include "text/font.h"
#include "video/fade.h"
#include "video/screen.h"

namespace {

// Work blocks with real content: the atlas, and one table pair per scene built on demand.
struct Blocks {
    testing_blocks::ScopedWorkBlocks blocks;
    video::Block& title = blocks.target();
    Blocks() {
        effects::buildTextureAtlas();
        render3d::initGeometry();
    }
};

Blocks& blocks() {
    static Blocks instance;
    return instance;
}

// Position 1, row 40: all three credit lines over the warp, and the fade not yet begun.
void TitlePass(benchmark::State& state) {
    Blocks& b = blocks();
    effects::buildTitleWarpTables();
    video::renderTarget = &b.title;
    std::uint16_t angle = 0;
    for (auto _ : state) {
        video::blendTowardInverse(video::workPalette, data::basePalette, 0, video::keepColourZero);
        video::setPalette(video::workPalette);
        angle = static_cast<std::uint16_t>((angle + 1) & render3d::angleMask);
        effects::drawLookupToTarget(effects::quadrantBase2, scenes::titleWarpScroll(angle));
        for (const scenes::CreditLine& line : scenes::creditLines) {
            if (scenes::creditShows(line, 1, 40)) {
                text::drawText(line.text,
                               static_cast<std::uint16_t>(line.topRow * video::screenWidth),
                               text::centredFlag);
            }
        }
        video::presentBuffer(b.title);
        benchmark::DoNotOptimize(video::videoMemory.data());
    }
}
BENCHMARK(TitlePass)->Unit(benchmark::kMillisecond);

// Position 7, row 55: the flash decaying and the fade-out running, so both palette
// operations happen as in the busiest pass.
void FirstTunnelPass(benchmark::State& state) {
    blocks();
    effects::buildFirstTunnelTables();
    video::Flash flash;
    std::uint16_t angle = 0;
    driver::Refresh now{};
    now.position = 7;
    now.row = 55;
    now.delta = 1;
    for (auto _ : state) {
        video::fadeLevel = video::levelFull;
        flash.reset();
        scenes::stepTunnelPalette(now, flash, scenes::firstTunnelFlashPosition);
        angle = static_cast<std::uint16_t>((angle + 1) & render3d::angleMask);
        scenes::fillTwistTable(effects::twistTable, render3d::CosineTable[angle]);
        effects::drawTwistedTunnel();
        benchmark::DoNotOptimize(video::videoMemory.data());
    }
}
BENCHMARK(FirstTunnelPass)->Unit(benchmark::kMillisecond);

void SecondTunnelPass(benchmark::State& state) {
    blocks();
    effects::buildSecondTunnelTables();
    video::Flash flash;
    std::uint16_t angle = 0;
    driver::Refresh now{};
    now.position = 13;
    now.row = 55;
    now.delta = 1;
    for (auto _ : state) {
        video::fadeLevel = video::levelFull;
        flash.reset();
        scenes::stepTunnelPalette(now, flash, scenes::secondTunnelFlashPosition);
        angle = static_cast<std::uint16_t>((angle + 1) & render3d::angleMask);
        effects::drawLookupToScreen(effects::quadrantBase2,
                                    scenes::secondTunnelReversedScroll(
                                        render3d::SineTable[angle], render3d::CosineTable[angle]));
        benchmark::DoNotOptimize(video::videoMemory.data());
    }
}
BENCHMARK(SecondTunnelPass)->Unit(benchmark::kMillisecond);

void FillTwistTable(benchmark::State& state) {
    std::array<std::uint8_t, effects::twistEntries> table{};
    std::int32_t cosine = -256;
    for (auto _ : state) {
        scenes::fillTwistTable(table, cosine);
        cosine = cosine == 256 ? -256 : cosine + 1;
        benchmark::DoNotOptimize(table.data());
    }
}
BENCHMARK(FillTwistTable);

}  // namespace
