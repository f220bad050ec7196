// The two tunnels as recorded in a run of the first five scenes: their fades and
// one-shot flashes by song position, the pictures they draw straight into the
// displayed frame, what each leaves on screen, and the black colour 0 of auxPalette.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "data/palette.h"
#include "driver/frame_clock.h"
#include "effects/atlas.h"
#include "effects/lookup_renderers.h"
#include "effects/polar_tables.h"
#include "render3d/geometry.h"
#include "scenes/lookup_scene_rules.h"
#include "scenes/scene_frames.h"
#include "scenes/scenes.h"
#include "video/screen.h"

namespace {

using namespace scene_frames;

constexpr int firstTunnelScene = 3;
constexpr int secondTunnelScene = 5;
constexpr std::uint16_t fadeOutRow =
    49;  // not 48: the tunnels fade out one row later than the title

// What the display held when a scene returned.
struct AfterScene {
    std::vector<std::uint8_t> screen;  // bytes 0..65531 of videoMemory
    video::Palette loaded{};
    video::Palette aux{};
};

AfterScene snapshot() {
    AfterScene s;
    s.screen.assign(video::videoMemory.begin(), video::videoMemory.end() - 4);
    s.loaded = video::loadedPalette;
    s.aux = video::auxPalette;
    return s;
}

// One recorded run of the scenes up to the second tunnel, shared by every test here.
struct TunnelRun {
    InProcessRecording rec{[](std::uint64_t, const platform::Refresh& info) {
        return info.scene == firstTunnelScene || info.scene == secondTunnelScene;
    }};
    AfterScene afterFirstTunnel, afterTwinObjects, afterSecondTunnel;

    TunnelRun() {
        rec.setUp();
        driver::enterScene(1);
        scenes::runTitleScene();
        render3d::initGeometry();
        driver::enterScene(2);
        scenes::runGreetingsScene();
        driver::enterScene(firstTunnelScene);
        scenes::runFirstTunnelScene();
        afterFirstTunnel = snapshot();
        driver::enterScene(4);
        scenes::runTwinObjectScene();
        afterTwinObjects = snapshot();
        driver::enterScene(secondTunnelScene);
        scenes::runSecondTunnelScene();
        afterSecondTunnel = snapshot();
    }

    // The refresh of the scene's first wait, the one that absorbs its table build.
    std::uint64_t entryOf(int scene) const {
        for (std::uint64_t r = 0; r < rec.timeline.size(); ++r) {
            if (rec.timeline[r].scene == scene) return r;
        }
        return 0;
    }
    // Passes of the scene's loop, counted from 1: pass n waits at entry + n and what it
    // draws is shown at entry + n + 1 (the recorder gives every wait one refresh).
    int passesOf(int scene) const {
        const auto n = std::count_if(rec.timeline.begin(), rec.timeline.end(),
                                     [&](const platform::Refresh& i) { return i.scene == scene; });
        return static_cast<int>(n) - 1;
    }
    const platform::Refresh& sawAt(int scene, int pass) const {
        return rec.timeline.at(entryOf(scene) + pass);
    }
    const ShownFrame& shownAfter(int scene, int pass) const {
        return rec.kept.at(entryOf(scene) + pass + 1);
    }
};

TunnelRun* run = nullptr;

// The palette rules both tunnels share, with their own scene number and flash position.
struct Tunnel {
    const char* name;
    int scene;
    std::uint16_t flashPosition;
};
constexpr Tunnel tunnels[] = {{"first tunnel", firstTunnelScene, 7},
                              {"second tunnel", secondTunnelScene, 13}};

class TunnelScenes : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { run = new TunnelRun(); }
    static void TearDownTestSuite() {
        delete run;
        run = nullptr;
    }
    // The pass numbers whose song the predicate accepts, the last pass excluded
    // (the scene ends before anything shows its picture).
    static std::vector<int> passesWhere(const Tunnel& t,
                                        const std::function<bool(const platform::Refresh&)>& keep) {
        std::vector<int> out;
        for (int n = 1; n < run->passesOf(t.scene); ++n) {
            if (keep(run->sawAt(t.scene, n))) out.push_back(n);
        }
        return out;
    }
};

