// A recording made in segments, one process each, holds the files of one made
// in a single process, byte for byte. The suite's whole run is recorded in
// segments on a machine with three cores or more and again in two
// (tests/CMakeLists.txt), so the committed digests check them; here the same
// run in one process, and spans in two and three segments, are compared with
// it file by file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "support/media_probe.h"
#include "support/run_program.h"

namespace {

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

struct Case {
    const char* what;
    std::vector<std::string> options;  // the span, and the processes it is recorded in
    int cores;                         // the cores it may run on; 0: all of ours
};

TEST(SegmentedRecording, HoldsTheFilesOfTheWholeRunForItsSpanOnAnyNumberOfCores) {
    const std::string whole = VORLA_WHOLE_RUN_DIR;
    const std::vector<std::string> wholeTimeline = lines(whole + "/timeline.csv");
    ASSERT_GT(wholeTimeline.size(), 1u) << "no recorded run in " << whole;
    const std::string wholeAudio = contents(whole + "/audio.wav");
    const Case cases[] = {
        {"the whole run in one process", {"--jobs", "1"}, 0},
        {"positions 8 to 11 in three", {"--at", "8/0", "--until", "12/0", "--jobs", "3"}, 0},
        {"the fifth scene on, in two", {"--start", "5", "--jobs", "2"}, 0},
        {"the fifth scene on, one process per core of three", {"--start", "5"}, 3},
    };
    for (const Case& c : cases) {
        const std::string dir = testing_support::freshOutputDir("segmented");
        std::vector<std::string> args = {"--record", dir};
        args.insert(args.end(), c.options.begin(), c.options.end());
        testing_support::RunSettings settings;
        settings.cores = c.cores;
        const auto r = testing_support::runVorlaWith(args, settings);
        ASSERT_EQ(r.exitCode, 0) << c.what << ": " << r.err;

        // The timeline: the whole run's lines of the span, header first.
        const std::vector<std::string> timeline = lines(dir + "/timeline.csv");
        ASSERT_GT(timeline.size(), 1u) << c.what;
        const std::size_t first = std::stoull(timeline[1]);
        ASSERT_LE(first + timeline.size(), wholeTimeline.size() + 1) << c.what;
        EXPECT_EQ(timeline[0], wholeTimeline[0]) << c.what;
        for (std::size_t i = 1; i < timeline.size(); ++i)
            ASSERT_EQ(timeline[i], wholeTimeline[first + i]) << c.what << ", line " << i;

        // The pictures: those of the span, and nothing else.
        std::size_t pictures = 0;
        for (const std::string& name : testing_support::filesIn(dir)) {
            if (name == "timeline.csv" || name == "audio.wav") continue;
            ++pictures;
            const std::size_t refresh = std::stoull(name);
            EXPECT_TRUE(refresh >= first && refresh < first + timeline.size() - 1)
                << c.what << ": " << name;
            ASSERT_EQ(contents(dir + "/" + name), contents(whole + "/" + name))
                << c.what << ": " << name;
        }
        EXPECT_EQ(pictures, timeline.size() - 1) << c.what;

        // The music: the whole run's from the span's first sample to its last.
        const std::string audio = contents(dir + "/audio.wav");
        const std::size_t header = 44;
        const auto sample = [](std::size_t refresh) {
            return 4 * static_cast<std::size_t>(platform::refreshEndFrame(refresh));
        };
        const std::size_t from = header + sample(first);
        const std::size_t bytes = sample(first + timeline.size() - 1) - sample(first);
        ASSERT_EQ(audio.size(), header + bytes) << c.what;
        EXPECT_EQ(audio.substr(header), wholeAudio.substr(from, bytes)) << c.what;
        std::filesystem::remove_all(dir);
    }
}

}  // namespace
