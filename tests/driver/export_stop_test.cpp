// Stopping a video export by signal while ffmpeg holds it up: a stalled
// encoder that no longer reads its pipe, and the final muxing step. Either
// way the run ends at once with one line and exit 1, ffmpeg is gone, no
// temporary file is left, and an older file of the same name, like any other
// file it did not make, is kept.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/media_probe.h"
#include "support/run_program.h"

namespace {

int lineCount(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// The pid a fake ffmpeg wrote into file, or 0 while it has not.
pid_t pidIn(const std::string& file) {
    std::ifstream in(file);
    long pid = 0;
    std::string line;
    if (!std::getline(in, line)) return 0;  // not complete yet
    std::istringstream(line) >> pid;
    return static_cast<pid_t>(pid);
}

// True while pid is a live process (a zombie waiting to be reaped counts as ended).
bool running(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) return false;
    const auto close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

// The pipe on pid's standard input holds as much as it can take: a writer now blocks.
bool inputPipeFull(pid_t pid) {
    const int fd =
        ::open(("/proc/" + std::to_string(pid) + "/fd/0").c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return false;
    int queued = 0;
    const int capacity = ::fcntl(fd, F_GETPIPE_SZ);
    const bool full = ::ioctl(fd, FIONREAD, &queued) == 0 && capacity > 0 && queued >= capacity;
    ::close(fd);
    return full;
}

// A PATH holding only an ffmpeg made of script, which has /bin/sh run script.
std::string fakeFfmpeg(const std::string& dir, const std::string& script) {
    const std::string bin = dir + "/bin";
    std::filesystem::create_directories(bin);
    std::ofstream(bin + "/ffmpeg") << "#!/bin/sh\n" << script;
    std::filesystem::permissions(bin + "/ffmpeg", std::filesystem::perms::owner_all);
    return "PATH=" + bin + ":/usr/bin:/bin";
}

struct Stall {
    const char* name;
    // The fake ffmpeg; $PIDFILE is where it notes the pid of the process that stalls.
    const char* script;
    bool pipeMustFill;  // the stall is a full pipe, not a slow exit
};

const Stall stalls[] = {
    {"an encoder that stops reading", "echo $$ > \"$PIDFILE\"\nexec sleep 600\n", true},
    {"the muxing step",
     "case \" $* \" in *\" -map \"*) echo $$ > \"$PIDFILE\"; exec sleep 600;; esac\n"
     "exec cat > /dev/null\n",
     false},
};

TEST(ExportStop, ASignalWhileFfmpegStallsEndsTheRunAndKeepsTheOlderFile) {
    for (const Stall& stall : stalls) {
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
            const std::string dir = testing_support::freshOutputDir("export-stop");
            const std::string pidFile = dir + "/stalled.pid";
            const std::string path = fakeFfmpeg(dir, stall.script);
            const std::string out = dir + "/out";
            std::filesystem::create_directories(out);
            std::ofstream(out + "/demo.mkv") << "an earlier export";
            // Files of the user's at the names the export would like for its
            // temporaries: it works beside them and leaves them alone.
            const std::vector<std::string> theirs = {"demo.part-audio.wav", "demo.part-video.mkv",
                                                     "demo.part.mkv"};
            for (const std::string& name : theirs) std::ofstream(out + "/" + name) << "theirs";

            const auto r = testing_support::runVorlaSignalledWhen(
                {"--video", out + "/demo.mkv", "--start", "6", "--scale", "1"},
                {path, "PIDFILE=" + pidFile}, signal, [&] {
                    const pid_t pid = pidIn(pidFile);
                    return pid > 0 && (!stall.pipeMustFill || inputPipeFull(pid));
                });
            const std::string what = std::string(stall.name) + ", signal " + std::to_string(signal);
            ASSERT_NE(r.exitCode, testing_support::hungExit) << what << ": the stop was ignored";
            EXPECT_EQ(r.exitCode, 1) << what;
            EXPECT_EQ(lineCount(r.err), 1) << what << ": " << r.err;
            EXPECT_NE(r.err.find("was not written"), std::string::npos) << what << ": " << r.err;
            EXPECT_FALSE(running(pidIn(pidFile))) << what << ": ffmpeg was left running";
            std::vector<std::string> kept = theirs;
            kept.insert(kept.begin(), "demo.mkv");
            EXPECT_EQ(testing_support::filesIn(out), kept) << what;
            EXPECT_EQ(std::filesystem::file_size(out + "/demo.mkv"),
                      std::string("an earlier export").size())
                << what;
            std::filesystem::remove_all(dir);
        }
    }
}

TEST(ExportStop, AnEncoderThatDiesPartWayIsReportedWithItsReasonAndKeepsTheOlderFile) {
    const std::string dir = testing_support::freshOutputDir("encoder-dies");
    // It takes a frame and a half, then gives up as ffmpeg does on a failing codec.
    const std::string path =
        fakeFfmpeg(dir, "head -c 300000 > /dev/null\necho 'Conversion failed!' >&2\nexit 1\n");
    const std::string out = dir + "/out";
    std::filesystem::create_directories(out);
    std::ofstream(out + "/demo.mkv") << "an earlier export";
    const auto r = testing_support::runVorla(
        {"--video", out + "/demo.mkv", "--start", "6", "--scale", "1"}, {path});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "vorla: ffmpeg stopped encoding " + out + "/demo.mkv: Conversion failed!\n");
    EXPECT_EQ(testing_support::filesIn(out), std::vector<std::string>{"demo.mkv"});
    EXPECT_EQ(std::filesystem::file_size(out + "/demo.mkv"),
              std::string("an earlier export").size());
    std::filesystem::remove_all(dir);
}

}  // namespace