TEST_F(TunnelScenes, FadeInFromBlackBeforeTheFlashPosition) {
    for (const Tunnel& t : tunnels) {
        const std::vector<int> passes = passesWhere(
            t, [&](const platform::Refresh& i) { return i.position < t.flashPosition; });
        ASSERT_GT(passes.size(), 64u) << t.name;
        ASSERT_EQ(passes.front(), 1) << t.name;
        for (int n : passes) {
            const auto level = static_cast<std::int16_t>(std::min(n, int{video::levelFull}));
            EXPECT_EQ(run->shownAfter(t.scene, n).palette, scaledBase(level))
                << t.name << ", pass " << n;
        }
    }
}

TEST_F(TunnelScenes, FlashFiresOnceOnFirstPassOfItsPosition) {
    for (const Tunnel& t : tunnels) {
        const std::vector<int> passes = passesWhere(t, [&](const platform::Refresh& i) {
            return i.position == t.flashPosition && i.row < fadeOutRow;
        });
        ASSERT_GT(passes.size(), 64u) << t.name;
        int k = 0;
        for (int n : passes) {
            ++k;
            const auto amount = static_cast<std::int16_t>(std::max(0, video::levelFull + 1 - k));
            EXPECT_EQ(run->shownAfter(t.scene, n).palette, towardInverse(data::basePalette, amount))
                << t.name << ", pass " << k << " of position " << t.flashPosition;
        }
        const video::Palette& first = run->shownAfter(t.scene, passes.front()).palette;
        for (std::size_t i = video::keepColourZero; i < video::paletteBytes; ++i) {
            ASSERT_EQ(first[i], video::componentMax - data::basePalette[i])
                << t.name << ": inverse colours, byte " << i;
        }
    }
}

TEST_F(TunnelScenes, FadeOutStartsAtRowFortyNine) {
    for (const Tunnel& t : tunnels) {
        int fadePass = 0;
        for (int n : passesWhere(t, [&](const platform::Refresh& i) {
                 return i.position == t.flashPosition && i.row >= fadeOutRow - 1;
             })) {
            const platform::Refresh& saw = run->sawAt(t.scene, n);
            if (saw.row < fadeOutRow) {
                EXPECT_EQ(run->shownAfter(t.scene, n).palette, data::basePalette)
                    << t.name << ": row " << saw.row << " keeps the full colours";
                continue;
            }
            ++fadePass;
            const auto level = static_cast<std::int16_t>(std::max(0, video::levelFull - fadePass));
            EXPECT_EQ(run->shownAfter(t.scene, n).palette, scaledBase(level))
                << t.name << ": row " << saw.row << ", fade pass " << fadePass;
        }
        EXPECT_GT(fadePass, video::levelFull) << t.name << ": rows 49..63 outlast the fade";
    }
}

TEST_F(TunnelScenes, EndAfterOnePassPastTheFlashPositionWithColourZeroBlack) {
    for (const Tunnel& t : tunnels) {
        const int last = run->passesOf(t.scene);
        EXPECT_EQ(run->sawAt(t.scene, last).position, t.flashPosition + 1) << t.name;
        EXPECT_EQ(run->sawAt(t.scene, last - 1).position, t.flashPosition) << t.name;
        for (int n = 1; n < last; ++n) {
            EXPECT_TRUE(colourZeroBlack(run->shownAfter(t.scene, n).palette))
                << t.name << ", pass " << n;
        }
    }
}

// The tunnel pictures rebuilt from the renderers, for the pass's own angle (the
// recorder's delta is 1, so pass n runs at angle n).
std::vector<std::uint8_t> twistedTunnelAt(int angle) {
    scenes::fillTwistTable(effects::twistTable, render3d::cosineOf(angle));
    effects::drawTwistedTunnel();
    return visible(video::videoMemory);
}

