// The video export read back with ffprobe and ffmpeg: what a viewer's player
// sees must be the recorder's frames, upscaled, frame for frame, with the music
// as long as the pictures; a stopped or failed export leaves no file behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/machine.h"
#include "platform/offline/child_process.h"
#include "platform/offline/video_sink.h"
#include "support/media_probe.h"
#include "support/png_files.h"
#include "support/run_program.h"

namespace {

using testing_support::runVorla;

int lineCount(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

std::uint64_t wavFrames(const std::string& path) {
    return (std::filesystem::file_size(path) - 44) / 4;
}

std::string pngName(std::uint64_t index) {
    const std::string n = std::to_string(index);
    return std::string(6 - n.size(), '0') + n + ".png";
}

// The last scene alone, which is short: exported with --start 6, it must show
// the refreshes the recorded whole run shows from the scene's first one on.
class VideoExport : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir = new std::string(testing_support::freshOutputDir("video-export"));
        std::ifstream in(wholeRun + "/timeline.csv");
        std::string line;
        std::getline(in, line);
        std::uint64_t refreshes = 0;
        while (std::getline(in, line)) {
            if (line.substr(line.rfind(',') + 1) == "6" && sceneStart == noStart)
                sceneStart = refreshes;
            ++refreshes;
        }
        recordedFrames = sceneStart == noStart ? 0 : refreshes - sceneStart;
        recordedAudioFrames =
            wavFrames(wholeRun + "/audio.wav") - platform::refreshEndFrame(sceneStart);
    }
    static void TearDownTestSuite() {
        std::filesystem::remove_all(*dir);
        delete dir;
    }
    // Refresh i of the last scene, as the recorder wrote it.
    static std::string recordedPng(std::uint64_t i) {
        return wholeRun + "/" + pngName(sceneStart + i);
    }
    static constexpr std::uint64_t noStart = ~std::uint64_t{0};
    static inline const std::string wholeRun = VORLA_WHOLE_RUN_DIR;
    static std::string* dir;
    static std::uint64_t sceneStart;           // the scene's first refresh in the whole run
    static std::uint64_t recordedFrames;       // refreshes from there to the end
    static std::uint64_t recordedAudioFrames;  // sample frames heard from there to the end
};
std::string* VideoExport::dir = nullptr;
std::uint64_t VideoExport::sceneStart = VideoExport::noStart;
std::uint64_t VideoExport::recordedFrames = 0;
std::uint64_t VideoExport::recordedAudioFrames = 0;

