// The greetings scene as recorded: the fade-in from black, full colours through
// the names, the fade-out from row 31 of position 5, the object drawn at the pose
// of each pass (spin, swing, counter-turning coils, rocking from position 4), the
// sixteen names one per four rows on their fixed rows, and the end at row 60.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "data/font.h"
#include "effects/atlas.h"
#include "meshes/objects.h"
#include "render3d/mapped_mesh.h"
#include "render3d/transform.h"
#include "scenes/object_scene_rules.h"
#include "scenes/object_scene_run.h"
#include "scenes/scenes.h"
#include "text/font.h"
#include "video/screen.h"

namespace {

using namespace scene_frames;
using object_scene_run::SceneRun;
using render3d::Vec3;

constexpr int greetingsScene = 2;
constexpr std::uint16_t entryPosition = 2;
constexpr std::uint16_t namesPosition = 4;
constexpr std::uint16_t fadeOutRow = 31;
constexpr std::uint8_t firstFontColour = 249;  // the textures use colours 1..232 only

// The sixteen names' top pixel rows: the first sixteen randomBelow(170) after start.
constexpr std::array<std::uint16_t, 16> nameRows{0,  5,  146, 34, 46, 114, 54, 27,
                                                 63, 72, 13,  80, 11, 142, 10, 49};

SceneRun* run = nullptr;
video::Block* targetAfter = nullptr;

class GreetingsScene : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        run = new SceneRun(greetingsScene, entryPosition, [] {
            scenes::randomSeed = 0;  // as at program start
            scenes::runGreetingsScene();
        });
        targetAfter = video::renderTarget;
    }
    static void TearDownTestSuite() {
        delete run;
        run = nullptr;
        scenes::randomSeed = 0;
    }

    // Pass n's palette is loaded before its wait: it shows at entry + n, set from the
    // song as the previous wait saw it.
    static const video::Palette& paletteOf(int n) { return run->shownAt(n).palette; }
    // Pass n's picture shows at the next pass's wait.
    static const std::vector<std::uint8_t>& pictureOf(int n) { return run->shownAt(n + 1).pixels; }
    // The passes whose object (and fade) saw the song satisfying keep.
    template <typename Keep>
    static std::vector<int> passesWhere(Keep keep) {
        std::vector<int> out;
        for (int n = 1; n <= run->passes(); ++n) {
            if (keep(run->sawAt(n - 1))) out.push_back(n);
        }
        return out;
    }
};

// The picture pass n must draw: the pose follows from the pass count (every wait of
// the recorder is one refresh) and from how many passes so far saw position 4 or later.
std::vector<std::uint8_t> expectedPicture(int n) {
    static std::vector<Vec3> rest1, rest3;
    if (rest1.empty()) {
        // The scene leaves its attributes, normals and map coordinates in place; only the
        // coils have moved since the build.
        meshes::buildGreetingsObject();
        const auto& c1 = meshes::greetCoil1Vertices;
        const auto& c3 = meshes::greetCoil3Vertices;
        rest1.assign(render3d::modelVertices.begin() + c1.first - 1,
                     render3d::modelVertices.begin() + c1.last());
        rest3.assign(render3d::modelVertices.begin() + c3.first - 1,
                     render3d::modelVertices.begin() + c3.last());
    }
    int rocking = 0;
    for (int k = 1; k <= n; ++k) rocking += run->sawAt(k - 1).position >= namesPosition;
    const int spin = (128 + n) & 1023;
    const auto coilAngle = static_cast<std::int16_t>(4 * spin);
    const auto angleZ = static_cast<std::int16_t>(
        rocking == 0 ? 0 : render3d::sineOf(rocking) * std::min(rocking, 64) / 128);
    const auto distance = static_cast<std::int16_t>(2 * render3d::sineOf(spin) + 1100);

    const auto turn = [](const std::vector<Vec3>& rest, const meshes::Run& run, std::int16_t a) {
        std::vector<Vec3> turned(rest.size());
        render3d::rotateVertices(rest.data(), turned.data(), run.count, 0, 0, a);
        std::copy(turned.begin(), turned.end(), render3d::modelVertices.begin() + run.first - 1);
    };
    turn(rest1, meshes::greetCoil1Vertices, coilAngle);
    turn(rest3, meshes::greetCoil3Vertices, static_cast<std::int16_t>(-coilAngle));
    video::clearBuffer(*video::workBufferA, video::screenBytes);
    render3d::drawMappedMesh(render3d::modelVertices.data(), render3d::meshFaces.data(),
                             render3d::modelNormals.data(), meshes::greetingsVertexTotal,
                             meshes::greetingsFaceTotal, 8,
                             {768, static_cast<std::int16_t>(n), angleZ, 0, 0, distance});
    const platform::Refresh& text = run->sawAt(n);
    if (text.position == namesPosition) {
        video::Block* saved = video::renderTarget;
        video::renderTarget = video::workBufferA;
        const std::uint16_t g = text.row / 4;
        text::drawText(data::greetingsTable[g], nameRows[g] * video::screenWidth,
                       text::centredFlag);
        video::renderTarget = saved;
    }
    return visible(*video::workBufferA);
}