std::vector<std::uint8_t> slidingTunnelAt(int angle, std::uint16_t position) {
    const std::int32_t s = render3d::sineOf(angle), c = render3d::cosineOf(angle);
    if (position == 12) {
        effects::drawLookupToScreen(effects::quadrantBase0, scenes::secondTunnelScroll(s, c));
    } else {
        effects::drawLookupToScreen(effects::quadrantBase2,
                                    scenes::secondTunnelReversedScroll(s, c));
    }
    return visible(video::videoMemory);
}

TEST_F(TunnelScenes, FirstTunnelTwistsByTheCosineOfItsPassAngle) {
    effects::buildFirstTunnelTables();
    const int passes = run->passesOf(firstTunnelScene);
    for (int n : {1, 2, 256, 300, 512, passes - 1}) {
        const long at =
            firstDifference(run->shownAfter(firstTunnelScene, n).pixels, twistedTunnelAt(n));
        EXPECT_EQ(at, -1) << "pass " << n << ": first wrong pixel at index " << at;
    }
}

TEST_F(TunnelScenes, FirstTunnelLeavesTheScreenClearedAndAuxColourZeroBlack) {
    EXPECT_TRUE(allZero(run->afterFirstTunnel.screen)) << "bytes 0..65531 of the displayed frame";
    EXPECT_TRUE(colourZeroBlack(run->afterFirstTunnel.aux));
}

TEST_F(TunnelScenes, SecondTunnelWearsTileZeroInPositionTwelveAndTileTwoFromThirteen) {
    effects::buildSecondTunnelTables();
    const int passes = run->passesOf(secondTunnelScene);
    std::vector<int> checked;
    for (int n = 1; n < passes; ++n) {
        const std::uint16_t position = run->sawAt(secondTunnelScene, n).position;
        // The first and last passes of each position, and some between.
        const bool firstOfPosition =
            n == 1 || run->sawAt(secondTunnelScene, n - 1).position != position;
        const bool lastOfPosition = run->sawAt(secondTunnelScene, n + 1).position != position;
        if (!firstOfPosition && !lastOfPosition && n % 97 != 0) continue;
        checked.push_back(n);
        const long at = firstDifference(run->shownAfter(secondTunnelScene, n).pixels,
                                        slidingTunnelAt(n, position));
        EXPECT_EQ(at, -1) << "pass " << n << " in position " << position
                          << ": first wrong pixel at index " << at;
    }
    EXPECT_GE(checked.size(), 8u);
}

TEST_F(TunnelScenes, SecondTunnelLeavesItsLastPictureUnderItsLastPalette) {
    const int last = run->passesOf(secondTunnelScene);
    // The last pass draws nothing: the screen still holds what the pass before drew,
    // the picture the last refresh of the scene showed.
    const ShownFrame& lastShown = run->rec.kept.rbegin()->second;
    ASSERT_EQ(run->rec.kept.rbegin()->first, run->entryOf(secondTunnelScene) + last);
    const std::vector<std::uint8_t> screen(
        run->afterSecondTunnel.screen.begin(),
        run->afterSecondTunnel.screen.begin() + video::screenBytes);
    EXPECT_EQ(firstDifference(screen, lastShown.pixels), -1);
    EXPECT_FALSE(allZero(screen));
    EXPECT_EQ(run->afterSecondTunnel.loaded, lastShown.palette);
}

TEST_F(TunnelScenes, AuxPaletteColourZeroIsStillBlackWhenTheSecondTunnelStarts) {
    EXPECT_TRUE(colourZeroBlack(run->afterTwinObjects.aux))
        << "the twin-object scene must not write colour 0 of auxPalette";
    EXPECT_TRUE(colourZeroBlack(run->afterSecondTunnel.aux));
}

}  // namespace
