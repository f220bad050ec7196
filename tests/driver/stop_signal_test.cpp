// SIGINT (Ctrl+C), SIGTERM and SIGHUP (the terminal closed) in each mode: the
// run stops through the demo's own shutdown, says so in one line where output
// was cut short, and leaves what it wrote valid.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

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

}  // namespace
