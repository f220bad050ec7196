// What a failing output does to a run: a full disk, a device or a link where a
// file is expected. Every failure is one line with its reason and exit code 1,
// and what was written before it stays valid.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "support/media_probe.h"
#include "support/run_program.h"

namespace {

using testing_support::runVorlaWith;

int lineCount(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

std::uint32_t le32(const std::vector<char>& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

std::vector<char> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A disk that fills up: the file size limit makes every write past it fail with EFBIG.
TEST(FullDisk, ARecordingStopsWithTheReasonAndLeavesValidFiles) {
    struct Case {
        long long limit;
        std::string failing;  // the file whose write fails first
    };
    // At 8 KB the first picture (larger than that) cannot be written; at 64 KB the
    // music fills its file after a few dozen pictures.
    for (const Case& c : {Case{8 << 10, "000000.png"}, Case{64 << 10, "audio.wav"}}) {
        const std::string dir = testing_support::freshOutputDir("full-disk");
        const auto r = runVorlaWith({"--record", dir, "--start", "6"}, {{}, "", c.limit});
        EXPECT_EQ(r.exitCode, 1) << c.failing;
        EXPECT_EQ(lineCount(r.err), 1) << r.err;
        EXPECT_NE(r.err.find("vorla: cannot write " + dir + "/" + c.failing + ": " +
                             std::strerror(EFBIG)),
                  std::string::npos)
            << r.err;

        const auto names = testing_support::filesIn(dir);
        EXPECT_TRUE(std::none_of(names.begin(), names.end(), [](const std::string& n) {
            return n.ends_with(".part");
        })) << "no half-written picture is left";
        // The WAV header describes exactly the samples on disk, whole frames only.
        const auto wav = readAll(dir + "/audio.wav");
        ASSERT_GE(wav.size(), 44u);
        EXPECT_EQ(le32(wav, 40), (wav.size() - 44) / 4 * 4) << c.failing;
        EXPECT_EQ(le32(wav, 4), le32(wav, 40) + 36) << c.failing;
        // Every line of the timeline names a picture that is there.
        std::ifstream timeline(dir + "/timeline.csv");
        std::string line;
        std::getline(timeline, line);
        EXPECT_EQ(line, "frame,position,row,scene");
        std::size_t rows = 0;
        while (std::getline(timeline, line)) ++rows;
        const auto pictures = std::count_if(
            names.begin(), names.end(), [](const std::string& n) { return n.ends_with(".png"); });
        EXPECT_EQ(rows, static_cast<std::size_t>(pictures));
        std::filesystem::remove_all(dir);
    }
}

}  // namespace
