// Starting at a later scene or any moment and ending early: every picture,
// palette, song position and sample of the span is the one a full run has there.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "support/media_probe.h"
#include "support/run_program.h"

namespace {

struct Recording {
    std::string dir;
    testing_support::ProgramResult result;
    std::vector<std::string> timeline;  // "frame,position,row,scene" per refresh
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
    while (std::getline(in, line)) r.timeline.push_back(line);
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

// Where a span of the full run begins and ends in its timeline.
std::size_t firstWhere(const std::vector<std::string>& timeline,
                       const std::function<bool(const std::string&)>& match) {
    std::size_t i = 0;
    while (i < timeline.size() && !match(timeline[i])) ++i;
    return i;
}

bool sceneIs(const std::string& line, int scene) {
    return line.substr(line.rfind(',') + 1) == std::to_string(scene);
}

bool songAt(const std::string& line, int position, int row) {
    return line.substr(line.find(',') + 1)
        .starts_with(std::to_string(position) + "," + std::to_string(row) + ",");
}

// A span of the run to record on its own, as the options write it.
struct Span {
    const char* name;
    std::vector<std::string> (*options)(const std::vector<std::string>& full);
};

// Two seconds from each scene's first refresh is enough to show it begins as in the
// full run and goes on identically; the span by song points is the one a user exports.
template <int scene>
std::vector<std::string> sceneStart(const std::vector<std::string>& full) {
    const std::size_t first = firstWhere(full, [](const auto& l) { return sceneIs(l, scene); });
    return {"--start", std::to_string(scene), "--until", "#" + std::to_string(first + 140)};
}

std::vector<std::string> twinPositions(const std::vector<std::string>&) {
    return {"--at", "8/0", "--until", "9/0"};
}

const Span spans[] = {
    {"Scene2", sceneStart<2>}, {"Scene3", sceneStart<3>}, {"Scene4", sceneStart<4>},
    {"Scene5", sceneStart<5>}, {"Scene6", sceneStart<6>}, {"Position8To9", twinPositions},
};

// The full run is the one the test driver recorded before this suite started;
// each span is a case of its own, so they can run side by side.
class StartScene : public ::testing::TestWithParam<Span> {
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

TEST_P(StartScene, WritesExactlyTheFramesTimelineAndMusicOfThatSpanOfTheFullRun) {
    ASSERT_FALSE(full->timeline.empty()) << "no recorded run in " << full->dir;
    const Span span = GetParam();
    const std::vector<std::string> options = span.options(full->timeline);
    const Recording part = record(options);
    ASSERT_EQ(part.result.exitCode, 0) << part.result.err;
    ASSERT_FALSE(part.timeline.empty());
    // The span's frames are numbered as the full run's: its first line names where it falls.
    const std::size_t first =
        firstWhere(full->timeline, [&](const auto& l) { return l == part.timeline[0]; });
    ASSERT_LT(first, full->timeline.size()) << span.name;
    ASSERT_LE(first + part.timeline.size(), full->timeline.size()) << span.name;
    if (options[0] == "--start") {
        EXPECT_TRUE(sceneIs(full->timeline[first], std::stoi(options[1])));
        EXPECT_FALSE(sceneIs(full->timeline[first - 1], std::stoi(options[1])));
    } else {
        EXPECT_TRUE(songAt(full->timeline[first], 8, 0));
        EXPECT_FALSE(songAt(full->timeline[first - 1], 8, 0));
        EXPECT_TRUE(songAt(full->timeline[first + part.timeline.size()], 9, 0))
            << "the span ends just before position 9";
    }
    for (std::size_t i = 0; i < part.timeline.size(); ++i) {
        ASSERT_EQ(part.timeline[i], full->timeline[first + i]) << span.name << ", refresh " << i;
        // The indexed PNG holds the palette, so equal files mean equal picture and palette;
        // the span has no other picture than these.
        ASSERT_EQ(readFile(part.dir + "/" + pngName(first + i)),
                  readFile(full->dir + "/" + pngName(first + i)))
            << span.name << ", refresh " << first + i;
    }
    // The music from the sample at which the first refresh begins to the end of the last.
    const auto whole = readFile(full->dir + "/audio.wav");
    const auto heard = readFile(part.dir + "/audio.wav");
    const std::size_t header = 44;
    const auto sample = [](std::size_t refresh) {
        return 4 * static_cast<std::size_t>(platform::refreshEndFrame(refresh));
    };
    ASSERT_EQ(heard.size() - header, sample(first + part.timeline.size()) - sample(first))
        << span.name;
    EXPECT_TRUE(
        std::equal(heard.begin() + header, heard.end(), whole.begin() + header + sample(first)))
        << span.name;
    EXPECT_EQ(testing_support::filesIn(part.dir).size(), part.timeline.size() + 2) << span.name;
    std::filesystem::remove_all(part.dir);
}

INSTANTIATE_TEST_SUITE_P(Spans, StartScene, ::testing::ValuesIn(spans),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
