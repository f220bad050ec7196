// The final scene as recorded: the fade-in, the picture level and the music's
// volume following the row through position 17, the box from inside at each pass's
// pose with the cross turning and sliding and the rocking from position 16, the
// black last pass at position 18 and the cleared screen it leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "data/palette.h"
#include "data/song.h"
#include "meshes/objects.h"
#include "platform/machine.h"
#include "platform/module_player.h"
#include "render3d/mapped_mesh.h"
#include "render3d/transform.h"
#include "scenes/object_scene_run.h"
#include "scenes/scenes.h"
#include "video/fade.h"
#include "video/screen.h"

namespace {

using namespace scene_frames;
using object_scene_run::SceneRun;
using render3d::Vec3;

constexpr int finalScene = 6;
constexpr std::uint16_t entryPosition = 14;
constexpr std::uint16_t rockPosition = 16;
constexpr std::uint16_t fadePosition = 17;
constexpr std::uint16_t endPosition = 18;
constexpr std::size_t framesPerRow = 3528;  // 80 ms at 44,100 Hz
constexpr std::size_t rowsPerPosition = 64;

SceneRun* run = nullptr;
std::vector<std::uint8_t>* screenAfter = nullptr;
video::Palette loadedAfter{};

class FinalScene : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        run = new SceneRun(finalScene, entryPosition, [] { scenes::runFinalScene(); });
        screenAfter =
            new std::vector<std::uint8_t>(video::videoMemory.begin(), video::videoMemory.end() - 4);
        loadedAfter = video::loadedPalette;
    }
    static void TearDownTestSuite() {
        delete run;
        delete screenAfter;
        run = nullptr;
        screenAfter = nullptr;
    }
    // Pass n waits first, then draws: palette and picture show at the next wait.
    static const ShownFrame& shownAfter(int n) { return run->shownAt(n + 1); }
};

video::Palette scaledAll(std::int16_t level) {
    video::Palette p{};
    video::scalePalette(p, data::basePalette, level, video::allColours);
    return p;
}

// What pass n must draw; the cross is turned and slid from its built place.
std::vector<std::uint8_t> expectedPicture(int n) {
    static std::vector<Vec3> crossRest;
    const meshes::Run& cross = meshes::finalCrossVertices;
    if (crossRest.empty()) {
        meshes::buildFinalObject();  // attributes and map coordinates stay from the scene
        crossRest.assign(render3d::modelVertices.begin() + cross.first - 1,
                         render3d::modelVertices.begin() + cross.last());
    }
    int rocking = 0;
    for (int k = 1; k <= n; ++k) rocking += run->sawAt(k).position >= rockPosition;
    const int crossAngle = (517 + 2 * n) & 1023;
    const int liftPhase = (188 + 2 * n) & 1023;
    const auto angleZ = static_cast<std::int16_t>(
        rocking == 0 ? 0
                     : static_cast<int>(
                           std::floor(render3d::sineOf(rocking) * std::min(rocking, 127) / 64.0)));

    std::vector<Vec3> turned(crossRest.size());
    render3d::rotateVertices(crossRest.data(), turned.data(), cross.count, 0, 0,
                             static_cast<std::int16_t>(crossAngle));
    for (Vec3& v : turned) v.z -= 10 * render3d::sineOf(liftPhase);
    std::copy(turned.begin(), turned.end(), render3d::modelVertices.begin() + cross.first - 1);
    video::clearBuffer(*video::workBufferA, video::screenBytes);
    render3d::drawMappedMesh(render3d::modelVertices.data(), render3d::meshFaces.data(),
                             render3d::modelNormals.data(), meshes::finalVertexTotal,
                             meshes::finalFaceTotal, 7,
                             {static_cast<std::int16_t>(1024 + n),
                              static_cast<std::int16_t>(346 + n), angleZ, 0, 0, 2500});
    return visible(*video::workBufferA);
}

TEST_F(FinalScene, FadesInThenFollowsTheRowThroughPositionSeventeen) {
    int rowPasses = 0;
    for (int n = 1; n < run->passes(); ++n) {
        const platform::Refresh& saw = run->sawAt(n);
        std::int16_t level = static_cast<std::int16_t>(std::min(n, 64));
        if (saw.position == fadePosition) {
            level = static_cast<std::int16_t>(64 - saw.row);
            ++rowPasses;
        }
        EXPECT_EQ(shownAfter(n).palette, scaledAll(level))
            << "pass " << n << " saw " << saw.position << ":" << saw.row;
    }
    EXPECT_GT(rowPasses, 5 * 64) << "every row of position 17 has its passes";
}

