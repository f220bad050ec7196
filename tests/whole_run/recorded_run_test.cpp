// One whole run through the offline recorder, read back as a viewer's files:
// a PNG per refresh, the music as heard, and where the song was at each refresh.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/machine.h"
#include "support/png_files.h"
#include "support/run_program.h"

namespace {

struct TimelineRow {
    long frame;
    int position, row, scene;
};

struct Recording {
    std::string dir;
    std::vector<TimelineRow> timeline;
    std::string header;
};

std::vector<unsigned char> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Reads back a run that the test driver recorded before this suite started.
Recording readRecording(const std::string& dir) {
    Recording r;
    r.dir = dir;
    std::ifstream in(r.dir + "/timeline.csv");
    std::getline(in, r.header);
    std::string line;
    while (std::getline(in, line)) {
        TimelineRow t{};
        if (std::sscanf(line.c_str(), "%ld,%d,%d,%d", &t.frame, &t.position, &t.row, &t.scene) ==
            4) {
            r.timeline.push_back(t);
        }
    }
    return r;
}

class WholeRun : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { run = new Recording(readRecording(VORLA_WHOLE_RUN_DIR)); }
    static void TearDownTestSuite() { delete run; }
    static Recording* run;
};
Recording* WholeRun::run = nullptr;

TEST_F(WholeRun, TimelineHasOneLinePerFrameAndEndsAsPosition18Begins) {
    ASSERT_EQ(run->header, "frame,position,row,scene");
    ASSERT_FALSE(run->timeline.empty());
    for (std::size_t i = 0; i < run->timeline.size(); ++i)
        ASSERT_EQ(run->timeline[i].frame, static_cast<long>(i));
    EXPECT_EQ(run->timeline.back().position, 18);
    EXPECT_EQ(run->timeline.back().row, 0);
    EXPECT_EQ(run->timeline.back().scene, 6);
    // 92.16 s at 70.0863 Hz, give or take the refresh on which the row is seen.
    EXPECT_NEAR(static_cast<double>(run->timeline.size()), 92.16 * 70.0863, 2.0);
    for (std::size_t i = 0; i < run->timeline.size(); ++i) {
        EXPECT_TRUE(std::filesystem::exists(run->dir + "/" +
                                            std::string(6 - std::to_string(i).size(), '0') +
                                            std::to_string(i) + ".png"))
            << i;
        if (HasFailure()) break;
    }
}

TEST_F(WholeRun, ScenesFollowEachOtherAtTheirSongPositions) {
    struct Start {
        int scene, position, row;
    };
    // The first refresh each scene waits for, in a run from the start.
    const std::vector<Start> starts = {{1, 0, 0}, {2, 2, 0},  {3, 5, 60},
                                       {4, 8, 0}, {5, 12, 0}, {6, 14, 0}};
    std::size_t next = 0;
    int scene = 0;
    for (const TimelineRow& t : run->timeline) {
        if (t.scene == scene) continue;
        ASSERT_LT(next, starts.size());
        EXPECT_EQ(t.scene, starts[next].scene);
        EXPECT_EQ(t.position, starts[next].position) << "scene " << t.scene;
        // A scene begins on the refresh after the one on which its predecessor saw its end.
        EXPECT_GE(t.row, starts[next].row) << "scene " << t.scene;
        EXPECT_LE(t.row, starts[next].row + 1) << "scene " << t.scene;
        scene = t.scene;
        ++next;
    }
    EXPECT_EQ(next, starts.size());
}

TEST_F(WholeRun, AudioLastsExactlyAsLongAsTheFrames) {
    const auto wav = readFile(run->dir + "/audio.wav");
    ASSERT_GE(wav.size(), 44u);
    auto u32 = [&](std::size_t at) {
        return std::uint32_t{wav[at]} | std::uint32_t{wav[at + 1]} << 8 |
               std::uint32_t{wav[at + 2]} << 16 | std::uint32_t{wav[at + 3]} << 24;
    };
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    EXPECT_EQ(u32(24), 44100u);
    EXPECT_EQ(u32(40), wav.size() - 44);
    const std::uint64_t frames = (wav.size() - 44) / 4;
    EXPECT_EQ(frames, platform::refreshEndFrame(run->timeline.size()));
}

TEST_F(WholeRun, EndsOnABlackFrameAndSilence) {
    const std::size_t last = run->timeline.size() - 1;
    const std::string name =
        std::string(6 - std::to_string(last).size(), '0') + std::to_string(last) + ".png";
    const auto image = testing_support::readPngAsRgb(run->dir + "/" + name);
    ASSERT_EQ(image.width, 320);
    ASSERT_EQ(image.height, 200);
    EXPECT_TRUE(std::all_of(image.rgb.begin(), image.rgb.end(), [](auto v) { return v == 0; }));

    const auto wav = readFile(run->dir + "/audio.wav");
    // The last 50 ms: the music falls silent as row 63 of position 17 begins.
    const std::size_t tailBytes = 44100 / 20 * 4;
    ASSERT_GT(wav.size(), 44 + tailBytes);
    EXPECT_TRUE(std::all_of(wav.end() - tailBytes, wav.end(), [](auto b) { return b == 0; }));
}

// The second run is recorded in two segments, the first as the machine's cores allow.
TEST_F(WholeRun, TwoRunsWriteIdenticalFiles) {
    const Recording again = readRecording(VORLA_WHOLE_RUN_AGAIN_DIR);
    ASSERT_EQ(again.timeline.size(), run->timeline.size());
    for (const auto& entry : std::filesystem::directory_iterator(run->dir)) {
        const std::string name = entry.path().filename().string();
        ASSERT_EQ(readFile(entry.path().string()), readFile(again.dir + "/" + name)) << name;
    }
}

}  // namespace
