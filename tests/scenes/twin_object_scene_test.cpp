// The twin-object scene as recorded: the brightened palette faded in during
// position 8 and out from row 41 of position 11, the knot and sphere at each pass's
// pose with the shadow where the turned, farther copy of the knot comes out nearer,
// and the end on the first pass that sees position 12.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "data/palette.h"
#include "meshes/objects.h"
#include "render3d/mapped_mesh.h"
#include "render3d/shaded_mesh.h"
#include "scenes/object_scene_rules.h"
#include "scenes/object_scene_run.h"
#include "scenes/scenes.h"
#include "video/fade.h"
#include "video/screen.h"

namespace {

using namespace scene_frames;
using object_scene_run::SceneRun;

// Records the twin scene once for the whole suite, then checks the recorded passes against
// palettes and pictures computed here. SetUpTestSuite makes the run and copies two video globals
// right after it. The tests go through the run by pass number, starting at 1, with sawAt giving
// the position and row a pass saw and shownAfter what it put on screen. expectedPicture redraws a
// pass's pose in the shared work buffers, and so has to put renderTarget back when it is done
// drawing.
constexpr int twinScene = 4;
constexpr std::uint16_t entryPosition = 8;
constexpr std::uint16_t fadeOutPosition = 11;
constexpr std::uint16_t fadeOutRow = 41;

SceneRun* run = nullptr;
video::Block* targetAfter = nullptr;
video::Palette auxAfter{};

// Adds 5 to each component and caps it at 63, so 10 becomes 15 and 60 becomes 63. The loop starts
// at 3 because the first three bytes are colour 0, which stays at zero.
video::Palette brightenedBase() {
    video::Palette p{};
    for (std::size_t i = 3; i < p.size(); ++i) {
        p[i] = static_cast<std::uint8_t>(std::min(data::basePalette[i] + 5, 63));
    }
    return p;
}

class TwinObjectScene : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        run = new SceneRun(twinScene, entryPosition, [] { scenes::runTwinObjectScene(); });
        targetAfter = video::renderTarget;
        auxAfter = video::auxPalette;
    }
    static void TearDownTestSuite() {
        delete run;
        run = nullptr;
    }
    // Pass n waits first, then draws: palette and picture show at the next wait.
    static const ShownFrame& shownAfter(int n) { return run->shownAt(n + 1); }
};

// What pass n must show, and how many of its pixels the shadow darkened.
struct Expected {
    std::vector<std::uint8_t> picture;
    int darkened = 0;
};

Expected expectedPicture(int n) {
    // The phase wraps every 1024 passes, while angleY is taken from the unwrapped n: pass 1300 has
    // phase 276 and angleY 2600.
    const int phase = n & 1023;
    const auto angleY = static_cast<std::int16_t>(2 * n);
    const auto angleZ =
        static_cast<std::int16_t>(render3d::cosineOf(2 * phase) / 2 + render3d::sineOf(phase));
    video::Block& a = *video::workBufferA;
    video::Block& b = *video::workBufferB;
    video::Block* saved = video::renderTarget;
    a.fill(0);
    b.fill(0);
    video::renderTarget = &b;
    render3d::drawShadedMesh(render3d::modelVertices.data(), render3d::meshFaces.data(), 153, 306,
                             {768, angleY, angleZ, 0, 0, 1200});
    video::renderTarget = &a;
    // The second copy is turned by 128 and 64 against the first and drawn with 1400 in place of
    // 1200.
    render3d::drawShadedMesh(
        render3d::modelVertices.data(), render3d::meshFaces.data(), 153, 306,
        {768 + 128, static_cast<std::int16_t>(angleY + 64), angleZ, 0, 0, 1400});
    // Both pictures are copied out before the next fill, because buffer a is cleared and used
    // again for the mapped mesh.
    const std::vector<std::uint8_t> first = visible(b), second = visible(a);
    a.fill(0);
    render3d::drawMappedMesh(render3d::modelVertices.data(), render3d::meshFaces.data(),
                             render3d::modelNormals.data(), 317, 630, 8,
                             {768, angleY, angleZ, 0, 0, 1200});
    video::renderTarget = saved;

    scenes::RemapTable remap{};
    scenes::fillRemapTable(remap, data::basePalette);
    Expected e{visible(a)};
    for (std::size_t i = 0; i < e.picture.size(); ++i) {
        // Zero means nothing was drawn there, since both buffers started cleared, so a pixel needs
        // both copies to be shadowed. With first 20 and second 25 it is in shadow; with equal
        // values it is not.
        const bool shadow = first[i] != 0 && second[i] != 0 && second[i] > first[i];
        if (shadow && e.picture[i] != 0) {
            e.picture[i] = remap[e.picture[i]];
            ++e.darkened;
        }
    }
    return e;
}

