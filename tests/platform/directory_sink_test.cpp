// The directory sink: however many writer threads encode the frames, the
// pictures, the timeline and the music come out the same and in refresh order,
// and each picture decodes to the frame and palette it was given.
#include "platform/offline/directory_sink.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/media_probe.h"
#include "support/png_files.h"
#include "support/run_program.h"

namespace {

using platform::Refresh;

constexpr int frameCount = 40;
// The refresh of a whole run the recording begins at (as --at would have it): the files
// and the timeline are numbered from there, not from 0.
constexpr int firstRefresh = 2132;
constexpr std::size_t samplesPerRefresh = 2 * 630;

// Frame n: a pattern that differs from every other frame's, and a palette of its own.
video::Block frameNumber(int n) {
    video::Block b{};
    for (std::size_t i = 0; i < video::screenBytes; ++i)
        b[i] = static_cast<std::uint8_t>((i / video::screenWidth) * (n + 1) + i % 7 + n);
    return b;
}
video::Palette paletteNumber(int n) {
    video::Palette p{};
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<std::uint8_t>((i + n) % 64);
    return p;
}

// Records frameCount refreshes, each after its music, through a sink with the
// given writers, as the recorder would; returns the sink's error.
std::string record(const std::string& dir, unsigned writers) {
    auto sink = platform::makeDirectorySink(dir, writers);
    std::string e = sink->begin();
    if (!e.empty()) return e;
    std::vector<std::int16_t> music(samplesPerRefresh);
    for (int n = 0; n < frameCount; ++n) {
        for (std::size_t i = 0; i < music.size(); ++i)
            music[i] = static_cast<std::int16_t>(n * 1000 + static_cast<int>(i));
        sink->audio(music);
        sink->frame(static_cast<std::uint64_t>(n), frameNumber(n), paletteNumber(n),
                    Refresh{static_cast<std::uint16_t>(n / 8), static_cast<std::uint16_t>(n),
                            n % 6 + 1, static_cast<std::uint64_t>(firstRefresh + n)});
    }
    sink->audio(music);  // the music after the last refresh
    sink->finish(true);
    return sink->error();
}

std::string contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(DirectorySink, WriterThreadsChangeNoByteOfTheRecording) {
    const std::string inline_ = testing_support::freshOutputDir("sink-inline");
    ASSERT_EQ(record(inline_, 0), "");
    for (unsigned writers : {1u, 3u, 8u}) {
        const std::string pooled = testing_support::freshOutputDir("sink-pooled");
        ASSERT_EQ(record(pooled, writers), "") << writers;
        const auto names = testing_support::filesIn(inline_);
        EXPECT_EQ(names, testing_support::filesIn(pooled)) << writers;
        for (const std::string& name : names) {
            EXPECT_EQ(contents(inline_ + "/" + name), contents(pooled + "/" + name))
                << name << " with " << writers << " writers";
        }
        std::filesystem::remove_all(pooled);
    }

    // The timeline lists the refreshes in order; the music is every refresh's plus the tail's.
    std::ifstream timeline(inline_ + "/timeline.csv");
    std::string line;
    std::getline(timeline, line);
    EXPECT_EQ(line, "frame,position,row,scene");
    for (int n = 0; n < frameCount; ++n) {
        ASSERT_TRUE(std::getline(timeline, line));
        EXPECT_EQ(line, std::to_string(firstRefresh + n) + "," + std::to_string(n / 8) + "," +
                            std::to_string(n) + "," + std::to_string(n % 6 + 1));
    }
    EXPECT_EQ(std::filesystem::file_size(inline_ + "/audio.wav"),
              44 + (frameCount + 1) * samplesPerRefresh * 2);

    // Each picture holds its own frame's indices and its own palette, widened.
    for (int n : {0, 17, frameCount - 1}) {
        char name[32];
        std::snprintf(name, sizeof name, "/%06d.png", firstRefresh + n);
        const auto image = testing_support::readIndexedPng(inline_ + name);
        ASSERT_EQ(image.width, video::screenWidth) << name;
        ASSERT_EQ(image.height, video::screenHeight) << name;
        const video::Block frame = frameNumber(n);
        EXPECT_TRUE(std::equal(image.indices.begin(), image.indices.end(), frame.begin())) << name;
        const video::Palette palette = paletteNumber(n);
        for (std::size_t i = 0; i < palette.size(); ++i) {
            ASSERT_EQ(image.palette[i], video::widenComponent(palette[i])) << name << " " << i;
        }
    }
    std::filesystem::remove_all(inline_);
}

// Refreshes listed together, as a recording in segments lists what has come in, on a disk
// that fills part-way through the lines: the timeline keeps only whole lines, the count
// listed is theirs, and the music is that of the refreshes listed, no more.
TEST(RecordingFiles, ABatchCutShortKeepsWholeLinesAndTheirMusicOnly) {
    const std::string dir = testing_support::freshOutputDir("files-batch-full");
    constexpr int refreshes = 30;
    std::vector<platform::ListedRefresh> batch(refreshes);
    for (int n = 0; n < refreshes; ++n) {
        batch[n].info = Refresh{7, static_cast<std::uint16_t>(n), 4,
                                static_cast<std::uint64_t>(firstRefresh + n)};
        batch[n].music.assign(2, static_cast<std::int16_t>(n));  // one stereo sample frame
    }
    // The size limit stands for the full disk; it holds for the child alone.
    constexpr rlim_t limit = 200;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        (void)std::signal(SIGXFSZ, SIG_IGN);
        const rlimit fsize{limit, limit};
        if (setrlimit(RLIMIT_FSIZE, &fsize) != 0) _exit(102);
        platform::RecordingFiles files;
        if (!files.open(dir).empty()) _exit(100);
        const std::size_t listed = files.list(batch);
        const bool said = files.error().find("cannot write ") == 0;
        files.close({});
        _exit(said && listed < refreshes ? static_cast<int>(listed) : 101);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    const int listed = WEXITSTATUS(status);
    ASSERT_LT(listed, 100) << "the batch should not fit, and the error be told";
    ASSERT_GT(listed, 0) << "the lines that fit should be listed";

    const std::string timeline = contents(dir + "/timeline.csv");
    ASSERT_FALSE(timeline.empty());
    EXPECT_EQ(timeline.back(), '\n') << "no line cut short: " << timeline;
    EXPECT_EQ(std::count(timeline.begin(), timeline.end(), '\n'), 1 + listed);
    EXPECT_EQ(std::filesystem::file_size(dir + "/audio.wav"),
              44 + static_cast<std::size_t>(listed) * 2 * 2);
    std::filesystem::remove_all(dir);
}

}  // namespace