TEST_F(FinalScene, LastPassSeesPositionEighteenDrawsBlackAndLeavesTheScreenCleared) {
    EXPECT_EQ(run->sawAt(run->passes()).position, endPosition);
    EXPECT_EQ(run->sawAt(run->passes()).row, 0);
    EXPECT_EQ(run->sawAt(run->passes() - 1).position, fadePosition);
    EXPECT_EQ(loadedAfter, video::Palette{}) << "the last palette loaded is all black";
    EXPECT_TRUE(allZero(*screenAfter));
}

TEST_F(FinalScene, EachPassShowsTheBoxFromInsideAtThePoseOfItsCount) {
    int firstRocking = 0;
    while (run->sawAt(firstRocking).position < rockPosition) ++firstRocking;
    const int checks[] = {1,
                          2,
                          200,
                          firstRocking - 1,
                          firstRocking,
                          firstRocking + 50,
                          firstRocking + 126,
                          firstRocking + 127,
                          firstRocking + 500,
                          run->passes() - 1};
    for (int n : checks) {
        const std::vector<std::uint8_t> expected = expectedPicture(n);
        const auto empty = std::count(expected.begin(), expected.end(), 0);
        EXPECT_LT(empty, 640) << "pass " << n << ": inside the box every direction shows a wall";
        EXPECT_EQ(firstDifference(shownAfter(n).pixels, expected), -1)
            << "pass " << n << " saw " << run->sawAt(n).position << ":" << run->sawAt(n).row;
    }
}

// Sum of squares of samples [from, to) of interleaved stereo.
double energy(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = from; i < to && i < s.size(); ++i) sum += double(s[i]) * s[i];
    return sum;
}

TEST_F(FinalScene, MusicVolumeFollowsThePictureAndEndsSilent) {
    // The same song at the set-up's volume throughout, frame for frame.
    platform::ModulePlayer reference;
    ASSERT_EQ(reference.load(data::songData), "");
    ASSERT_EQ(reference.start(), "");
    reference.setVolume(48);
    for (int channel = 0; channel < 8; ++channel) reference.setPanning(channel, 0);
    const std::vector<std::int16_t>& heard = run->rec().audio;
    std::vector<std::int16_t> full(heard.size());
    reference.render(full);

    // The second half of each row: the pass that saw the row has set its volume by then.
    const auto rowStart = [](std::size_t position, std::size_t row) {
        return 2 * framesPerRow * (position * rowsPerPosition + row);
    };
    int compared = 0;
    for (std::size_t row = 0; row < rowsPerPosition; ++row) {
        const std::size_t from = rowStart(fadePosition, row) + framesPerRow;
        const std::size_t to = rowStart(fadePosition, row) + 2 * framesPerRow;
        ASSERT_LE(to, heard.size());
        const double reached = energy(full, from, to);
        const int volume = ((64 - static_cast<int>(row)) * 48) >> 6;
        if (volume == 0) {
            EXPECT_EQ(energy(heard, from, to), 0.0) << "row " << row << " is silent";
            continue;
        }
        if (reached < 1e6) continue;  // too quiet in the song itself to measure
        ++compared;
        // The player's own volume steps (a hundred to unity) round 1/48 steps down a little.
        EXPECT_NEAR(std::sqrt(energy(heard, from, to) / reached), volume / 48.0, 0.02)
            << "row " << row;
    }
    EXPECT_GT(compared, 48);
    const std::size_t control = rowStart(fadePosition - 1, 40);
    EXPECT_NEAR(energy(heard, control, control + 2 * framesPerRow) /
                    energy(full, control, control + 2 * framesPerRow),
                1.0, 1e-9)
        << "before position 17 the music plays at the set-up's volume";
    EXPECT_EQ(energy(heard, rowStart(fadePosition, 63) + framesPerRow, heard.size()), 0.0)
        << "silent from row 63 to the end";
}

}  // namespace
