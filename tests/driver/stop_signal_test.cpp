// SIGINT (Ctrl+C), SIGTERM and SIGHUP (the terminal closed) in each mode: the
// run stops through the demo's own shutdown, says so in one line where output
// was cut short, and leaves what it wrote valid.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/machine.h"
#include "support/media_probe.h"
#include "support/run_program.h"

namespace {

int lineCount(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// True once the process has a handler for signal: sent before, it would simply kill.
bool catches(int pid, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("SigCgt:", 0) == 0) {
            const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
            return (mask >> (signal - 1) & 1) != 0;
        }
    }
    return false;
}

std::size_t linesIn(const std::string& path) {
    std::ifstream in(path);
    std::size_t n = 0;
    for (std::string line; std::getline(in, line);) ++n;
    return n;
}

struct Mode {
    const char* name;
    std::vector<std::string> args;  // "OUT" stands for the output folder
    int exitCode;
    const char* says;  // "" for silence
};

TEST(StopSignal, EverySignalStopsEveryModeThroughItsOwnShutdown) {
    const Mode modes[] = {
        {"window", {"--no-sound"}, 0, ""},
        {"recording", {"--record", "OUT/frames"}, 1, "vorla: stopped after "},
        {"video", {"--video", "OUT/demo.mkv", "--scale", "1"}, 1, "was not written"},
    };
    for (const Mode& mode : modes) {
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
            const std::string out = testing_support::freshOutputDir("stop-signal");
            std::vector<std::string> args;
            for (const std::string& a : mode.args)
                args.push_back(a.rfind("OUT", 0) == 0 ? out + a.substr(3) : a);
            auto run = testing_support::startVorla(args, {{}, "", -1});
            // Once the handler is there and, for a recording, its first frames are on disk.
            while (!run->ended() &&
                   !(catches(run->pid(), signal) &&
                     (mode.exitCode == 0 || linesIn(out + "/frames/timeline.csv") > 2 ||
                      std::filesystem::exists(out + "/demo.part-audio.wav")))) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            kill(run->pid(), signal);
            const auto r = run->wait();
            const std::string what = std::string(mode.name) + ", signal " + std::to_string(signal);
            EXPECT_EQ(r.exitCode, mode.exitCode) << what << ": " << r.err;
            if (*mode.says == '\0') {
                EXPECT_EQ(r.err, "") << what;
            } else {
                EXPECT_EQ(lineCount(r.err), 1) << what << ": " << r.err;
                EXPECT_NE(r.err.find(mode.says), std::string::npos) << what << ": " << r.err;
            }
            if (mode.args[0] == "--record") {
                const auto names = testing_support::filesIn(out + "/frames");
                EXPECT_EQ(linesIn(out + "/frames/timeline.csv") - 1, names.size() - 2)
                    << what << ": every picture written is in the timeline";
            }
            if (mode.args[0] == "--video") {
                EXPECT_TRUE(testing_support::filesIn(out).empty()) << what;
            }
            std::filesystem::remove_all(out);
        }
    }
}

// The processes whose parent is pid.
std::vector<int> childrenOf(int pid) {
    std::vector<int> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // pid (comm) state ppid ...: the name may hold spaces, the last ')' ends it.
        const auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 1));
        std::string state;
        int parent = 0;
        rest >> state >> parent;
        if (parent == pid) children.push_back(std::stoi(name));
    }
    return children;
}

// A recording made in segments whose last segment is killed outright: the others stop,
// the timeline and the music keep the refreshes before the first one missing, no
// picture after them is left, and one line says which segment ended and how.
TEST(StopSignal, ASegmentKilledEndsTheRecordingWithAValidPrefixAndOneLine) {
    const std::string out = testing_support::freshOutputDir("killed-segment");
    auto run = testing_support::startVorla({"--record", out, "--jobs", "3"}, {});
    std::vector<int> segments;
    while (!run->ended() && (segments.size() < 3 || linesIn(out + "/timeline.csv") < 3)) {
        segments = childrenOf(run->pid());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(segments.size(), 3u) << "--jobs 3 records in three processes";
    kill(segments.back(), SIGKILL);
    const auto r = run->wait();
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(lineCount(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("vorla: the process recording refreshes #"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(" was ended by signal 9"), std::string::npos) << r.err;
    const auto names = testing_support::filesIn(out);
    const std::size_t rows = linesIn(out + "/timeline.csv") - 1;
    EXPECT_EQ(rows, names.size() - 2) << "every picture left is in the timeline";
    std::ifstream timeline(out + "/timeline.csv");
    std::string line;
    std::getline(timeline, line);
    for (std::size_t n = 0; std::getline(timeline, line); ++n)
        ASSERT_EQ(std::stoull(line), n) << "the timeline holds the run's first refreshes";
    EXPECT_EQ(std::filesystem::file_size(out + "/audio.wav"),
              44 + 4 * platform::refreshEndFrame(rows))
        << "the music ends with the last refresh listed";
    std::filesystem::remove_all(out);
}

}  // namespace
