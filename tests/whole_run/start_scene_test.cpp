// Starting at a later scene: from its first refresh on, every picture, palette,
// song position and sample is the one a full run shows at that point.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "support/run_program.h"

namespace {

struct Recording {
    std::string dir;
    testing_support::ProgramResult result;
    std::vector<std::string> timeline;  // "position,row,scene" per refresh
};

std::vector<char> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string pngName(std::size_t index) {
    const std::string n = std::to_string(index);
    return std::string(6 - n.size(), '0') + n + ".png";
}

void readTimeline(Recording& r) {
    std::ifstream in(r.dir + "/timeline.csv");
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) r.timeline.push_back(line.substr(line.find(',') + 1));
}

Recording record(const std::vector<std::string>& extra) {
    Recording r;
    r.dir = testing_support::freshOutputDir("start-scene");
    std::vector<std::string> args = {"--record", r.dir};
    args.insert(args.end(), extra.begin(), extra.end());
    r.result = testing_support::runVorla(args);
    readTimeline(r);
    return r;
}

// The full run is the one the test driver recorded before this suite started;
// each scene to start from is a case of its own, so they can run side by side.
class StartScene : public ::testing::TestWithParam<int> {
  protected:
    static void SetUpTestSuite() {
        full = new Recording;
        full->dir = VORLA_WHOLE_RUN_DIR;
        full->result.exitCode = 0;
        readTimeline(*full);
    }
    static void TearDownTestSuite() { delete full; }
    static Recording* full;
};
Recording* StartScene::full = nullptr;

TEST_P(StartScene, BeginsAsInTheFullRunAndGoesOnIdentically) {
    ASSERT_FALSE(full->timeline.empty()) << "no recorded run in " << full->dir;
    const int scene = GetParam();
    const Recording part = record({"--start", std::to_string(scene)});
    ASSERT_EQ(part.result.exitCode, 0) << part.result.err;
    // Where the scene's first refresh falls in the full run.
    std::size_t first = 0;
    while (first < full->timeline.size() &&
           full->timeline[first].substr(full->timeline[first].rfind(',') + 1) !=
               std::to_string(scene)) {
        ++first;
    }
    ASSERT_LT(first, full->timeline.size()) << "scene " << scene;
    ASSERT_EQ(part.timeline.size(), full->timeline.size() - first) << "scene " << scene;
    for (std::size_t i = 0; i < part.timeline.size(); ++i) {
        ASSERT_EQ(part.timeline[i], full->timeline[first + i])
            << "scene " << scene << ", refresh " << i;
        // The indexed PNG holds the palette, so equal files mean equal picture and palette.
        ASSERT_EQ(readFile(part.dir + "/" + pngName(i)),
                  readFile(full->dir + "/" + pngName(first + i)))
            << "scene " << scene << ", refresh " << i;
    }
    // The music from the sample at which that refresh begins, to the end.
    const auto whole = readFile(full->dir + "/audio.wav");
    const auto heard = readFile(part.dir + "/audio.wav");
    const std::size_t header = 44;
    const std::size_t from =
        header + 4 * static_cast<std::size_t>(platform::refreshEndFrame(first));
    ASSERT_EQ(heard.size() - header, whole.size() - from) << "scene " << scene;
    EXPECT_TRUE(std::equal(heard.begin() + header, heard.end(), whole.begin() + from))
        << "scene " << scene;
    std::filesystem::remove_all(part.dir);
}

INSTANTIATE_TEST_SUITE_P(Scenes2To6, StartScene, ::testing::Range(2, 7),
                         [](const auto& info) { return "Scene" + std::to_string(info.param); });

}  // namespace
