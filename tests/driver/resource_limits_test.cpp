// A run short of memory (ulimit -v), where the writer threads, ffmpeg or even
// the demo itself cannot get what they need: the recorder falls back to fewer
// threads, and whatever cannot go on ends with one "vorla:" line and exit 1,
// never an abort.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/media_probe.h"
#include "support/run_program.h"

namespace {

int lineCount(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// The scene of the timeline's last line, and its number of frame lines.
std::pair<std::string, std::size_t> timelineEnd(const std::string& dir) {
    std::ifstream in(dir + "/timeline.csv");
    std::string line, last;
    std::size_t rows = 0;
    std::getline(in, line);
    while (std::getline(in, line)) {
        last = line;
        ++rows;
    }
    return {last.substr(last.rfind(',') + 1), rows};
}

TEST(ResourceLimits, ARunShortOfMemoryFallsBackOrEndsWithOneLine) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit here allows";
#endif
    // From too little to start a writer thread (8 MB of stack each) down to too
    // little for the demo's own blocks. Below these the loader itself fails.
    const long long megabyte = 1 << 20;
    struct Case {
        const char* what;
        std::vector<std::string> args;  // the output path is appended
        bool folder;                    // the output is a folder (a recording)
        std::vector<long long> limits;
    };
    const Case cases[] = {
        {"recording", {"--start", "6", "--record"}, true, {25, 40, 56, 72}},
        {"video export", {"--start", "6", "--scale", "1", "--video"}, false, {40, 56}},
    };
    int fellBack = 0;
    for (const Case& c : cases) {
        for (const long long megabytes : c.limits) {
            const long long limit = megabytes * megabyte;
            const std::string dir = testing_support::freshOutputDir("short-of-memory");
            const std::string out = dir + (c.folder ? "/rec" : "/demo.mkv");
            std::vector<std::string> args = c.args;
            args.push_back(out);
            testing_support::RunSettings settings;
            settings.addressSpaceLimit = limit;
            const auto r = testing_support::runVorlaWith(args, settings);
            const std::string what =
                std::string(c.what) + " in " + std::to_string(limit / megabyte) + " MB: " + r.err;
            if (r.exitCode == 127 && r.err.find("shared librar") != std::string::npos)
                continue;  // the program could not even be loaded in so little
            EXPECT_EQ(r.err.find("terminate"), std::string::npos) << what;
            ASSERT_TRUE(r.exitCode == 0 || r.exitCode == 1) << r.exitCode << ", " << what;
            if (r.exitCode == 1) {
                EXPECT_EQ(lineCount(r.err), 1) << what;
                EXPECT_EQ(r.err.rfind("vorla: ", 0), 0u) << what;
                if (!c.folder) {
                    EXPECT_EQ(testing_support::filesIn(dir), std::vector<std::string>{})
                        << "nothing is left of a failed export: " << what;
                }
            } else if (c.folder) {
                // Complete, on however many threads could be had.
                const auto [scene, rows] = timelineEnd(out);
                EXPECT_EQ(scene, "6") << what;
                EXPECT_EQ(rows + 2, testing_support::filesIn(out).size()) << what;
                ++fellBack;
            }
            std::filesystem::remove_all(dir);
        }
    }
    EXPECT_GT(fellBack, 0) << "no recording got as far as its writer threads";
}

}  // namespace
