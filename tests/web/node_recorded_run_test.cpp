// The web build is the same demo: its code, compiled to WebAssembly and run
// under node, records the whole run exactly as the native build does. Frames
// are compared as what they show (palette indices and palette), since the two
// builds may compress their PNG files differently; timeline and music byte for byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/png_files.h"
#include "support/sha256.h"

namespace {

std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string frameName(const std::string& dir, long frame) {
    char name[32];
    std::snprintf(name, sizeof name, "/%06ld.png", frame);
    return dir + name;
}

long countFrames(const std::string& dir) {
    long frames = 0;
    while (std::filesystem::exists(frameName(dir, frames))) ++frames;
    return frames;
}

// What a frame shows: its palette indices, then its palette. Empty if unreadable.
std::string shownDigest(const std::string& path) {
    const testing_support::IndexedImage image = testing_support::readIndexedPng(path);
    if (image.indices.empty()) return "";
    testing_support::Sha256 digest;
    digest.update(image.indices);
    digest.update(image.palette);
    return digest.hex();
}

const std::string nativeRun = VORLA_WHOLE_RUN_DIR;
const std::string nodeRun = VORLA_WEB_NODE_RUN_DIR;

TEST(NodeRecordedRun, ShowsTheNativeRecordingsPictureAtEveryRefresh) {
    const long frames = countFrames(nativeRun);
    ASSERT_GT(frames, 0) << "no native recording in " << nativeRun;
    ASSERT_EQ(countFrames(nodeRun), frames) << "frames recorded by node in " << nodeRun;
    long differing = 0;
    long first = -1;
    for (long frame = 0; frame < frames; ++frame) {
        const std::string native = shownDigest(frameName(nativeRun, frame));
        ASSERT_FALSE(native.empty()) << "cannot read " << frameName(nativeRun, frame);
        if (shownDigest(frameName(nodeRun, frame)) != native) {
            if (first < 0) first = frame;
            ++differing;
        }
    }
    EXPECT_EQ(differing, 0) << "frames differing from the native recording, the first is "
                            << frameName(nodeRun, first);
}

TEST(NodeRecordedRun, WritesTheNativeTimelineAndMusicByteForByte) {
    for (const char* file : {"/timeline.csv", "/audio.wav"}) {
        const std::vector<std::uint8_t> native = readFile(nativeRun + file);
        ASSERT_FALSE(native.empty()) << "no native " << nativeRun + file;
        EXPECT_TRUE(readFile(nodeRun + file) == native) << nodeRun + file << " differs";
    }
}

}  // namespace