TEST_F(VideoExport, LosslessFileHasEveryRefreshAtTheNativeRateWithItsMusic) {
    ASSERT_GT(recordedFrames, 0u) << "no scene 6 in " << wholeRun;
    const std::string out = *dir + "/lossless";
    std::filesystem::create_directories(out);
    const auto r = runVorla({"--video", out + "/demo.mkv", "--start", "6"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(testing_support::filesIn(out), std::vector<std::string>{"demo.mkv"})
        << "temporary files are gone";
    // Not a terminal: no progress bar, only the summary, whole.
    EXPECT_EQ(r.err.find('\r'), std::string::npos) << r.err;
    EXPECT_EQ(r.err.rfind("vorla: " + std::to_string(recordedFrames) + " frames (", 0), 0u)
        << r.err;
    EXPECT_NE(r.err.find(" MB written\n"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;

    auto video = testing_support::probeStream(out + "/demo.mkv", "v:0");
    EXPECT_EQ(video["codec_name"], "ffv1");
    EXPECT_EQ(video["pix_fmt"], "bgr0");
    EXPECT_EQ(video["width"], "1280");
    EXPECT_EQ(video["height"], "800");
    EXPECT_EQ(video["nb_read_packets"], std::to_string(recordedFrames));
    // Matroska keeps the rate to the nanosecond of its frame duration, not as a fraction.
    const auto slash = video["r_frame_rate"].find('/');
    ASSERT_NE(slash, std::string::npos) << video["r_frame_rate"];
    const double rate = std::stod(video["r_frame_rate"].substr(0, slash)) /
                        std::stod(video["r_frame_rate"].substr(slash + 1));
    EXPECT_NEAR(rate, 70.0863, 1e-4);

    auto audio = testing_support::probeStream(out + "/demo.mkv", "a:0");
    EXPECT_EQ(audio["codec_name"], "flac");
    EXPECT_EQ(audio["sample_rate"], "44100");
    EXPECT_EQ(audio["channels"], "2");
    EXPECT_EQ(testing_support::decodedAudioFrames(out + "/demo.mkv"), recordedAudioFrames)
        << "lossless music, exactly as long as the recorder's";

    // The first, a middle and the last picture, pixel for pixel the recorder's at scale 4.
    const std::vector<std::uint64_t> picked = {0, recordedFrames / 2, recordedFrames - 1};
    std::string select;
    for (std::uint64_t index : picked) {
        if (!select.empty()) select += '+';
        select += "eq(n\\," + std::to_string(index) + ")";
    }
    const auto x = testing_support::runProgram(
        platform::findProgram("ffmpeg"),
        {"-v", "error", "-i", out + "/demo.mkv", "-vf", "select=" + select, "-vsync", "passthrough",
         out + "/still-%d.png"});
    ASSERT_EQ(x.exitCode, 0) << x.err;
    for (std::size_t p = 0; p < picked.size(); ++p) {
        const auto shown =
            testing_support::readPngAsRgb(out + "/still-" + std::to_string(p + 1) + ".png");
        const auto source = testing_support::readPngAsRgb(recordedPng(picked[p]));
        ASSERT_EQ(shown.width, 4 * source.width);
        ASSERT_EQ(shown.height, 4 * source.height);
        std::size_t wrong = 0;
        for (int y = 0; y < shown.height; ++y) {
            for (int x = 0; x < shown.width; ++x) {
                for (int k = 0; k < 3; ++k) {
                    wrong +=
                        shown.rgb[(static_cast<std::size_t>(y) * shown.width + x) * 3 + k] !=
                        source
                            .rgb[(static_cast<std::size_t>(y / 4) * source.width + x / 4) * 3 + k];
                }
            }
        }
        EXPECT_EQ(wrong, 0u) << "frame " << picked[p];
    }
}

// The same export twice gives the same file: no random id, date or version in it.
TEST_F(VideoExport, LosslessFileIsTheSameByteForByteEveryTime) {
    const std::string out = *dir + "/twice";
    std::filesystem::create_directories(out);
    std::string bytes[2];
    for (int k = 0; k < 2; ++k) {
        const std::string file = out + "/demo" + std::to_string(k) + ".mkv";
        const auto r = runVorla({"--video", file, "--start", "6", "--scale", "1"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        std::ifstream in(file, std::ios::binary);
        bytes[k].assign(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_FALSE(bytes[0].empty());
    EXPECT_TRUE(bytes[0] == bytes[1]) << "the two files differ";
}

// The export is cut into segments that encoders take side by side: joined,
// they are every refresh once and in order, each the recorder's picture at its
// exact time, across every join.
TEST_F(VideoExport, LosslessSegmentsJoinIntoEveryRefreshAtItsTime) {
    ASSERT_GT(recordedFrames, 3 * platform::videoSegmentFrames) << "a run of several segments";
    const std::string file = *dir + "/segments.mkv";
    const auto r = runVorla({"--video", file, "--start", "6", "--scale", "1"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto refreshes =
        testing_support::recordedFrameDigests(wholeRun, sceneStart, recordedFrames);
    ASSERT_EQ(refreshes.size(), recordedFrames);
    EXPECT_EQ(testing_support::frameDigests(file), refreshes);

    // Matroska times frames in milliseconds: frame i at i / 70.0863 Hz, rounded.
    const auto times = testing_support::runProgram(
        platform::findProgram("ffprobe"), {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                           "packet=pts", "-of", "csv=p=0", file});
    ASSERT_EQ(times.exitCode, 0) << times.err;
    std::istringstream lines(times.out);
    std::uint64_t i = 0, wrong = 0;
    for (std::string line; std::getline(lines, line); ++i) {
        const std::uint64_t exact = i * platform::dotsPerRefresh * 1000;
        const std::uint64_t rounded =
            (2 * exact + platform::dotClockHz) / (2 * platform::dotClockHz);
        wrong += line != std::to_string(rounded);
    }
    EXPECT_EQ(i, recordedFrames);
    EXPECT_EQ(wrong, 0u) << "frames off their time";
}

TEST_F(VideoExport, SixtyHertzShowsTheNewestRefreshAtEachOutputFrame) {
    ASSERT_GT(recordedFrames, 0u) << "no scene 6 in " << wholeRun;
    const std::string file = *dir + "/sixty.mkv";
    const auto r = runVorla({"--video", file, "--start", "6", "--fps", "60", "--scale", "1"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto video = testing_support::probeStream(file, "v:0");
    EXPECT_EQ(video["r_frame_rate"], "60/1");
    EXPECT_EQ(video["width"], "320");

    const auto refreshes =
        testing_support::recordedFrameDigests(wholeRun, sceneStart, recordedFrames);
    const auto shown = testing_support::frameDigests(file);
    ASSERT_EQ(refreshes.size(), recordedFrames);
    ASSERT_EQ(shown.size(), platform::outputFramesFor(recordedFrames, 60));
    EXPECT_LT(shown.size(), refreshes.size());
    for (std::size_t j = 0; j < shown.size(); ++j) {
        ASSERT_EQ(shown[j], refreshes[platform::refreshAtOutputFrame(j, 60)])
            << "output frame " << j;
    }
}

TEST_F(VideoExport, Mp4IsWhatOrdinaryPlayersTakeAtTheExactRate) {
    ASSERT_GT(recordedFrames, 0u) << "no scene 6 in " << wholeRun;
    const std::string file = *dir + "/players.mp4";
    const auto r = runVorla({"--video", file, "--start", "6", "--scale", "2"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto video = testing_support::probeStream(file, "v:0");
    EXPECT_EQ(video["codec_name"], "h264");
    EXPECT_EQ(video["pix_fmt"], "yuv420p");
    EXPECT_EQ(video["color_space"], "bt709");
    EXPECT_EQ(video["width"], "640");
    EXPECT_EQ(video["height"], "400");
    EXPECT_EQ(video["r_frame_rate"], "125875/1796") << "25,175,000 / 359,200 Hz, reduced";
    EXPECT_EQ(video["nb_read_packets"], std::to_string(recordedFrames));
    // Near the recorder's picture: the colours converted with the right matrix
    // and planes, only the encoder's small losses left. Decoded as raw RGB, since
    // a PNG of it would carry BT.709's gamma for the reader to convert.
    const std::uint64_t middle = recordedFrames / 2;
    const std::string still = *dir + "/players-middle.rgb";
    const auto x = testing_support::runProgram(
        platform::findProgram("ffmpeg"),
        {"-v", "error", "-i", file, "-vf", "select=eq(n\\," + std::to_string(middle) + ")",
         "-vsync", "passthrough", "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24",
         "file:" + still});
    ASSERT_EQ(x.exitCode, 0) << x.err;
    std::ifstream in(still, std::ios::binary);
    const std::vector<unsigned char> shown(std::istreambuf_iterator<char>(in), {});
    const auto source = testing_support::readPngAsRgb(recordedPng(middle));
    const std::size_t width = 2 * static_cast<std::size_t>(source.width);
    ASSERT_EQ(shown.size(), width * 2 * source.height * 3);
    double difference = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const std::size_t pixel = i / 3, y = pixel / width, x = pixel % width;
        difference +=
            std::abs(int{shown[i]} - int{source.rgb[((y / 2) * source.width + x / 2) * 3 + i % 3]});
    }
    EXPECT_LT(difference / static_cast<double>(shown.size()), 2.5)
        << "mean difference per component";
    auto audio = testing_support::probeStream(file, "a:0");
    EXPECT_EQ(audio["codec_name"], "aac");
    // AAC works in blocks of 1,024 samples, so the last block may be padded.
    const auto heard = static_cast<double>(testing_support::decodedAudioFrames(file));
    EXPECT_NEAR(heard, static_cast<double>(recordedAudioFrames), 1024.0);
}

TEST_F(VideoExport, AStoppedExportLeavesNoFileAndKeepsAnOlderOne) {
    const std::string out = *dir + "/stopped";
    std::filesystem::create_directories(out);
    std::ofstream(out + "/demo.mkv") << "an earlier export";
    const auto r = testing_support::runVorlaInterrupted({"--video", out + "/demo.mkv"},
                                                        std::chrono::seconds(2));
    EXPECT_NE(r.exitCode, 0);
    EXPECT_EQ(lineCount(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("was not written"), std::string::npos) << r.err;
    EXPECT_EQ(testing_support::filesIn(out), std::vector<std::string>{"demo.mkv"});
    EXPECT_EQ(std::filesystem::file_size(out + "/demo.mkv"),
              std::string("an earlier export").size());
}

TEST_F(VideoExport, AnEncoderThatFailsIsReportedAndLeavesNoFile) {
    // An ffmpeg that gives up at once, as one short of memory does: the cause
    // first, headed by the part that met it, then the step it gave up.
    const std::string bin = *dir + "/broken-bin";
    std::filesystem::create_directories(bin);
    {
        std::ofstream script(bin + "/ffmpeg");
        script << "#!/bin/sh\necho '[ffv1 @ 0x55a5838a3080] Failed to allocate packet' >&2\n"
                  "echo 'Error submitting video frame to the encoder' >&2\nexit 1\n";
    }
    std::filesystem::permissions(bin + "/ffmpeg", std::filesystem::perms::owner_all);
    const std::string out = *dir + "/failed";
    std::filesystem::create_directories(out);
    const auto r = runVorla({"--video", out + "/demo.mkv", "--start", "6"}, {"PATH=" + bin});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(lineCount(r.err), 1) << r.err;
    EXPECT_NE(r.err.find(": Failed to allocate packet\n"), std::string::npos)
        << "ffmpeg's own reason is passed on: " << r.err;
    EXPECT_TRUE(testing_support::filesIn(out).empty());
}

TEST(VideoExportErrors, MissingFfmpegOrFolderFailsBeforeAnyWork) {
    const std::string dir = testing_support::freshOutputDir("video-errors");
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> env;
        std::string says;
    };
    const std::vector<Case> cases = {
        {{"--video", dir + "/demo.mkv"}, {"PATH=" + dir}, "Debian package ffmpeg"},
        {{"--video", dir + "/missing/demo.mkv"}, {}, "cannot write"},
        {{"--video", "/proc/demo.mp4"}, {}, "cannot write"},
        {{"--video", dir + "/folder.mkv"}, {}, "it is a folder"},
    };
    std::filesystem::create_directories(dir + "/folder.mkv");
    for (const Case& c : cases) {
        const auto r = runVorla(c.args, c.env);
        EXPECT_EQ(r.exitCode, 1) << c.args[1];
        EXPECT_EQ(lineCount(r.err), 1) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    EXPECT_EQ(testing_support::filesIn(dir), std::vector<std::string>{"folder.mkv"});
}

TEST(VideoExportNames, NamesThatFfmpegWouldReadAsAnOptionOrAProtocolAreFiles) {
    const std::string dir = testing_support::freshOutputDir("video-names");
    for (const std::string name : {"-x.mkv", "a:b.mkv", "pipe:1.mkv"}) {
        const auto r = testing_support::runVorlaWith(
            {"--video=" + name, "--start", "6", "--scale", "1"}, {{}, dir, -1});
        ASSERT_EQ(r.exitCode, 0) << name << ": " << r.err;
        EXPECT_EQ(testing_support::filesIn(dir), std::vector<std::string>{name});
        EXPECT_EQ(testing_support::probeStream("file:" + dir + "/" + name, "v:0")["codec_name"],
                  "ffv1")
            << name;
        std::filesystem::remove(dir + "/" + name);
    }
}

TEST(VideoExportNames, ALinkIsWrittenThroughAndStaysALink) {
    namespace fs = std::filesystem;
    const std::string dir = testing_support::freshOutputDir("video-link");
    fs::create_directories(dir + "/real");
    std::ofstream(dir + "/real/older.mkv") << "an earlier export";
    fs::create_symlink("real/older.mkv", dir + "/to-file.mkv");
    fs::create_symlink("real/new.mkv", dir + "/to-nothing.mkv");
    for (const std::string link : {"to-file.mkv", "to-nothing.mkv"}) {
        const auto r = runVorla({"--video", dir + "/" + link, "--start", "6", "--scale", "1"});
        ASSERT_EQ(r.exitCode, 0) << link << ": " << r.err;
        EXPECT_TRUE(fs::is_symlink(dir + "/" + link)) << link;
        EXPECT_EQ(testing_support::probeStream(dir + "/" + link, "v:0")["codec_name"], "ffv1")
            << link;
    }
    EXPECT_EQ(testing_support::filesIn(dir + "/real"),
              (std::vector<std::string>{"new.mkv", "older.mkv"}));
    fs::remove_all(dir);
}

TEST(VideoTiming, OutputFramesAndRefreshBoundariesAgreeWithTheRefreshGrid) {
    for (const int fps : {24, 30, 50, 60, 70, 120, 144}) {
        for (const std::uint64_t n : {0, 1, 2, 7, 71, 1436, 6461}) {
            std::uint64_t shown = 0;
            while (platform::refreshAtOutputFrame(shown, fps) < n) ++shown;
            EXPECT_EQ(platform::outputFramesFor(n, fps), shown)
                << fps << " Hz, " << n << " refreshes";
        }
    }
    for (const std::uint64_t t : {1, 2, 3, 70, 5025, 6461}) {
        EXPECT_EQ(platform::refreshesEndedBy(platform::refreshEndFrame(t)), t);
        EXPECT_EQ(platform::refreshesEndedBy(platform::refreshEndFrame(t) - 1), t - 1);
    }
}

// The segments the encoders take: every output frame in one of them, in order;
// none longer than a whole one; shorter only toward the run's end, where the
// last are short enough that no encoder is left with much work while the
// others have none.
TEST(VideoTiming, SegmentsCoverTheRunOnceAndShortenOnlyTowardItsEnd) {
    for (const std::uint64_t total : {1, 15, 16, 17, 128, 129, 257, 2047, 2048, 6461}) {
        std::uint64_t first = 0, last = platform::videoSegmentFrames;
        while (first < total) {
            const std::uint64_t n = platform::videoSegmentLength(first, total);
            ASSERT_GE(n, 1u) << total << " frames, at " << first;
            EXPECT_LE(n, last) << total << " frames, at " << first;
            if (first + n < total) {
                EXPECT_GE(n, platform::videoShortestSegment) << total;
            }
            first += n;
            last = n;
        }
        EXPECT_EQ(first, total) << "no segment runs past the end";
        EXPECT_LE(last, platform::videoShortestSegment) << total << " frames";
    }
    // A run of unknown length, or one longer than planned, goes on in whole segments.
    EXPECT_EQ(platform::videoSegmentLength(0, 0), platform::videoSegmentFrames);
    EXPECT_EQ(platform::videoSegmentLength(6461, 6461), platform::videoSegmentFrames);
}

}  // namespace