TEST_F(GreetingsScene, SetUpKeepsTheScreenBlackUnderTheBasePalette) {
    EXPECT_EQ(run->sawAt(0).position, entryPosition);
    EXPECT_EQ(run->shownAt(0).palette, data::basePalette);
    EXPECT_TRUE(allZero(run->shownAt(0).pixels));
    EXPECT_TRUE(allZero(run->shownAt(1).pixels)) << "no picture before the first pass's";
}

TEST_F(GreetingsScene, FadesInFromLevelOneOnTheFirstPass) {
    const std::vector<int> passes =
        passesWhere([](const platform::Refresh& i) { return i.position < namesPosition; });
    ASSERT_GT(passes.size(), 64u);
    ASSERT_EQ(passes.front(), 1);
    for (int n : passes) {
        EXPECT_EQ(paletteOf(n), scaledBase(static_cast<std::int16_t>(std::min(n, 64))))
            << "pass " << n;
    }
}

TEST_F(GreetingsScene, FullColoursThenFadeOutFromRowThirtyOneOfPositionFive) {
    int fadePass = 0;
    for (int n : passesWhere([](const platform::Refresh& i) { return i.position >= 4; })) {
        const platform::Refresh& saw = run->sawAt(n - 1);
        if (saw.position == 5 && saw.row >= fadeOutRow) ++fadePass;
        const auto level = static_cast<std::int16_t>(std::max(0, 64 - fadePass));
        EXPECT_EQ(paletteOf(n), scaledBase(level))
            << "pass " << n << " saw " << saw.position << ":" << saw.row;
    }
    EXPECT_GT(fadePass, 64) << "rows 31..59 outlast the fade";
}

TEST_F(GreetingsScene, EndsOnTheFirstPassThatSeesRowSixtyOfPositionFive) {
    EXPECT_EQ(run->sawAt(run->passes()).position, 5);
    EXPECT_EQ(run->sawAt(run->passes()).row, 60);
    EXPECT_EQ(run->sawAt(run->passes() - 1).row, 59);
    EXPECT_EQ(targetAfter, video::workBufferA);
}

TEST_F(GreetingsScene, EachPassDrawsTheObjectAtThePoseOfItsCount) {
    // The first passes, the last before the rocking, the rocking growing and at its
    // full swing (with a name over it), and passes of the fade-out.
    const std::vector<int> rocking =
        passesWhere([](const platform::Refresh& i) { return i.position >= 4; });
    const std::vector<int> fading = passesWhere(
        [](const platform::Refresh& i) { return i.position == 5 && i.row >= fadeOutRow; });
    ASSERT_GT(rocking.size(), 300u);
    ASSERT_FALSE(fading.empty());
    const int checks[] = {
        1,           2,           rocking[0] - 1, rocking[0],    rocking[30],
        rocking[63], rocking[64], rocking[200],   fading[0] + 3, run->passes() - 1};
    for (int n : checks) {
        const std::vector<std::uint8_t> expected = expectedPicture(n);
        ASSERT_FALSE(allZero(expected)) << "pass " << n << " draws the object";
        EXPECT_EQ(firstDifference(pictureOf(n), expected), -1)
            << "pass " << n << " saw " << run->sawAt(n - 1).position << ":"
            << run->sawAt(n - 1).row;
    }
}

TEST_F(GreetingsScene, NamesFollowTheRowsOfPositionFourOnTheirFixedRows) {
    // The three texture windows the object samples (the fourth quadrant is never built).
    for (std::uint16_t base :
         {effects::quadrantBase0, effects::quadrantBase1, effects::quadrantBase2}) {
        for (int texel = 0; texel < 128 * 256; ++texel) {
            const std::uint16_t at =
                static_cast<std::uint16_t>(base + (texel & effects::quadrantMask));
            ASSERT_LT((*video::atlasBuffer)[at], firstFontColour)
                << "the object must not hold the font's colours";
        }
    }
    std::array<int, 16> shown{};
    for (int n = 1; n < run->passes(); ++n) {
        const platform::Refresh& text = run->sawAt(n);  // the wait before the text
        const std::vector<std::uint8_t>& picture = pictureOf(n);
        std::vector<std::uint8_t> name(video::screenBytes, 0);
        if (text.position == namesPosition) {
            const std::uint16_t g = text.row / 4;
            ++shown[g];
            name = drawnIntoScratch([&] {
                text::drawText(data::greetingsTable[g], nameRows[g] * video::screenWidth,
                               text::centredFlag);
            });
        }
        for (std::size_t i = 0; i < video::screenBytes; ++i) {
            if (name[i] != 0) {
                ASSERT_EQ(picture[i], name[i]) << "pass " << n << ", pixel " << i;
            } else {
                ASSERT_LT(picture[i], firstFontColour)
                    << "pass " << n << " at " << text.position << ":" << text.row
                    << ": no text outside the name, pixel " << i;
            }
        }
    }
    for (std::size_t g = 0; g < shown.size(); ++g) {
        EXPECT_GE(shown[g], 20) << "name " << g << " stays up for its four rows";
    }
}

}  // namespace