TEST_F(TwinObjectScene, BrightenedPaletteFadesInDuringPositionEight) {
    // n outlives the loop and ends as the first pass that saw another position, so n > 64 below
    // proves that passes 1 to 64 all ran in position 8. The fade level is n itself up to 64 and
    // then holds.
    int n = 1;
    for (; run->sawAt(n).position == entryPosition; ++n) {
        EXPECT_EQ(shownAfter(n).palette,
                  [&] {
                      video::Palette p{};
                      video::scalePalette(p, brightenedBase(),
                                          static_cast<std::int16_t>(std::min(n, 64)),
                                          video::keepColourZero);
                      return p;
                  }())
            << "pass " << n;
    }
    EXPECT_GT(n, 64) << "position 8 outlasts the fade-in";
    EXPECT_EQ(auxAfter, brightenedBase()) << "colour 0 of auxPalette stays black";
}

TEST_F(TwinObjectScene, FullColoursThenFadeOutFromRowFortyOneOfPositionEleven) {
    int fadePass = 0;
    int n = 1;
    while (run->sawAt(n).position == entryPosition) ++n;
    // Pass n shows at wait n + 1, so passes() - 1 is the last one that can be looked up.
    for (; n < run->passes(); ++n) {
        const platform::Refresh& saw = run->sawAt(n);
        // The count goes up before the palette is computed, so the first pass at row 41 or later
        // already expects level 63. The 64th reaches 0, and max keeps later ones there.
        if (saw.position == fadeOutPosition && saw.row >= fadeOutRow) ++fadePass;
        video::Palette p{};
        video::scalePalette(p, brightenedBase(),
                            static_cast<std::int16_t>(std::max(0, 64 - fadePass)),
                            video::keepColourZero);
        EXPECT_EQ(shownAfter(n).palette, p)
            << "pass " << n << " saw " << saw.position << ":" << saw.row;
    }
    EXPECT_GT(fadePass, 64) << "rows 41..63 outlast the fade";
}

TEST_F(TwinObjectScene, EndsOnTheFirstPassThatSeesPositionTwelve) {
    EXPECT_EQ(run->sawAt(run->passes()).position, 12);
    EXPECT_EQ(run->sawAt(run->passes() - 1).position, 11);
    EXPECT_EQ(targetAfter, video::workBufferA);
}

TEST_F(TwinObjectScene, EachPassShowsTheKnotInTheSphereWithItsShadow) {
    // 1300 lies past the wrap of the phase at 1024, and passes() - 1 is the last pass with a
    // picture.
    const int checks[] = {1, 2, 3, 100, 333, 512, 1000, 1300, run->passes() - 1};
    int shadowed = 0;
    for (int n : checks) {
        const Expected e = expectedPicture(n);
        // Without this, a blank expected picture would match a blank screen and the comparison
        // would prove nothing.
        ASSERT_FALSE(allZero(e.picture)) << "pass " << n;
        EXPECT_EQ(firstDifference(shownAfter(n).pixels, e.picture), -1) << "pass " << n;
        shadowed += e.darkened > 0;
    }
    EXPECT_GE(shadowed, 5) << "most checked poses show some shadow";
}

}  // namespace
